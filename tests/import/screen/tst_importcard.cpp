#include "ExfatCard.h"
#include "ImportWindow.h"
#include "PrivateUDisks.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/SourceScanner.h"
#include "model/ClipListModel.h"
#include "model/Project.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::importing;
using namespace tarnwick::window;

// A real card: an exFAT image on a loop device mounted through exfat-fuse, seen through the
// mount table, imported from in the main window, ejected through the stand-in for UDisks2
// (which really unmounts it), and pulled out in the middle of an import.
class TestImportCard : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_staging; // the chapters, made once and copied onto each card
    PrivateUDisks m_udisks;
    bool m_haveBus = false;
    ImportWindow m_w;

    QString library() const { return m_dir.filePath("library"); }

    // A card holding DCIM/100GOPRO with the chapters below staging/<set>, inserted afresh (so
    // that nothing of it is in the page cache).
    std::unique_ptr<ExfatCard> insertCard(const QString &set, qint64 bytes,
                                          const QString &label = "GOPRO")
    {
        auto card = std::make_unique<ExfatCard>(m_dir.filePath("cards"), label, bytes);
        Result<> ready = card->create();
        if (ready.ok())
            ready = card->mount();
        if (!ready.ok()) {
            qWarning() << ready.error();
            return nullptr;
        }
        const QDir source(m_staging + "/" + set);
        for (const QString &name : source.entryList(QDir::Files)) {
            if (!copyWithTimes(source.filePath(name),
                               card->mountPoint() + "/DCIM/100GOPRO/" + name))
                return nullptr;
        }
        if (!card->unmount())
            return nullptr;
        if (const Result<> mounted = card->mount(); !mounted.ok()) {
            qWarning() << mounted.error();
            return nullptr;
        }
        return card;
    }

    bool openWindow()
    {
        QDir(library()).removeRecursively();
        return m_w.open(library(), std::make_unique<FolderVolumeSource>(m_dir.path()));
    }

    // Review → import through the card button, which needs the card to be seen.
    void pressTheCardButton()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_w.button("GoPro card"), 30000);
        QVERIFY(m_w.clickButton("GoPro card"));
        QTRY_VERIFY(m_w.screen());
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.screen()->scanner()->isScanning(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_w.screen()->days()->count() > 0, 30000);
    }

    QQuickItem *importButton() const
    {
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (item->inherits("QQuickAbstractButton") && item->isVisible() &&
                item->property("text").toString().startsWith("Import "))
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = find(child))
                    return found;
            return nullptr;
        };
        return find(m_w.root());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString reason = ExfatCard::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        qputenv("TZ", "Europe/Berlin");
        prepareApplication(*qGuiApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        const Result<> bus = m_udisks.start();
        m_haveBus = bus.ok();
        if (!m_haveBus)
            qWarning() << "eject is not tried:" << bus.error();
        m_staging = m_dir.filePath("staging");
        QVERIFY_OK(makeChapters(m_staging + "/small",
                                {{"GX010021.MP4", local(2025, 3, 14, 10, 0), 2.0},
                                 {"GX020021.MP4", local(2025, 3, 14, 10, 0).addSecs(2)},
                                 {"GX010022.MP4", local(2025, 3, 14, 11, 30)}}));
        QVERIFY_OK(makeChapters(m_staging + "/other", {{"GX010041.MP4", local(2025, 6, 1, 9, 0)}}));
        // Chapters large enough that pulling the card is sure to land in the middle of the
        // copies.
        QVERIFY_OK(makeChapters(m_staging + "/large",
                                {{"GX010031.MP4", local(2025, 5, 2, 9, 0)},
                                 {"GX020031.MP4", local(2025, 5, 2, 9, 0).addSecs(1)},
                                 {"GX010032.MP4", local(2025, 5, 2, 10, 0)}}));
        for (const QString &name : QDir(m_staging + "/large").entryList(QDir::Files))
            QVERIFY_OK(padVideo(m_staging + "/large/" + name, 160 << 20));
    }

    void cleanup() { m_w.close(); }

    void cleanupTestCase() { m_udisks.stop(); }

    // Mount → the card button → the banner → Import → the session with its clips in the
    // sidebar, the files the card's bytes → Eject → banner and button gone.
    void importsFromTheCardAndEjectsIt()
    {
        std::unique_ptr<ExfatCard> card = insertCard("small", 64 << 20);
        QVERIFY(card);
        QVERIFY(openWindow());
        // Inserted before the window: seen at once.
        QCOMPARE(m_w.monitor()->selectedCardURL(), QUrl::fromLocalFile(card->mountPoint()));
        card->unmount();
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.button("GoPro card"), 30000);
        QVERIFY_OK(card->mount());
        pressTheCardButton();
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));
        saveScreenshot(m_w.window, "import-exfat-card.png");

        QVERIFY(m_w.clickButton("Import 14 Mar 2025"));
        QTRY_VERIFY_WITH_TIMEOUT(m_w.screen()->showImportDoneAlert(), 60000);
        QCOMPARE(m_w.screen()->importDoneMessage(), QString("Imported 2 clips for 14 Mar 2025."));
        m_w.click(findNamed(m_w.root(), "alertDone"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);

        QTRY_VERIFY(m_w.texts().contains("14 Mar 2025"));
        QQuickItem *session = nullptr;
        std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            if (item->inherits("QQuickAbstractButton") && shownTexts(item).contains("14 Mar 2025"))
                session = item;
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        find(m_w.root());
        QVERIFY(session);
        m_w.click(session);
        QTRY_VERIFY(m_w.state->selectedProject());
        QTRY_COMPARE(m_w.state->clips()->rowCount(), 2);
        QTRY_COMPARE(m_w.texts().count("No student"), 2);
        saveScreenshot(m_w.window, "import-exfat-session.png");
        for (const char *name : {"GX010021.MP4", "GX020021.MP4", "GX010022.MP4"})
            QVERIFY(sameContent(card->mountPoint() + "/DCIM/100GOPRO/" + QString(name),
                                library() + "/2025-03-14/" + QString(name)));

        if (!m_haveBus)
            QSKIP("no dbus-daemon for the stand-in of UDisks2");
        m_udisks.mountPoint = card->mountPoint();
        ExfatCard *ejected = card.get();
        m_udisks.unmount = [ejected] {
            return ejected->unmount() ? QString() : QStringLiteral("target is busy");
        };
        // Ejected once the list is there: while the scan still reads the card, the card is
        // busy and stays.
        pressTheCardButton();
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QVERIFY(m_w.clickButton("Eject"));
        QTRY_VERIFY_WITH_TIMEOUT(!card->isMounted(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.texts().join('|').contains("GoPro card: "), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_w.texts().contains("Connect a GoPro card to import footage."),
                                 30000);
        QVERIFY(m_udisks.calls.contains("Unmount"));
        // The drive is powered off once the unmount has been answered.
        QTRY_VERIFY(m_udisks.calls.contains("PowerOff"));
        QVERIFY(m_w.clickButton("Done"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QVERIFY(!m_w.button("GoPro card"));
    }

    // Two cards in two readers: the second one in is offered beside the first, which stays
    // chosen with its days; the second taken out leaves the first offered and chosen, and
    // the card button in the toolbar.
    void secondCardTakenOut()
    {
        std::unique_ptr<ExfatCard> first = insertCard("small", 64 << 20);
        QVERIFY(first);
        QVERIFY(openWindow());
        pressTheCardButton();
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));
        const QUrl firstRoot = QUrl::fromLocalFile(first->mountPoint());

        std::unique_ptr<ExfatCard> second = insertCard("other", 64 << 20, "HERO");
        QVERIFY(second);
        QQuickItem *chooser = findNamed(m_w.root(), "cardChooser");
        QVERIFY(chooser);
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), 30000);
        QCOMPARE(m_w.screen()->cardNames(), (QStringList{"GOPRO", "HERO"}));
        QCOMPARE(chooser->property("displayText").toString(), QString("GOPRO"));
        QCOMPARE(m_w.monitor()->selectedCardURL(), firstRoot);
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));
        QVERIFY(!m_w.texts().contains("Sunday, 1 June 2025"));
        saveScreenshot(m_w.window, "import-exfat-two-cards.png");

        QVERIFY(second->unmount());
        QTRY_VERIFY_WITH_TIMEOUT(!chooser->isVisible(), 30000);
        QCOMPARE(m_w.monitor()->cardURLs(), QList<QUrl>{firstRoot});
        QCOMPARE(m_w.monitor()->selectedCardURL(), firstRoot);
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));
        QVERIFY(!m_w.texts().contains("Connect a GoPro card to import footage."));
        QVERIFY(importButton());
        saveScreenshot(m_w.window, "import-exfat-second-card-out.png");

        QVERIFY(m_w.clickButton("Done"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QVERIFY(m_w.button("GoPro card"));
    }

    // The card pulled out during the copies: the system's reason in the error line, nothing of
    // the import left (no file under its final name, no temporary file, no session), the card
    // button gone, the window still working.
    void cardPulledOutMidImport()
    {
        std::unique_ptr<ExfatCard> card = insertCard("large", 640 << 20);
        QVERIFY(card);
        QVERIFY(openWindow());
        pressTheCardButton();
        QVERIFY(m_w.texts().contains("Friday, 2 May 2025"));

        bool pulled = false;
        connect(m_w.importer(), &MediaImporter::progressChanged, this, [&] {
            if (pulled || m_w.importer()->progress() <= 0)
                return;
            // Stops every read at once, then takes the card away.
            card->freeze();
            card->pull();
            pulled = true;
        });
        QVERIFY(m_w.clickButton("Import 2 May 2025"));
        QTRY_VERIFY_WITH_TIMEOUT(pulled, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.importer()->isImporting(), 60000);
        const QString error = m_w.importer()->error();
        QVERIFY2(error.contains("could not be read: ") &&
                     (error.contains(QString::fromLocal8Bit(std::strerror(ENOTCONN))) ||
                      error.contains(QString::fromLocal8Bit(std::strerror(EIO)))),
                 qPrintable(error));
        QTRY_VERIFY(m_w.texts().contains(error));
        QVERIFY(!m_w.screen()->showImportDoneAlert());
        saveScreenshot(m_w.window, "import-card-pulled.png");

        // Rolled back: the session folder holds nothing, the store no session.
        const QString session = library() + "/2025-05-02";
        QVERIFY(
            QDir(session).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(m_w.services->context()->projects().size(), 0);
        // The card is gone from the screen and, back in review, from the toolbar.
        QTRY_VERIFY_WITH_TIMEOUT(m_w.texts().contains("Connect a GoPro card to import footage."),
                                 30000);
        QVERIFY(m_w.clickButton("Done"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QVERIFY(!m_w.button("GoPro card"));
        QVERIFY(m_w.clickButton("Import"));
        QTRY_VERIFY(m_w.screen());
        m_w.close();

        // Nothing of it reached the file either.
        std::unique_ptr<ModelContainer> reopened;
        QVERIFY_TAKE(reopened, ModelContainer::open(library() + "/metadata.sqlite"));
        QCOMPARE(reopened->mainContext()->projects().size(), 0);
    }
};

QTEST_MAIN(TestImportCard)
#include "tst_importcard.moc"
