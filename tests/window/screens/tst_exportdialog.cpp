/*
 * Takes the export dialog from a session's context menu to its finished or cancelled state, and
 * checks both what the window says and which files are left in the output folder. Before each test
 * a new window gets one session with two students, each with a two-second film. The clicks go
 * through the window, while folder and settings are set directly on the ExportDialogState that the
 * dialog shows. The output folder is shared by the tests, so it is emptied each time. The
 * time-left test only calls the functions that work out the text.
 */
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "WindowFixture.h"
#include "export/ExportSettings.h"
#include "window/ExportDialogState.h"

#include <QGuiApplication>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::exporting;
using namespace tarnwick::window;

// "Export for Students…" from a session's menu in the main window, with real clicks: the
// students to choose, the films made, Cancel, and the outcome per film.
class TestExportDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fixture;
    QTemporaryDir m_out;

    WindowFixture &f() { return *m_fixture; }
    ExportDialogState *exports() { return f().state()->exports(); }

    // Hidden files count too, so a dot-file left behind by a cancelled export would fail the
    // comparison with an empty list.
    QStringList filmsIn() const { return QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden); }

    void openDialog()
    {
        QQuickItem *row = itemWithText(f().scene(), "14 Mar 2025");
        QVERIFY(row);
        clickItem(f().window(), row, Qt::RightButton);
        QQuickItem *item = nullptr;
        // The match is on the exact text: the menu entry ends in an ellipsis and the dialog's
        // title does not, so the two waits cannot be mistaken for each other.
        QTRY_VERIFY((item = itemWithText(f().scene(), "Export for Students…")));
        clickItem(f().window(), item);
        QTRY_VERIFY(itemWithText(f().scene(), "Export for Students"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        WindowFixture::cacheHome();
        prepareApplication(*qGuiApp);
    }

    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        QVERIFY(f().openStore());
        Project *session = f().addSession(QDate(2025, 3, 14));
        QDir().mkpath(f().outside());
        VideoFixture fixture;
        fixture.seconds = 2;
        for (const char *name : {"ana.mp4", "ben.mp4"})
            QVERIFY_OK(makeVideo(f().outside(name), fixture));
        // The paths are absolute and the segments are marked as not copied, so the footage stays
        // outside the library folder.
        f().addClip(session, "Mask clearing", "Ana", 0, {f().outside("ana.mp4")}, false);
        f().addClip(session, "Ascent", "Ben", 1, {f().outside("ben.mp4")}, false);
        QVERIFY(f().show());
        for (const QString &name : filmsIn())
            QFile::remove(m_out.filePath(name));
    }

    void cleanup() { m_fixture.reset(); }

    void exportsTheChosenStudents()
    {
        openDialog();
        QVERIFY(itemWithText(f().scene(), "Ana (1 clip)"));
        QVERIFY(itemWithText(f().scene(), "Ben (1 clip)"));
        QVERIFY(itemWithText(f().scene(), "Whole session"));
        // The folder chooser is the platform's; the state takes its answer.
        exports()->setFolder(m_out.path());
        ExportSettings settings;
        settings.cardSeconds = 0.5;
        exports()->setSettings(settings);
        // Both students start out chosen, so this click takes Ben out. Only Ana's film is expected
        // afterwards, as "Whole session" is left untouched.
        clickItem(f().window(), itemWithText(f().scene(), "Ben (1 clip)"));
        QTRY_COMPARE(exports()->students().at(1).toMap().value("chosen").toBool(), false);
        clickItem(f().window(), visibleButton(f().scene(), "Export"));
        // This button marks the end of a finished export. Encoding can outlast the default wait of
        // QTRY_VERIFY, hence two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(visibleButton(f().scene(), "Open in File Manager"), 120000);
        saveScreenshot(f().window(), "export-dialog-done.png");
        QVERIFY(itemWithText(f().scene(), "2025-03-14 Ana.mp4"));
        QVERIFY(itemWithText(f().scene(), "Done"));
        QCOMPARE(filmsIn(), QStringList{"2025-03-14 Ana.mp4"});
        clickItem(f().window(), visibleButton(f().scene(), "Done"));
        QTRY_VERIFY(!itemWithText(f().scene(), "2025-03-14 Ana.mp4"));
    }

    void cancelStopsAndSaysSo()
    {
        openDialog();
        exports()->setFolder(m_out.path());
        ExportSettings settings;
        // Long enough that Cancel comes while it runs.
        settings.cardSeconds = 900;
        exports()->setSettings(settings);
        clickItem(f().window(), visibleButton(f().scene(), "Export"));
        // Progress above zero shows that the first film is under way, so Cancel meets a running
        // export and not one still about to start.
        QTRY_VERIFY(exports()->files().value(0).toMap().value("progress").toDouble() > 0);
        clickItem(f().window(), visibleButton(f().scene(), "Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(exports()->isDone(), 120000);
        QTRY_VERIFY(itemWithText(f().scene(), "The export was cancelled."));
        // The second film is reported as cancelled as well, not just the one that was in progress.
        QCOMPARE(exports()->files().value(1).toMap().value("status").toString(),
                 QStringLiteral("cancelled"));
        QVERIFY(!visibleButton(f().scene(), "Open in File Manager"));
        // The film begun before Cancel must be gone too, not left half written.
        QCOMPARE(filmsIn(), QStringList{});
    }

    void timeLeft_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        // One second at 1% would work out at 99 seconds left, but so early the text stays empty.
        QTest::newRow("too early") << qint64(1000) << 0.01 << "";
        // The expected times fit elapsed × (1 − fraction) / fraction: 30 s × 0.5 / 0.5 is 30 s
        // here, and 60 s × 0.75 / 0.25 is 3:00 in the next row.
        QTest::newRow("half way") << qint64(30000) << 0.5 << "About 0:30 left";
        QTest::newRow("a quarter") << qint64(60000) << 0.25 << "About 3:00 left";
        // About 0.6 s remain here, which is worded as a bound and not as a time.
        QTest::newRow("nearly done") << qint64(60000) << 0.99 << "Less than 5 seconds left";
        QTest::newRow("hours") << qint64(3600000) << 0.25 << "About 3:00:00 left";
    }
    void timeLeft()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(remainingText(remainingSeconds(elapsedMs, fraction)), text);
    }
};

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
