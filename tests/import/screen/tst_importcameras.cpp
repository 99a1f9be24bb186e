/*
 * Runs the import of generated camera footage from start to finish through the real window and
 * checks what lands in the library. initTestCase() writes two cards once, and every test shares
 * them; each test then opens a window over an emptied library, mounts a card through the fake
 * volume source and clicks its way on. Results are read both from the items shown and from the
 * model behind them. The settings outlive a window, so a test that depends on the switch's default
 * clears the stored value first.
 */
#include "CameraBoxWriter.h"
#include "ImportWindow.h"
#include "ResultChecks.h"

#include "import/SourceScanner.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "window/AppPhase.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::window;

// The cameras behind a card on the import screen, driven with the mouse: the day row names
// them, and the HiLights switch (on by default, remembered) decides whether their presses
// become markers.
class TestImportCameras : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the settings of the run, so the user's own are neither read nor changed.
    QTemporaryDir m_settings;
    QString m_card;
    QString m_nextCard; // the first camera's next dive

    // Declared after the temporary folders, so it is destroyed before they are deleted.
    ImportWindow m_w;
    // Owned by the window's services, which received it in openWindow(). It dangles after
    // m_w.close() until the next openWindow().
    FakeVolumeSource *m_volumes = nullptr;

    QString libraryFolder() const { return m_dir.filePath("library"); }

    bool openWindow()
    {
        // Without this the sessions of an earlier test would still be there, and markersByClip()
        // expects exactly one.
        QDir(libraryFolder()).removeRecursively();
        auto volumes = std::make_unique<FakeVolumeSource>();
        // Taken before the move, which hands over ownership but leaves the object where it is.
        m_volumes = volumes.get();
        return m_w.open(libraryFolder(), std::move(volumes));
    }

    // Expects a freshly opened window. The card is mounted only once the import screen is up, so
    // it arrives as an event, like a card put in while the user looks on.
    void openImportOfTheCard()
    {
        QTRY_VERIFY(m_w.button("Import"));
        QVERIFY(m_w.clickButton("Import"));
        QTRY_VERIFY(m_w.screen());
        m_volumes->mount(m_card);
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.screen()->scanner()->isScanning(), 30000);
        // The wait above could pass before a scan has begun, so the rows are waited for too.
        QTRY_VERIFY_WITH_TIMEOUT(m_w.screen()->days()->count() > 0, 30000);
    }

    // Null while the switch is missing or hidden, so QTRY_VERIFY on it waits until it shows. It is
    // looked up anew on every call.
    QQuickItem *hiLightsSwitch() const
    {
        QQuickItem *box = findNamed(m_w.root(), "addHiLights");
        return box && box->isVisible() ? box : nullptr;
    }

    // Each imported clip's markers as "value/timescale" (camera ones with a "*"), by clip.
    QStringList markersByClip() const
    {
        QStringList clips;
        const QList<Project *> projects = m_w.services->context()->projects();
        // Gives a text such as "2 sessions" instead of clips, so that a failed comparison tells
        // what was found.
        if (projects.size() != 1)
            return {QStringLiteral("%1 sessions").arg(projects.size())};
        // The model's lists are sorted here, clips by their order and markers by time, so the
        // expected texts do not depend on storage order.
        QList<Clip *> sorted = projects.first()->clips();
        std::sort(sorted.begin(), sorted.end(),
                  [](const Clip *a, const Clip *b) { return a->order() < b->order(); });
        for (const Clip *clip : sorted) {
            QList<Marker *> markers = clip->markers();
            std::sort(markers.begin(), markers.end(), [](const Marker *a, const Marker *b) {
                return a->timecodeSeconds() < b->timecodeSeconds();
            });
            QStringList texts;
            // Despite its name, timecodeSeconds() counts units of the timescale: 300/600 is half a
            // second. The note follows the star, so an expected text ending in "*" also says that
            // the note is empty.
            for (const Marker *m : markers)
                texts << QStringLiteral("%1/%2%3%4")
                             .arg(m->timecodeSeconds())
                             .arg(m->timecodeTimescale())
                             .arg(m->isFromCamera() ? "*" : "", m->noteText());
            clips << texts.join(u' ');
        }
        return clips;
    }

    // Clicks the button of one day and returns once the import is done. The button's text carries
    // the date, so another day's import needs its own text. The test macros leave with a plain
    // return, which is why helpers using them return nothing.
    void importTheDay(const QString &button = QStringLiteral("Import 10 May 2025"))
    {
        QQuickItem *import = nullptr;
        // Assigns and tests in one go, so the search is repeated until the button is there.
        QTRY_VERIFY((import = m_w.button(button)));
        m_w.click(import);
        QTRY_VERIFY_WITH_TIMEOUT(m_w.screen()->showImportDoneAlert(), 60000);
        QVERIFY2(m_w.importer()->error().isEmpty(), qPrintable(m_w.importer()->error()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_settings.isValid());
        // Has to come before the first QSettings object, since a changed path does not reach
        // objects that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // The button texts in these tests have the day before the month, as in "10 May 2025".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        prepareApplication(*qGuiApp);
        m_card = m_dir.filePath("volumes/GOPRO");
        const QString dcim = m_card + "/DCIM/100GOPRO/";
        // The second chapter starts 2 seconds later, just where the first one ends; clip 12
        // follows after ten minutes.
        const QDateTime morning = local(2025, 5, 10, 9, 0);
        // Two cameras of one model: clip 11 in two chapters from the first, clip 12 from the
        // second, with other firmware.
        QVERIFY_OK(makeChapters(dcim, {{"GX010011.MP4", morning, 2.0},
                                       {"GX020011.MP4", morning.addSecs(2), 1.0},
                                       {"GX010012.MP4", morning.addSecs(600), 1.0}}));
        // Presses are milliseconds from the start of their own file, not of the clip. The first
        // file's are out of order on purpose of no test step: markersByClip() sorts what it reads.
        const struct {
            const char *file;
            const char *firmware;
            const char *serial;
            QList<quint32> presses;
        } cameras[] = {{"GX010011.MP4", "H22.01.01.10.00", "C3441", {1800, 500}},
                       {"GX020011.MP4", "H22.01.01.10.00", "C3441", {300}},
                       {"GX010012.MP4", "H22.01.02.01.00", "C3442", {200}}};
        // The files must exist by now, as the camera's data is added to each one.
        for (const auto &c : cameras)
            QVERIFY_OK(appendUdta(
                dcim + c.file, cameraUdta(c.firmware, "HERO11 Black", c.serial, c.presses, false)));

        // A second card with one clip from camera C3441, shot two days later. The matching serial
        // ties it to the first card in theNextDiveOffersTheCamerasStudent().
        m_nextCard = m_dir.filePath("volumes/GOPRO2");
        const QString next = m_nextCard + "/DCIM/100GOPRO/GX010013.MP4";
        QVERIFY_OK(makeChapters(m_nextCard + "/DCIM/100GOPRO/",
                                {{"GX010013.MP4", local(2025, 5, 12, 9, 0), 2.0}}));
        QVERIFY_OK(
            appendUdta(next, cameraUdta("H22.01.01.10.00", "HERO11 Black", "C3441", {400}, false)));
    }

    // Runs after every test, failed ones too, so no window stays open over a library the next
    // openWindow() removes.
    void cleanup() { m_w.close(); }

    // On by default: the day row names both cameras, every press becomes a marker at its
    // clip time, across the chapters, and every segment names its camera.
    void hiLightsBecomeMarkers()
    {
        // theSwitchIsRemembered() and clicks on the switch write this key; with it gone the
        // default applies.
        QSettings().remove(QStringLiteral("importAddsHiLights"));
        QVERIFY(openWindow());
        openImportOfTheCard();
        QQuickItem *cameras = findNamed(m_w.root(), "dayCameras");
        QVERIFY(cameras && cameras->isVisible());
        // Both cameras are the same model, so the name stands once and the number tells them
        // apart.
        QCOMPARE(cameras->property("text").toString(), QStringLiteral("HERO11 Black · 2 cameras"));
        QTRY_VERIFY(hiLightsSwitch());
        QCOMPARE(hiLightsSwitch()->property("text").toString(),
                 QStringLiteral("Add the camera's HiLights as markers"));
        QVERIFY(hiLightsSwitch()->property("checked").toBool());
        saveScreenshot(m_w.window, "import-cameras.png");

        importTheDay();
        // Times are in 600ths of a second: 500 ms gives 300 and 1800 ms gives 1080. The press at
        // 300 ms in the second chapter lies 2.3 seconds into the clip, because the first chapter
        // lasts 2 seconds, and gives 1380. In the other clip 200 ms gives 120.
        QCOMPARE(markersByClip(), (QStringList{"300/600* 1080/600* 1380/600*", "120/600*"}));
        QStringList cameraNames;
        for (Clip *clip : m_w.services->context()->projects().first()->clips())
            for (const Segment *s : clip->segments())
                cameraNames << s->cameraModel() + u' ' + s->cameraFirmware() + u' ' +
                                   s->cameraSerial();
        // Three segments in two clips: the C3441 line appears twice, once for each chapter.
        // Sorting makes the order of clips and segments irrelevant.
        cameraNames.sort();
        QCOMPARE(cameraNames, (QStringList{"HERO11 Black H22.01.01.10.00 C3441",
                                           "HERO11 Black H22.01.01.10.00 C3441",
                                           "HERO11 Black H22.01.02.01.00 C3442"}));
    }

    // Each camera's clips of the first dive named, the next dive of the first camera is
    // offered its student, drawn in the empty field, never written by itself: Tab takes it as
    // one undoable step, the button too. The camera marker shows its flag.
    void theNextDiveOffersTheCamerasStudent()
    {
        QSettings().remove(QStringLiteral("importAddsHiLights"));
        QVERIFY(openWindow());
        openImportOfTheCard();
        importTheDay();
        // Names go by the serial of the clip's first segment, as both cameras share one model
        // name. "Ana" can then be offered only through camera C3441.
        for (Clip *clip : m_w.services->context()->projects().first()->clips()) {
            const QString serial = clip->segments().first()->cameraSerial();
            clip->setStudentName(serial == QLatin1String("C3441") ? QStringLiteral("Ana")
                                                                  : QStringLiteral("Ben"));
        }
        const Result<> saved = m_w.services->context()->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QVERIFY(m_w.clickButton("Import More"));
        // The first card goes before the second comes, so the two are never mounted together.
        m_volumes->unmount(m_card);
        m_volumes->mount(m_nextCard);
        importTheDay(QStringLiteral("Import 12 May 2025"));
        m_w.click(findNamed(m_w.root(), "alertDone"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QTRY_VERIFY(m_w.state->selectedProject());
        // The library holds two sessions now; the one just imported must be the one selected.
        QCOMPARE(m_w.state->selectedProject()->date().toLocalTime().date(), QDate(2025, 5, 12));

        QQuickItem *row = nullptr;
        // Both halves are tried again together: the row must exist and be visible.
        QTRY_VERIFY((row = findNamed(m_w.root(), "clipRow")) && row->isVisible());
        QQuickItem *listed = findNamed(row, "clipCamera");
        QVERIFY(listed && listed->isVisible());
        QCOMPARE(listed->property("text").toString(), QStringLiteral("· HERO11 Black"));
        m_w.click(row);
        QTRY_VERIFY(m_w.state->selectedClip());
        Clip *clip = m_w.state->selectedClip();

        QQuickItem *student = nullptr;
        QTRY_VERIFY((student = findNamed(m_w.root(), "studentField")) && student->isVisible());
        // The offer is only the placeholder. The field's text and the clip's stored name must both
        // still be empty.
        QCOMPARE(student->property("placeholderText").toString(),
                 QStringLiteral("Ana — Tab to use"));
        QCOMPARE(student->property("text").toString(), QString());
        QCOMPARE(clip->studentName(), QString());
        QQuickItem *camera = findNamed(m_w.root(), "clipCamera");
        QTRY_VERIFY(camera && camera->isVisible());
        QQuickItem *flag = nullptr;
        QTRY_VERIFY((flag = findNamed(m_w.root(), "hiLightFlag")) && flag->isVisible());
        // Searched from the flag's parent, so the note field belongs to the same marker as the
        // flag.
        QQuickItem *note = findNamed(flag->parentItem(), "noteField");
        QVERIFY(note);
        QCOMPARE(note->property("placeholderText").toString(),
                 QStringLiteral("HiLight — add a note"));
        saveScreenshot(m_w.window, "review-remembered-student.png");

        // Tab takes the offer only from the focused field, so the focus is awaited before the key.
        m_w.click(student);
        QTRY_VERIFY(student->hasActiveFocus());
        m_w.press(Qt::Key_Tab);
        QTRY_COMPARE(clip->studentName(), QStringLiteral("Ana"));
        QCOMPARE(student->property("text").toString(), QStringLiteral("Ana"));
        QVERIFY(!findNamed(m_w.root(), "useSuggestedStudent")->isVisible());
        // A single undo must empty the name again, which shows that Tab made one step.
        QTest::keyClick(m_w.window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(clip->studentName(), QString());
        // With the name empty the offer is back, this time taken with its button and undone the
        // same way.
        QTRY_VERIFY(m_w.button("Use “Ana”"));
        QVERIFY(m_w.clickButton("Use “Ana”"));
        QTRY_COMPARE(clip->studentName(), QStringLiteral("Ana"));
        QTest::keyClick(m_w.window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(clip->studentName(), QString());

        // The camera marker deleted with its button and brought back with undo: its flag too.
        QQuickItem *remove = findButton(flag->parentItem(), QStringLiteral("Delete Marker"));
        QVERIFY(remove);
        // The row goes away with its marker, so `flag` must not be used again until it is looked
        // up anew below.
        m_w.click(remove);
        QTRY_VERIFY(clip->markers().isEmpty());
        QTRY_VERIFY(m_w.texts().contains("No markers yet."));
        // The clicked button left with its row; the field takes the focus so that the undo key has
        // a place to go.
        m_w.click(student);
        QTRY_VERIFY(student->hasActiveFocus());
        QTest::keyClick(m_w.window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(clip->markers().size(), 1);
        QVERIFY(clip->markers().first()->isFromCamera());
        // The press at 400 ms is 240 in 600ths of a second, so undo restored the marker at its old
        // time.
        QCOMPARE(clip->markers().first()->timecodeSeconds(), 240);
        QTRY_VERIFY((flag = findNamed(m_w.root(), "hiLightFlag")) && flag->isVisible());

        // A marker of the instructor's own has neither.
        QVERIFY(m_w.clickButton("Add Marker"));
        QTRY_COMPARE(clip->markers().size(), 2);
        QTRY_COMPARE(findAllNamed(m_w.root(), "markerRow").size(), 2);
        int flagged = 0;
        // Checks each row as a pair, the flag and the wording of its empty note field. The count
        // afterwards makes sure that exactly one of the two rows is the camera's.
        for (QQuickItem *row : findAllNamed(m_w.root(), "markerRow")) {
            const bool fromCamera = findNamed(row, "hiLightFlag")->isVisible();
            flagged += fromCamera ? 1 : 0;
            QCOMPARE(findNamed(row, "noteField")->property("placeholderText").toString(),
                     fromCamera ? QStringLiteral("HiLight — add a note") : QStringLiteral("Note"));
        }
        QCOMPARE(flagged, 1);
    }

    // Turned off with a click: no markers, and the next window remembers it.
    void theSwitchIsRemembered()
    {
        QSettings().remove(QStringLiteral("importAddsHiLights"));
        QVERIFY(openWindow());
        openImportOfTheCard();
        QTRY_VERIFY(hiLightsSwitch());
        m_w.click(hiLightsSwitch());
        QTRY_VERIFY(!m_w.screen()->addsHiLights());
        QVERIFY(!hiLightsSwitch()->property("checked").toBool());
        importTheDay();
        // Two empty texts, not an empty list: both clips were imported and neither has a marker.
        QCOMPARE(markersByClip(), (QStringList{"", ""}));
        m_w.close();

        // The library is emptied again here, so only the stored setting can carry the choice over
        // to this window.
        QVERIFY(openWindow());
        openImportOfTheCard();
        QTRY_VERIFY(hiLightsSwitch());
        QVERIFY(!m_w.screen()->addsHiLights());
        QVERIFY(!hiLightsSwitch()->property("checked").toBool());
        m_w.click(hiLightsSwitch());
        QTRY_VERIFY(m_w.screen()->addsHiLights());
        // A missing key would read as false, so this shows that turning the switch on was written
        // down too.
        QCOMPARE(QSettings().value(QStringLiteral("importAddsHiLights")).toBool(), true);
    }
};

// Creates the application object before any slot runs, which initTestCase() needs for qGuiApp. The
// moc output is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestImportCameras)
#include "tst_importcameras.moc"
