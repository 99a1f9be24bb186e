#include "OneSessionLibrary.h"
#include "PrivateDisplay.h"
#include "ResultChecks.h"
#include "ReviewScreenFixtures.h"
#include "WaterFootage.h"
#include "appsetup/QmlEngineSetup.h"
#include "colour/ColourFormula.h"
#include "media/ColourSampling.h"
#include "media/Player.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QSettings>
#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ReviewPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::review;

namespace {

using Colour = std::array<double, 3>;

double spread(const Colour &rgb)
{
    return *std::max_element(rgb.begin(), rgb.end()) - *std::min_element(rgb.begin(), rgb.end());
}

QString text(const Colour &c)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(c[0], 0, 'f', 3)
        .arg(c[1], 0, 'f', 3)
        .arg(c[2], 0, 'f', 3);
}

} // namespace

// The colour correction in the review screen, read back from what the window draws: the
// footage under water corrected on the GPU as the CPU formula corrects it, the strength slider
// dragged and undone, the before/after line dragged with the mouse, also while playing.
class TestColourReview : public QObject {
    Q_OBJECT

    QTemporaryDir m_footage;
    QTemporaryDir m_settings;
    std::unique_ptr<OneSessionLibrary> m_library;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QString m_water;
    colour::Parameters m_parameters;

    // The picture's rectangle in the window: the pattern fitted into the front video view.
    static QRectF pictureIn(const ReviewWindow &screen)
    {
        QQuickItem *view =
            screen.named(screen.detail()->frontSlot() == 0 ? "firstVideo" : "secondVideo");
        const double scale =
            std::min(view->width() / kPatternSize.width(), view->height() / kPatternSize.height());
        const QSizeF size(kPatternSize.width() * scale, kPatternSize.height() * scale);
        const QPointF origin((view->width() - size.width()) / 2,
                             (view->height() - size.height()) / 2);
        return view->mapRectToScene(QRectF(origin, size));
    }
    // The mean colour the window shows inside a patch of the pattern.
    static Colour shown(const ReviewWindow &screen, const char *name)
    {
        const QImage image = screen.window()->grabWindow();
        const QRectF picture = pictureIn(screen);
        const double scale = picture.width() / kPatternSize.width();
        // Near the pattern's middle line, clear of the controls drawn over the top and bottom.
        const QRect whole = patch(name).area;
        const QRect area = whole.y() == 0 ? QRect(whole.x() + 12, 50, whole.width() - 24, 32)
                                          : QRect(whole.x() + 12, 98, whole.width() - 24, 32);
        Colour sum{0, 0, 0};
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2, ++n) {
                const QRgb px = image.pixel(
                    QPointF(picture.x() + x * scale, picture.y() + y * scale).toPoint());
                sum[0] += qRed(px) / 255.0;
                sum[1] += qGreen(px) / 255.0;
                sum[2] += qBlue(px) / 255.0;
            }
        for (double &s : sum)
            s /= n;
        return sum;
    }
    std::unique_ptr<ReviewWindow> openClip(Clip *clip)
    {
        auto screen = std::make_unique<ReviewWindow>(*m_engine, clip, m_library->rootUrl());
        if (!screen->show())
            return nullptr;
        ClipDetailState *detail = screen->detail();
        if (!QTest::qWaitFor([&] { return detail->isFrameShown(); }, 20000))
            return nullptr;
        return screen;
    }
    Clip *waterClip()
    {
        Clip *clip =
            m_library->addClip(QStringLiteral("Reef"), QStringLiteral("Ana"), {m_water}, 0, 4, 4);
        clip->setAnalysedColour(m_parameters);
        return clip;
    }
    void undo(QQuickWindow *window) { pressKey(window, Qt::Key_Z, Qt::ControlModifier); }

