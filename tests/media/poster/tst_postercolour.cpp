/*
 * Loads posters of generated underwater footage with no, full and half colour correction, and
 * measures how neutral a known grey patch comes out. The steps of the test share one cache folder
 * and build on each other: whether a poster counts as cached, and how many files exist, depends on
 * the loads before it. The three pictures are finally joined into one sheet for viewing by eye.
 */
#include "ResultChecks.h"
#include "ScratchFiles.h"
#include "WaterFootage.h"
#include "media/ColourSampling.h"
#include "media/view/PosterLoader.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

PosterResult load(const QString &file, const QString &cache, const colour::Correction &correction)
{
    PosterRequest request;
    request.chapters = {file};
    request.at = MediaTime::fromSeconds(1);
    request.cacheFolder = cache;
    // Asking for the pattern's own size lets greySpread use the patch coordinates on the poster
    // unscaled.
    request.box = kPatternSize;
    request.correction = correction;
    QFuture<PosterResult> future = loadPoster(request);
    future.waitForFinished();
    return future.result();
}

// The spread of the grey patch's channels, in 0 … 1.
double greySpread(const QImage &image)
{
    // A neutral grey has equal channels and gives 0, while a cast of 0.2, 0.5 and 0.55 gives 0.35.
    const QColor c = image.pixelColor(patch("grey").area.center());
    return std::max({c.redF(), c.greenF(), c.blueF()}) -
           std::min({c.redF(), c.greenF(), c.blueF()});
}

} // namespace

// Posters of footage under water show the correction of their clip, and the cache keeps a
// poster per correction: a new strength is a new poster, the one before stays valid.
class TestPosterColour : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_water;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY_TAKE(m_water, makeWaterFootage(m_dir.path(), QStringLiteral("water.mp4"), true, 2));
    }

    void correctedAndCachedPerCorrection()
    {
        const Result<colour::Parameters> found =
            analyseFootageColour({m_water}, MediaTime::zero(), MediaTime::invalid());
        QVERIFY2(found.ok(), qPrintable(found.error()));
        const QString cache = m_dir.filePath(QStringLiteral("posters"));

        const PosterResult recorded = load(m_water, cache, {});
        QCOMPARE(recorded.outcome, PosterResult::Outcome::Ready);
        // Shows that the footage has a strong cast to begin with; without it the low spread
        // expected after correction would prove nothing.
        QVERIFY(greySpread(recorded.image) > 0.3);

        const colour::Correction full{*found, 1.0f};
        const PosterResult corrected = load(m_water, cache, full);
        QCOMPARE(corrected.outcome, PosterResult::Outcome::Ready);
        QVERIFY(!corrected.fromCache);
        QVERIFY2(greySpread(corrected.image) < 0.06,
                 qPrintable(QString::number(greySpread(corrected.image))));
        // One file for the poster as recorded and one for the corrected poster.
        QCOMPARE(filesBelow(cache).size(), 2);

        const PosterResult again = load(m_water, cache, full);
        QVERIFY(again.fromCache);
        QVERIFY(greySpread(again.image) < 0.07);
        // Storing the corrected poster must not have replaced the uncorrected one, so both the
        // flag and the large spread are checked.
        const PosterResult plainAgain = load(m_water, cache, {});
        QVERIFY(plainAgain.fromCache);
        QVERIFY(greySpread(plainAgain.image) > 0.3);

        const PosterResult half = load(m_water, cache, {*found, 0.5f});
        QVERIFY(!half.fromCache);
        const double halfway = greySpread(half.image);
        // The bounds exclude both neighbours: full strength stays below 0.06 and the recorded
        // picture lies above 0.3.
        QVERIFY2(halfway > 0.1 && halfway < 0.3, qPrintable(QString::number(halfway)));
        QCOMPARE(filesBelow(cache).size(), 3);

        // As recorded, half and full, side by side.
        QImage sheet(kPatternSize.width() * 3, kPatternSize.height(), QImage::Format_RGB888);
        // A new QImage has undefined pixels, but three posters of the pattern's size side by side
        // cover the whole sheet.
        QPainter painter(&sheet);
        painter.drawImage(0, 0, recorded.image);
        painter.drawImage(kPatternSize.width(), 0, half.image);
        painter.drawImage(2 * kPatternSize.width(), 0, corrected.image);
        painter.end();
        // QImage::save does not create missing folders.
        QDir().mkpath(QStringLiteral(TW_BINARY_DIR "/screenshots"));
        QVERIFY(sheet.save(QStringLiteral(TW_BINARY_DIR "/screenshots/colour-posters.png")));
    }
};

QTEST_MAIN(TestPosterColour)
#include "tst_postercolour.moc"
