/*
 * Tests colour correction from the analysis of footage down to single pixels. Two generated films,
 * one tinted as under water and one plain, are analysed, and a frame of each is decoded, corrected
 * in place by correctRgb and judged by the mean colour of its patches. The other cases need no
 * film: they feed numbers or text straight to effectiveCorrection, Parameters::fromText and
 * correctPixel. The film cases rely on initTestCase, which Qt Test runs first, for the paths they
 * share.
 */
#include "ResultChecks.h"
#include "WaterFootage.h"

#include "colour/ColourFormula.h"
#include "colour/ColourShader.h"
#include "media/ColourSampling.h"
#include "media/PosterFrame.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The mean colour inside a patch (its edges left out) of a 320×180 frame, in 0 … 1.
std::array<double, 3> meanOf(const media::PosterPixels &frame, const QRect &area)
{
    // The patch has to be more than 20 pixels wide and high; otherwise no pixel is counted and the
    // division by n below gives NaN.
    const QRect inner = area.adjusted(10, 10, -10, -10);
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x, ++n) {
            // Rows are stepped by bytesPerLine because they may be padded: pixel (2, 1) starts at
            // bytesPerLine + 6. The bytes are read as uchar since a signed char would turn 200
            // into -56.
            const auto *px = reinterpret_cast<const uchar *>(frame.rgb.constData()) +
                             y * frame.bytesPerLine + 3 * x;
            for (size_t c = 0; c < 3; ++c)
                sum[c] += px[c] / 255.0;
        }
    for (double &s : sum)
        s /= n;
    return sum;
}

// The gap between the strongest and weakest channel: 0 for a pure grey, 0.4 for {0.2, 0.5, 0.6}.
double spread(const std::array<double, 3> &rgb)
{
    return *std::max_element(rgb.begin(), rgb.end()) - *std::min_element(rgb.begin(), rgb.end());
}

} // namespace

class TestColourAnalysis : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both films are made with the same call apart from name and tint flag, so a frame of m_air
    // serves as the true colours for the same moment of m_water.
    QString m_water;
    QString m_air;

    // Decodes the frame at 1 s, the middle of a two-second film. A failure is logged and gives a
    // default PosterPixels, because QVERIFY's bare return does not fit a function that returns a
    // value.
    media::PosterPixels frameOf(const QString &path)
    {
        Result<media::PosterPixels> frame =
            media::decodePosterFrame({path}, MediaTime::fromSeconds(1), kPatternSize);
        if (!frame.ok())
            qWarning() << frame.error();
        return frame.ok() ? std::move(frame).value() : media::PosterPixels{};
    }

