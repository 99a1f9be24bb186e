/*
 * Drives the main window through imports that cannot succeed and checks both what it shows and
 * what is left on disk. Both tests go through the folder source: they open a window on a library
 * folder of their own, hand the screen a folder URL directly and wait for the scan to settle. The
 * chapters made once in initTestCase serve as the material that is copied, made unreadable or
 * imported. Loop-mounted cards and a small tmpfs supply the faults that ordinary folders cannot
 * give.
 */
#include "ExfatCard.h"
#include "FootageTree.h"
#include "ImportWindow.h"
#include "LibraryLeftovers.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/SourceScanner.h"
#include "model/Clip.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::window;

// What goes wrong around an import, as the screen shows it: folders that give no footage
// (none in them, unreadable, gone during the scan) show the placeholder and nothing else; a
// library disk that fills up shows the error line and keeps nothing of the import.
class TestImportFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_footage; // two chapters of 20 April 2025
    ImportWindow m_w;

    // No test here mounts a volume on the fake source; even the real cards below are reached as
    // plain folders, by their path.
    bool openWindow(const QString &library)
    {
        return m_w.open(library, std::make_unique<FakeVolumeSource>());
    }

    // A failed check in here returns only from this helper, so the calling test runs on to its own
    // next check.
    void showFolderSource()
    {
        QVERIFY(m_w.clickButton("Import"));
        QTRY_VERIFY(m_w.screen());
        QVERIFY(m_w.clickButton("Folder"));
        QTRY_COMPARE(m_w.state->importSource(), ImportSource::Folder);
    }

    // The trailing space is what tells a day's button, such as "Import 20 Apr 2025", from the
    // toolbar's plain "Import".
    bool hasImportButton() const
    {
        for (const QString &text : m_w.texts())
            if (text.startsWith("Import ") && text != "Import")
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The checks compare dates as the window writes them, so zone and locale are fixed before
        // any window opens.
        qputenv("TZ", "Europe/Berlin");
        prepareApplication(*qGuiApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_footage = m_dir.filePath("footage");
        QVERIFY_OK(makeChapters(m_footage, {{"GX010041.MP4", local(2025, 4, 20, 10, 0)},
                                            {"GX010042.MP4", local(2025, 4, 20, 11, 0)}}));
    }

    void cleanup() { m_w.close(); }

    void foldersWithoutFootage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no footage in it") << "none";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("gone during the scan") << "gone";
    }
    void foldersWithoutFootage()
    {
        QFETCH(QString, kind);
        // Names the row's library, folder, card and screenshot, so that no row meets the leftovers
        // of another: "gone during the scan" becomes "gone-during-the-scan".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        QVERIFY(openWindow(m_dir.filePath("library-" + tag)));
        showFolderSource();

        std::unique_ptr<ExfatCard> card;
        QString folder = m_dir.filePath("folder-" + tag);
        // Returns a bool because QVERIFY's bare return does not compile in a lambda with a result.
        // On success it also points folder at the card's DCIM, which the scan is then given.
        auto makeCard = [&]() -> bool {
            card = std::make_unique<ExfatCard>(m_dir.filePath("cards-" + tag), "CARD", 64 << 20);
            Result<> ready = card->create();
            if (ready.ok())
                ready = card->mount();
            if (!ready.ok()) {
                qWarning() << ready.error();
                return false;
            }
            for (const QString &name : QDir(m_footage).entryList(QDir::Files))
                if (!copyWithTimes(m_footage + "/" + name, card->mountPoint() + "/DCIM/" + name))
                    return false;
            folder = card->mountPoint() + "/DCIM";
            return true;
        };
        if (kind == "none") {
            QVERIFY(writeFile(folder, "notes.txt", "no footage"));
            // Has the extension of a video but no video content, so the name alone must not
            // produce a day.
            QVERIFY(writeFile(folder, "broken.mp4", "not a video at all"));
        } else if (kind == "unreadable" && ::geteuid() != 0) {
            for (const QString &name : QDir(m_footage).entryList(QDir::Files))
                QVERIFY(copyWithTimes(m_footage + "/" + name, folder + "/" + name));
            // Taken away only after the copies, which could not be written into a folder of mode
            // 0.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0) == 0);
        } else {
            // Root reads any folder: a card whose file system has died is the unreadable one,
            // and one pulled out while the scan waits on it is the folder that disappears.
            const QString reason = ExfatCard::unavailableReason();
            if (!reason.isEmpty())
                QSKIP(qPrintable(reason));
            QVERIFY(makeCard());
            if (kind == "unreadable")
                card->breakDown();
            else
                card->freeze();
        }

        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(folder));
        if (kind == "gone") {
            // The frozen card holds the scan up, so it is still running here; pulling the card is
            // what lets it end.
            QVERIFY(m_w.screen()->scanner()->isScanning());
            QVERIFY(m_w.texts().contains("Scanning for footage…"));
            card->pull();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.screen()->scanner()->isScanning(), 30000);
        QTRY_VERIFY(m_w.texts().contains("No Footage Found"));
        const QStringList texts = m_w.texts();
        QVERIFY2(texts.contains("No recognisable footage in this folder."),
                 qPrintable(texts.join(" | ")));
        QCOMPARE(m_w.screen()->days()->count(), 0);
        QVERIFY(!hasImportButton());
        QVERIFY(!m_w.button("Copy files to library"));
        // A scan that finds nothing is not a failed import, so the importer's error line stays
        // empty.
        QVERIFY(m_w.importer()->error().isEmpty());
        saveScreenshot(m_w.window, "import-fault-" + tag + ".png");
        // Gives the owner access again, without which the temporary directory could not list and
        // remove the folder.
        if (kind == "unreadable" && ::geteuid() != 0)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    // The library's disk fills up during the copies: the error line with the system's
    // reason, no file of the import under any name, the store as before, the previous session
    // and its footage untouched.
    void libraryDiskFull()
    {
        if (!canMount())
            QSKIP("a small library disk needs root");
        const QString library = m_dir.filePath("small-disk");
        ScratchMount disk("tmpfs", "tmpfs", library, "size=12m");
        if (!disk.isMounted())
            QSKIP(qPrintable("tmpfs mount refused: " + disk.error()));

        // A first import that fits, to have a session and files that the failing one must leave
        // alone.
        QVERIFY(openWindow(library));
        showFolderSource();
        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(m_footage));
        QTRY_VERIFY_WITH_TIMEOUT(hasImportButton(), 30000);
        QVERIFY(m_w.clickButton("Import 20 Apr 2025"));
        QTRY_VERIFY_WITH_TIMEOUT(m_w.screen()->showImportDoneAlert(), 30000);
        // Closes the alert but stays on the import screen, where the next folder is set.
        m_w.press(Qt::Key_Escape);
        QTRY_VERIFY(!m_w.screen()->showImportDoneAlert());

        // A day whose footage does not fit on what is left of the disk.
        const QString big = m_dir.filePath("big");
        QVERIFY_OK(makeChapters(big, {{"GX010051.MP4", local(2025, 4, 21, 9, 0)},
                                      {"GX010052.MP4", local(2025, 4, 21, 10, 0)}}));
        // 16 MiB is more than the whole 12 MiB disk, so the copy fails however little the first
        // import took up. The small GX010051 may already be copied by then and must go as well.
        QVERIFY_OK(padVideo(big + "/GX010052.MP4", 16 << 20));
        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(big));
        QTRY_VERIFY_WITH_TIMEOUT(m_w.texts().contains("Monday, 21 April 2025"), 30000);
        QVERIFY(m_w.clickButton("Import 21 Apr 2025"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.importer()->error().isEmpty(), 30000);
        QTRY_VERIFY(!m_w.importer()->isImporting());
        const QString shown = m_w.importer()->error();
        // Compared with strerror so that the check follows the system's own wording.
        QVERIFY2(shown.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(shown));
        QTRY_VERIFY(m_w.texts().contains(shown));
        QVERIFY(!m_w.screen()->showImportDoneAlert());
        saveScreenshot(m_w.window, "import-disk-full.png");

        const QString failedDay = library + "/2025-04-21";
        // The folder itself may remain or be missing, as both give an empty list; hidden files
        // count too.
        QVERIFY(
            QDir(failedDay).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(temporaryFilesIn(library + "/2025-04-20").isEmpty());
        for (const char *name : {"GX010041.MP4", "GX010042.MP4"})
            QVERIFY(sameContent(m_footage + "/" + QString(name),
                                library + "/2025-04-20/" + QString(name)));
        // Closed first, so that the counts below come from the database file and not from the
        // window's own context.
        m_w.close();

        std::unique_ptr<ModelContainer> reopened;
        QVERIFY_TAKE(reopened, ModelContainer::open(library + "/metadata.sqlite"));
        const QList<Project *> projects = reopened->mainContext()->projects();
        // Only the 20 April session, with its two recordings as two clips.
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first()->libraryPath(), QString("2025-04-20"));
        QCOMPARE(projects.first()->clips().size(), 2);
        reopened.reset();
    }
};

QTEST_MAIN(TestImportFaults)
#include "tst_importfaults.moc"