public:
    static void initMain() { PrivateDisplay::start(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_footage.isValid() && m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        prepareApplication(*qGuiApp);
        QVERIFY_TAKE(m_water,
                     makeWaterFootage(m_footage.path(), QStringLiteral("water.mp4"), true, 4));
        const Result<colour::Parameters> found =
            media::analyseFootageColour({m_water}, MediaTime::zero(), MediaTime::fromSeconds(4));
        QVERIFY2(found.ok(), qPrintable(found.error()));
        QVERIFY(found->underwater);
        m_parameters = *found;
        m_engine = makeEngine();
    }
    void init()
    {
        QSettings().clear();
        // Tall enough that the patches' middle lines lie clear of the colour and drawing tools
        // over the paused picture.
        QSettings().setValue(QLatin1String(ClipDetailState::kPlayerHeightKey), 600.0);
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
    }
    void cleanup() { m_library.reset(); }
    void cleanupTestCase() { m_engine.reset(); }

    // The grey patch is grey on screen, and every patch is what the CPU formula makes of the
    // same patch drawn without the correction (Off: the water's blue-green).
    void correctsThePictureOnTheGpu()
    {
        Clip *clip = waterClip();
        auto screen = openClip(clip);
        QVERIFY(screen);
        QTRY_VERIFY2(spread(shown(*screen, "grey")) < 0.06,
                     qPrintable(text(shown(*screen, "grey"))));
        const colour::Correction correction = clip->colourCorrection();
        QCOMPARE(correction.strength, 1.0f);
        std::vector<Colour> corrected;
        for (const PatternPatch &p : kPatches)
            corrected.push_back(shown(*screen, p.name));
        saveScreenshot(screen->window(), QStringLiteral("colour-review-corrected.png"));

        QQuickItem *off = screen->named("colourMode_off");
        QVERIFY(off);
        screen->click(off);
        QCOMPARE(clip->colourMode(), QStringLiteral("off"));
        QTRY_VERIFY(spread(shown(*screen, "grey")) > 0.3);
        saveScreenshot(screen->window(), QStringLiteral("colour-review-as-recorded.png"));
        for (size_t i = 0; i < std::size(kPatches); ++i) {
            const Colour recorded = shown(*screen, kPatches[i].name);
            const std::array<float, 3> cpu = colour::correctPixel(
                {float(recorded[0]), float(recorded[1]), float(recorded[2])}, correction);
            for (size_t c = 0; c < 3; ++c)
                QVERIFY2(qAbs(corrected[i][c] - cpu[c]) < 0.02,
                         qPrintable(QStringLiteral("%1: GPU %2, CPU %3 %4 %5")
                                        .arg(kPatches[i].name, text(corrected[i]))
                                        .arg(cpu[0])
                                        .arg(cpu[1])
                                        .arg(cpu[2])));
        }
    }

    // Dragging the strength slider to its left end takes the correction away on the same
    // player, as one step that one undo brings back.
    void strengthDraggedAndUndone()
    {
        Clip *clip = waterClip();
        auto screen = openClip(clip);
        QVERIFY(screen);
        QTRY_VERIFY(spread(shown(*screen, "grey")) < 0.06);
        media::Player *player = screen->detail()->player();

        QQuickItem *slider = screen->named("colourStrength");
        QVERIFY(slider);
        QTRY_VERIFY(slider->width() > 0 && slider->isEnabled());
        const QPoint right =
            slider->mapToScene(QPointF(slider->width() - 3, slider->height() / 2)).toPoint();
        const QPoint left = slider->mapToScene(QPointF(1, slider->height() / 2)).toPoint();
        screen->drag(right, left, 10);
        QTRY_COMPARE(clip->colourStrength(), 0);
        QTRY_VERIFY(spread(shown(*screen, "grey")) > 0.3);
        QCOMPARE(screen->detail()->player(), player);
        QCOMPARE(screen->detail()->editor()->undoText(), QStringLiteral("Colour Strength"));

        // The picture under a dragged handle follows the clip too.
        screen->detail()->preview()->prepare();
        QTRY_VERIFY_WITH_TIMEOUT(screen->detail()->preview()->player(), 10000);
        media::Player *scrub = screen->detail()->preview()->player();
        QCOMPARE(scrub->colourCorrection(), clip->colourCorrection());
        QVERIFY(!scrub->colourCorrection().isActive());

        undo(screen->window());
        QTRY_COMPARE(clip->colourStrength(), 100);
        QVERIFY(scrub->colourCorrection().isActive());
        QCOMPARE(scrub->colourCorrection(), clip->colourCorrection());
        QTRY_VERIFY(spread(shown(*screen, "grey")) < 0.06);
        QVERIFY(!screen->detail()->editor()->canUndo());
        QCOMPARE(screen->detail()->player(), player);
    }

    // The split line dragged with the mouse: to its left the footage as recorded, to its
    // right corrected; it stays while the clip plays.
    void splitLineDragged()
    {
        Clip *clip = waterClip();
        auto screen = openClip(clip);
        QVERIFY(screen);
        QTRY_VERIFY(spread(shown(*screen, "grey")) < 0.06);
        QQuickItem *compare = screen->named("colourCompare");
        QVERIFY(compare);
        screen->click(compare);
        QQuickItem *handle = screen->named("splitHandle");
        QVERIFY(handle);
        QTRY_VERIFY(handle->isVisible());

        // From the middle to the right edge of the blue patch.
        const QRectF picture = pictureIn(*screen);
        const QPoint from =
            handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        const QPoint to(int(picture.x() + picture.width() * 235.0 / kPatternSize.width()),
                        from.y());
        screen->drag(from, to, 12);

        const auto splitShows = [&] {
            return spread(shown(*screen, "grey")) > 0.3 && spread(shown(*screen, "blue")) > 0.0 &&
                   hueDistance(hueOf(shown(*screen, "blue")), 200) < 25 &&
                   hueDistance(hueOf(shown(*screen, "green")), 125) < 20;
        };
        QTRY_VERIFY2(splitShows(), qPrintable(QStringLiteral("grey %1 green %2")
                                                  .arg(text(shown(*screen, "grey")),
                                                       text(shown(*screen, "green")))));
        saveScreenshot(screen->window(), QStringLiteral("colour-review-split.png"));

        screen->detail()->transport()->togglePlay();
        QTRY_VERIFY(screen->detail()->player()->isPlaying());
        QTRY_VERIFY(screen->detail()->player()->currentSeconds() > 0.5);
        QVERIFY(splitShows());
        saveScreenshot(screen->window(), QStringLiteral("colour-review-split-playing.png"));
    }
};

QTEST_MAIN(TestColourReview)
#include "tst_colourreview.moc"