private Q_SLOTS:
    // If either film cannot be made, Qt Test runs none of the cases below.
    void initTestCase()
    {
        QVERIFY_TAKE(m_water, makeWaterFootage(m_dir.path(), QStringLiteral("water.mp4"), true, 2));
        QVERIFY_TAKE(m_air, makeWaterFootage(m_dir.path(), QStringLiteral("air.mp4"), false, 2));
    }

    // Under water: detected, and after the correction the grey patch is grey again and every
    // coloured patch has its hue back (within the compression's and the limits' slack), where
    // as recorded they had all turned blue-green.
    void correctsFootageFilmedUnderWater()
    {
        const Result<colour::Parameters> found =
            media::analyseFootageColour({m_water}, MediaTime::zero(), MediaTime::fromSeconds(2));
        QVERIFY2(found.ok(), qPrintable(found.error()));
        QVERIFY(found->underwater);
        QVERIFY(found->redCompensation > 0.1f);

        media::PosterPixels frame = frameOf(m_water);
        QCOMPARE(frame.size, kPatternSize);
        // Taken before correctRgb writes into the frame: the byte array is shared until data()
        // detaches it, so this copy keeps the recorded colours.
        const media::PosterPixels recorded = frame;
        const media::PosterPixels truth = frameOf(m_air);
        colour::correctRgb(reinterpret_cast<uchar *>(frame.rgb.data()), frame.size.width(),
                           frame.size.height(), frame.bytesPerLine, {*found, 1.0f});

        // Shows that the grey was clearly tinted to begin with; without this, the small spread
        // required below could pass with no correction at all.
        QVERIFY2(spread(meanOf(recorded, patch("grey").area)) > 0.3, "the fixture is not blue");
        const std::array<double, 3> grey = meanOf(frame, patch("grey").area);
        QVERIFY2(spread(grey) < 0.05,
                 qPrintable(
                     QStringLiteral("grey patch %1 %2 %3").arg(grey[0]).arg(grey[1]).arg(grey[2])));
        for (const char *name : {"red", "yellow", "blue", "green"}) {
            const double wanted = hueOf(meanOf(truth, patch(name).area));
            const double before = hueOf(meanOf(recorded, patch(name).area));
            const double after = hueOf(meanOf(frame, patch(name).area));
            QVERIFY2(hueDistance(after, wanted) < 20,
                     qPrintable(
                         QStringLiteral("%1: hue %2, wanted %3").arg(name).arg(after).arg(wanted)));
            // Red and yellow must start more than 40 from their true hue, which proves that the
            // correction moved them. Blue and green lie close to the tint itself, so nothing is
            // asked of their recorded hue.
            if (QLatin1String(name) != QLatin1String("blue") &&
                QLatin1String(name) != QLatin1String("green"))
                QVERIFY2(hueDistance(before, wanted) > 40,
                         qPrintable(QStringLiteral("%1 was already right").arg(name)));
        }
    }

    // The plain pattern is footage above water: on Auto nothing changes, byte for byte; turned
    // on, it stays close to what it was (its parameters are near the identity).
    void leavesFootageAboveWaterAlone()
    {
        const Result<colour::Parameters> found =
            media::analyseFootageColour({m_air}, MediaTime::zero(), MediaTime::invalid());
        QVERIFY2(found.ok(), qPrintable(found.error()));
        QVERIFY(!found->underwater);
        // The mode is Auto and the session's default is on, so the analysis finding no water is
        // the one thing that holds the correction back.
        const colour::Correction onAuto =
            colour::effectiveCorrection(colour::Mode::Auto, 100, true, *found);
        QVERIFY(!onAuto.isActive());

        media::PosterPixels frame = frameOf(m_air);
        const QByteArray before = frame.rgb;
        colour::correctRgb(reinterpret_cast<uchar *>(frame.rgb.data()), frame.size.width(),
                           frame.size.height(), frame.bytesPerLine, onAuto);
        QCOMPARE(frame.rgb, before);

        // Mode On passes over the finding that the film is above water. The frame can be used
        // again because the comparison above showed it unchanged.
        const colour::Correction forced =
            colour::effectiveCorrection(colour::Mode::On, 100, true, *found);
        QVERIFY(forced.isActive());
        colour::correctRgb(reinterpret_cast<uchar *>(frame.rgb.data()), frame.size.width(),
                           frame.size.height(), frame.bytesPerLine, forced);
        const std::array<double, 3> grey = meanOf(frame, patch("grey").area);
        QVERIFY2(spread(grey) < 0.05, "a grey above water stays grey");
    }

    // Which choice corrects: the clip's mode, the session's default, what the analysis found.
    void theChoiceDecides_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("underwater");
        QTest::addColumn<bool>("analysed");
        // The strength passed in is 60 per cent throughout, so a row expects 0.6 where the
        // correction applies and 0 where it does not.
        QTest::addColumn<float>("strength");
        using colour::Mode;
        // Auto needs both the session's default and an underwater finding: the next two rows each
        // take one of them away and expect 0.
        QTest::newRow("auto, under water") << int(Mode::Auto) << true << true << true << 0.6f;
        QTest::newRow("auto, above water") << int(Mode::Auto) << true << false << true << 0.0f;
        QTest::newRow("auto, session off") << int(Mode::Auto) << false << true << true << 0.0f;
        // On ignores the session and the finding alike, but still needs an analysis, as the last
        // row shows: without parameters there is nothing to apply.
        QTest::newRow("on, above water") << int(Mode::On) << true << false << true << 0.6f;
        QTest::newRow("on, session off") << int(Mode::On) << false << false << true << 0.6f;
        QTest::newRow("off") << int(Mode::Off) << true << true << true << 0.0f;
        QTest::newRow("not analysed") << int(Mode::On) << true << true << false << 0.0f;
    }
    void theChoiceDecides()
    {
        QFETCH(int, mode);
        QFETCH(bool, session);
        QFETCH(bool, underwater);
        QFETCH(bool, analysed);
        QFETCH(float, strength);
        colour::Parameters p;
        p.underwater = underwater;
        const colour::Correction c = colour::effectiveCorrection(
            colour::Mode(mode), 60, session, analysed ? std::optional(p) : std::nullopt);
        // QCOMPARE allows floats a slack relative to their size, so 0.6 may be off by a rounding
        // error while an expected 0 must be exactly 0.
        QCOMPARE(c.strength, strength);
    }

    // What is stored reads back as it was; anything else reads as not analysed, so the clip is
    // analysed again rather than drawn with made-up numbers.
    void storedParametersAreCheckedOnReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        // The text is a version, the red compensation, a low and high pair for each channel, and
        // the place. This row takes it from toText, so it follows the writer.
        QTest::newRow("written") << colour::Parameters{.redCompensation = 0.3f,
                                                       .low = {0.05f, 0.1f, 0.2f},
                                                       .high = {0.6f, 0.9f, 1.0f},
                                                       .underwater = true}
                                        .toText()
                                 << true;
        QTest::newRow("never analysed") << QString() << false;
        // This row and those below each spoil one thing in the readable "v1 0 0 1 0 1 0 1 air", so
        // a refusal can be put down to that one thing.
        QTest::newRow("other version") << "v2 0 0 1 0 1 0 1 air" << false;
        QTest::newRow("too few") << "v1 0 0 1 0 1 0 air" << false;
        QTest::newRow("not a number") << "v1 x 0 1 0 1 0 1 air" << false;
        // Qt's text-to-number conversions accept "inf", so a successful conversion alone would not
        // refuse this row.
        QTest::newRow("infinite") << "v1 inf 0 1 0 1 0 1 air" << false;
        QTest::newRow("white below black") << "v1 0 0.8 0.2 0 1 0 1 air" << false;
        QTest::newRow("outside 0 to 1") << "v1 0 0 1.5 0 1 0 1 air" << false;
        QTest::newRow("unknown place") << "v1 0 0 1 0 1 0 1 moon" << false;
    }
    void storedParametersAreCheckedOnReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        const std::optional<colour::Parameters> read = colour::Parameters::fromText(text);
        QCOMPARE(read.has_value(), readable);
        // Writing back what was read must give the same text, so that values do not drift over
        // repeated loads and saves.
        if (read)
            QCOMPARE(read->toText(), text);
    }

    // A frame corrected on the CPU is correctPixel on every pixel, rounded: every red and green
    // together, and the other channels alone.
    void framesAreCorrectedPixelByPixel()
    {
        const colour::Correction c{{.redCompensation = 0.35f,
                                    .low = {0.05f, 0.2f, 0.25f},
                                    .high = {0.45f, 0.85f, 0.95f},
                                    .underwater = true},
                                   0.8f};
        QByteArray rgb;
        // 52 reds by 86 greens make 4472 pixels. Blue is derived from both and wraps round: red
        // 250 with green 9 gives 268, which becomes 12.
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 3)
                rgb.append(char(r)).append(char(g)).append(char((r + 2 * g) % 256));
        const QByteArray before = rgb;
        const int width = int(rgb.size() / 3);
        // The pixels form a single row without padding, so the whole array's size is also its
        // bytes per line.
        colour::correctRgb(reinterpret_cast<uchar *>(rgb.data()), width, 1, rgb.size(), c);
        for (int i = 0; i < width; ++i) {
            const auto *in = reinterpret_cast<const uchar *>(before.constData()) + 3 * i;
            const std::array<float, 3> want =
                colour::correctPixel({in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f}, c);
            for (int ch = 0; ch < 3; ++ch) {
                const int got = uchar(rgb[3 * i + ch]);
                // Clamping comes before scaling, so a channel corrected to 1.02 is expected as 255
                // and not 260. The comparison has no tolerance: correctRgb must round exactly as
                // lround does, with 0.5 going to 128.
                const int expected =
                    int(std::lround(std::clamp(want[size_t(ch)], 0.0f, 1.0f) * 255));
                QVERIFY2(got == expected,
                         qPrintable(QStringLiteral("pixel %1 %2 %3, channel %4: %5, wanted %6")
                                        .arg(in[0])
                                        .arg(in[1])
                                        .arg(in[2])
                                        .arg(ch)
                                        .arg(got)
                                        .arg(expected)));
            }
        }
    }

    // Strength scales the change linearly; 0 is the frame as it was.
    void strengthBlendsWithTheOriginal()
    {
        const colour::Parameters p{.redCompensation = 0.4f,
                                   .low = {0.1f, 0.2f, 0.2f},
                                   .high = {0.5f, 0.8f, 0.9f},
                                   .underwater = true};
        const std::array<float, 3> px{0.2f, 0.5f, 0.6f};
        const std::array<float, 3> full = colour::correctPixel(px, {p, 1});
        const std::array<float, 3> half = colour::correctPixel(px, {p, 0.5f});
        const std::array<float, 3> none = colour::correctPixel(px, {p, 0});
        for (size_t c = 0; c < 3; ++c) {
            QCOMPARE(none[c], px[c]);
            // Half strength has to land midway between the original and the full correction: a
            // channel taken from 0.2 to 0.1 at full strength would be 0.15 here.
            QVERIFY(qAbs(half[c] - (px[c] + full[c]) / 2) < 1e-6f);
        }
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestColourAnalysis)
#include "tst_colouranalysis.moc"
