#include "FootageTree.h"
#include "ImportWindow.h"
#include "ResultChecks.h"
#include "SchemeColours.h"
#include "ScratchFiles.h"

#include "import/SourceScanner.h"
#include "import/VolumeEjector.h"
#include "media/Asset.h"
#include "media/InspectionPool.h"
#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "ui/ColourContrast.h"
#include "ui/DateFormat.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::importing;
using namespace tarnwick::window;

// Every state of the import screen in the main window, driven with the mouse and the keyboard:
// both sources, no card, a card inserted and listed, scanning, empty, importing, the three
// forms of the completion alert, Import More and Done. Screenshots of each state go to the
// build folder's screenshots/.
class TestImportScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;  // a volume holding DCIM: two days of GoPro chapters
    QString m_hero;  // another such volume: one day
    QString m_trip;  // a folder of camera-less files, one day
    QString m_empty; // a folder without footage
    ImportWindow m_w;
    QPalette m_light;
    FakeVolumeSource *m_volumes = nullptr;

    QString libraryFolder() const { return m_dir.filePath("library"); }

    qint64 bytesOf(const QStringList &files) const
    {
        qint64 total = 0;
        for (const QString &f : files)
            total += QFileInfo(f).size();
        return total;
    }

    bool openWindow(const QLocale &locale)
    {
        QLocale::setDefault(locale);
        QDir(libraryFolder()).removeRecursively();
        auto volumes = std::make_unique<FakeVolumeSource>();
        m_volumes = volumes.get();
        return m_w.open(libraryFolder(), std::move(volumes));
    }

    // Review → import with the toolbar's Import button.
    void openImport()
    {
        QTRY_VERIFY(m_w.button("Import"));
        QVERIFY(m_w.clickButton("Import"));
        QTRY_VERIFY(m_w.screen());
        QCOMPARE(m_w.state->appPhase(), AppPhase::Import);
    }

    void chooseFolder(const QString &folder, const QString &buttonText)
    {
        QVERIFY(m_w.clickButton(buttonText));
        QObject *dialog = nullptr;
        for (QObject *o : m_w.window->findChildren<QObject *>())
            if (o->inherits("QQuickFolderDialog"))
                dialog = o;
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("acceptLabel").toString(), QStringLiteral("Select"));
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(folder).path()));
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(m_w.screen()->selectedFolderURL(), QUrl::fromLocalFile(folder));
    }

    void waitForListed()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_w.screen()->scanner()->isScanning(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_w.screen()->days()->count() > 0, 30000);
    }

    QQuickItem *importButton() const
    {
        for (QQuickItem *b : findAllButtons(m_w.root()))
            if (b->isVisible() && b->property("text").toString().startsWith("Import "))
                return b;
        return nullptr;
    }
    static QList<QQuickItem *> findAllButtons(QQuickItem *item)
    {
        QList<QQuickItem *> found;
        if (item->inherits("QQuickAbstractButton"))
            found << item;
        for (QQuickItem *child : item->childItems())
            found << findAllButtons(child);
        return found;
    }

    // Runs the import with the button and waits for its alert; checks what the import shows
    // while it runs.
    QString importAndWaitForAlert(const QString &buttonText)
    {
        QSignalSpy progress(m_w.importer(), &MediaImporter::progressChanged);
        QList<double> values;
        connect(m_w.importer(), &MediaImporter::progressChanged, this,
                [&] { values << m_w.importer()->progress(); });
        bool sawImporting = false;
        auto seen = connect(m_w.importer(), &MediaImporter::isImportingChanged, this, [&] {
            if (!m_w.importer()->isImporting())
                return;
            sawImporting = true;
            // While it runs: the progress bar, Done disabled, no import button.
            QQuickItem *bar = findNamed(m_w.root(), "importProgress");
            QVERIFY(bar && bar->isVisible());
            QVERIFY(m_w.texts().contains("Importing…"));
            QQuickItem *done = findButton(m_w.root(), "Done");
            QVERIFY(done && !done->isEnabled());
            QVERIFY(!importButton());
            saveScreenshot(m_w.window, "import-importing.png");
        });
        if (!m_w.clickButton(buttonText))
            return QStringLiteral("no enabled button ") + buttonText;
        if (!QTest::qWaitFor([&] { return m_w.screen()->showImportDoneAlert(); }, 60000))
            return QStringLiteral("no alert; error: ") + m_w.importer()->error();
        disconnect(seen);
        if (!sawImporting)
            return QStringLiteral("never importing");
        // Smooth and never backwards, ending full.
        for (qsizetype i = 1; i < values.size(); ++i)
            if (values.at(i) < values.at(i - 1))
                return QStringLiteral("progress went back");
        if (values.isEmpty() || values.last() != 1.0)
            return QStringLiteral("progress did not end at 1");
        if (!QTest::qWaitFor([&] { return m_w.texts().contains("Import Complete"); }))
            return QStringLiteral("the alert is not drawn");
        return m_w.screen()->importDoneMessage();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        prepareApplication(*qGuiApp);
        m_light = QGuiApplication::palette();
        m_card = m_dir.filePath("volumes/GOPRO");
        m_hero = m_dir.filePath("volumes/HERO");
        m_trip = m_dir.filePath("folders/trip");
        m_empty = m_dir.filePath("folders/empty");
        const QString dcim = m_card + "/DCIM/100GOPRO/";
        QVERIFY_OK(makeChapters(dcim, {{"GX010001.MP4", local(2025, 3, 14, 10, 0), 2.0},
                                       {"GX020001.MP4", local(2025, 3, 14, 10, 0).addSecs(2)},
                                       {"GX010002.MP4", local(2025, 3, 14, 11, 0)},
                                       {"GX010003.MP4", local(2025, 3, 14, 12, 0)},
                                       {"GX010004.MP4", local(2025, 3, 12, 9, 0)}}));
        QVERIFY_OK(
            makeChapters(m_hero + "/DCIM/100GOPRO/", {{"GX010007.MP4", local(2025, 6, 1, 9, 0)},
                                                      {"GX010008.MP4", local(2025, 6, 3, 9, 0)}}));
        QVERIFY_OK(makeChapters(m_trip, {{"dive-a.mp4", local(2025, 4, 20, 10, 0)},
                                         {"dive-b.mp4", local(2025, 4, 20, 11, 0)}}));
        QVERIFY(writeFile(m_empty, "notes.txt", "no footage here"));
    }

    void cleanup()
    {
        m_w.close();
        QGuiApplication::setPalette(m_light);
    }

    // No card: no card button, no banner, the placeholder asking for a card, no import button.
    void cardSourceWithoutACard()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        QVERIFY(!m_w.button("GoPro card"));
        openImport();
        QTRY_VERIFY(m_w.texts().contains("No Footage Found"));
        const QStringList texts = m_w.texts();
        QVERIFY(texts.contains("Connect a GoPro card to import footage."));
        QVERIFY(!texts.join('|').contains("GoPro card: "));
        QVERIFY(!texts.contains("Scanning for footage…"));
        QVERIFY(!importButton());
        QVERIFY(!m_w.button("Copy files to library"));
        // The toolbar: the picker on the card, Done, and none of review's buttons.
        QQuickItem *picker = findNamed(m_w.root(), "sourcePicker");
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->property("currentIndex").toInt(), 0);
        QVERIFY(m_w.button("SD Card") && m_w.button("Folder") && m_w.button("Done"));
        QVERIFY(!m_w.button("Present"));
        saveScreenshot(m_w.window, "import-card-none.png");
        // Done goes back to review.
        QVERIFY(m_w.clickButton("Done"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QTRY_VERIFY(!m_w.screen());
    }

    // The toolbar keeps its height as the card button comes and goes, and from review to
    // import: nothing under it moves.
    void toolbarKeepsItsHeight()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        QQuickItem *bar = findNamed(m_w.root(), "mainToolBar");
        QVERIFY(bar);
        QTRY_VERIFY(m_w.button("Import"));
        QQuickTest::qWaitForPolish(m_w.window);
        const qreal height = bar->height();
        QVERIFY(height > 0);
        const qreal contentTop = bar->mapToScene({0, height}).y();

        struct Step {
            const char *what;
            std::function<void()> act;
            std::function<bool()> done;
        };
        const QList<Step> steps{
            {"card in", [&] { m_volumes->mount(m_card); },
             [&] { return m_w.button("GoPro card") != nullptr; }},
            {"import", [&] { QVERIFY(m_w.clickButton("Import")); },
             [&] { return m_w.button("Done") != nullptr; }},
            {"back", [&] { QVERIFY(m_w.clickButton("Done")); },
             [&] { return m_w.button("GoPro card") != nullptr; }},
            {"card out", [&] { m_volumes->unmount(m_card); },
             [&] { return !m_w.button("GoPro card") && m_w.button("Import"); }},
        };
        for (const Step &step : steps) {
            step.act();
            QTRY_VERIFY2(step.done(), step.what);
            QQuickTest::qWaitForPolish(m_w.window);
            QVERIFY2(
                bar->height() == height,
                qPrintable(
                    QString("%1: %2 instead of %3").arg(step.what).arg(bar->height()).arg(height)));
            QCOMPARE(bar->mapToScene({0, bar->height()}).y(), contentTop);
        }
    }

    // A card inserted while the screen shows the card source is scanned at once and listed
    // oldest first with the oldest selected; the arrow keys and the mouse choose the day.
    void cardInsertedIsScannedAndListed_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("dayTexts");
        QTest::addColumn<QString>("firstButton");
        QTest::addColumn<QString>("secondButton");
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                               << QStringList{"Wednesday, 12 March 2025", "Friday, 14 March 2025"}
                               << "Import 12 Mar 2025"
                               << "Import 14 Mar 2025";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << QStringList{"Mittwoch, 12. März 2025", "Freitag, 14. März 2025"}
                               << "Import 12. März 2025"
                               << "Import 14. März 2025";
    }
    void cardInsertedIsScannedAndListed()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, dayTexts);
        QFETCH(QString, firstButton);
        QFETCH(QString, secondButton);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(openWindow(locale));
        openImport();
        QTRY_VERIFY(m_w.texts().contains("Connect a GoPro card to import footage."));

        bool sawSpinner = false;
        auto scanning =
            connect(m_w.screen()->scanner(), &SourceScanner::isScanningChanged, this, [&] {
                if (!m_w.screen()->scanner()->isScanning())
                    return;
                QQuickItem *spinner = findNamed(m_w.root(), "scanning");
                sawSpinner = spinner && spinner->isVisible() &&
                             m_w.texts().contains("Scanning for footage…");
                saveScreenshot(m_w.window, "import-scanning-" + tag + ".png");
            });
        m_volumes->mount(m_card);
        waitForListed();
        disconnect(scanning);
        QVERIFY(sawSpinner);

        QStringList texts = m_w.texts();
        QVERIFY2(texts.contains("GoPro card: GOPRO"), qPrintable(texts.join(" | ")));
        const qsizetype first = texts.indexOf(dayTexts.at(0));
        const qsizetype second = texts.indexOf(dayTexts.at(1));
        QVERIFY2(first >= 0 && second > first, qPrintable(texts.join(" | ")));
        // Each day's clips (the 14th's first clip has two chapters), then its size, in decimal
        // units as the locale writes them.
        QCOMPARE(texts.at(first + 1), "1 clip");
        QCOMPARE(texts.at(second + 1), "3 clips");
        const QString dcim = m_card + "/DCIM/100GOPRO/";
        const qint64 day12 = bytesOf({dcim + "GX010004.MP4"});
        const qint64 day14 = bytesOf({dcim + "GX010001.MP4", dcim + "GX020001.MP4",
                                      dcim + "GX010002.MP4", dcim + "GX010003.MP4"});
        QCOMPARE(texts.at(first + 2),
                 locale.formattedDataSize(day12, 1, QLocale::DataSizeSIFormat));
        QCOMPARE(texts.at(second + 2),
                 locale.formattedDataSize(day14, 1, QLocale::DataSizeSIFormat));
        QVERIFY(texts.at(second + 2).contains(tag == "de_DE" ? "," : "."));
        QVERIFY(texts.at(second + 2).endsWith(" kB"));
        QVERIFY(importButton());
        QCOMPARE(importButton()->property("text").toString(), firstButton);
        QVERIFY(!m_w.button("Copy files to library"));
        saveScreenshot(m_w.window, "import-card-listed-" + tag + ".png");

        m_w.press(Qt::Key_Down);
        QTRY_COMPARE(importButton()->property("text").toString(), secondButton);
        m_w.press(Qt::Key_Down); // stays on the last day
        m_w.press(Qt::Key_Up);
        QTRY_COMPARE(importButton()->property("text").toString(), firstButton);
        QQuickItem *row = nullptr;
        for (QQuickItem *b : findAllButtons(m_w.root()))
            if (b->isVisible() && shownTexts(b).contains(dayTexts.at(1)))
                row = b;
        QVERIFY(row);
        m_w.click(row);
        QTRY_COMPARE(importButton()->property("text").toString(), secondButton);
    }

    // Every text of the day rows, the selected one's too, reads at 4.5:1 or more on what it is
    // drawn on, under a light and a dark desktop scheme.
    void dayRowsAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void dayRowsAreReadable()
    {
        QFETCH(bool, dark);
        QGuiApplication::setPalette(dark ? darkScheme() : m_light);
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        openImport();
        m_volumes->mount(m_card);
        waitForListed();

        const auto textsOf = [](QQuickItem *row) {
            QList<QQuickItem *> found;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (!item->isVisible())
                    return;
                if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
                    found << item;
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(row);
            return found;
        };
        // The oldest day selected, then the other.
        for (int selected = 0; selected < 2; ++selected) {
            if (selected > 0)
                m_w.press(Qt::Key_Down);
            QTRY_COMPARE(m_w.screen()->selectedIndex(), selected);
            QQuickTest::qWaitForPolish(m_w.window);
            int highlighted = 0;
            const QList<QQuickItem *> sizes = findAllNamed(m_w.root(), "daySize");
            QCOMPARE(sizes.size(), 2);
            for (QQuickItem *size : sizes) {
                QQuickItem *row = size->parentItem();
                while (row && !row->inherits("QQuickItemDelegate"))
                    row = row->parentItem();
                QVERIFY(row);
                if (row->property("highlighted").toBool())
                    ++highlighted;
                const QList<QQuickItem *> texts = textsOf(row);
                QCOMPARE(texts.size(), 3); // date, clips, size
                for (QQuickItem *text : texts) {
                    const Behind under = behind(text);
                    QVERIFY(under.colour.isValid());
                    const QColor seen = ui::blended(colourOf(text), under.opacity, under.colour);
                    const double ratio = ui::contrastRatio(seen, under.colour);
                    QVERIFY2(ratio >= 4.5, qPrintable(QString("%1 %2 on %3: %4")
                                                          .arg(text->property("text").toString(),
                                                               seen.name(), under.colour.name())
                                                          .arg(ratio)));
                }
            }
            QCOMPARE(highlighted, 1);
        }
        saveScreenshot(m_w.window, QString("import-days-%1.png").arg(dark ? "dark" : "light"));
    }

    // The card's days imported one after the other: the plural, the "All clips for" and the
    // singular forms; Import More keeps the list and its selection; Done returns to review,
    // where the sessions are listed. The copies are the card's bytes.
    void importsFromTheCard()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_volumes->mount(m_card);
        // The card button, with its tooltip, takes the window to the card even from Folder.
        m_w.state->setImportSource(ImportSource::Folder);
        QTRY_VERIFY(m_w.button("GoPro card"));
        QQuickTest::qWaitForPolish(m_w.window);
        QTest::mouseMove(m_w.window, centreInWindow(m_w.button("GoPro card")));
        QTRY_VERIFY(m_w.texts().contains("GoPro card connected — click to import"));
        saveScreenshot(m_w.window, "review-card-button.png");
        QVERIFY(m_w.clickButton("GoPro card"));
        QTRY_VERIFY(m_w.screen());
        QCOMPARE(m_w.state->importSource(), ImportSource::Card);
        QTRY_COMPARE(findNamed(m_w.root(), "sourcePicker")->property("currentIndex").toInt(), 0);
        waitForListed();
        // The copy switch turned off for a folder does not hold for the card.
        QVERIFY(m_w.clickButton("Folder"));
        chooseFolder(m_trip, "Select Folder…");
        waitForListed();
        m_w.click(m_w.button("Copy files to library"));
        QTRY_VERIFY(!m_w.screen()->copyFiles());
        QVERIFY(m_w.clickButton("SD Card"));
        waitForListed();
        QVERIFY(!m_w.button("Copy files to library"));

        m_w.press(Qt::Key_Down);
        QTRY_COMPARE(importButton()->property("text").toString(), QString("Import 14 Mar 2025"));
        QCOMPARE(importAndWaitForAlert("Import 14 Mar 2025"),
                 QString("Imported 3 clips for 14 Mar 2025."));
        QVERIFY(findNamed(m_w.root(), "alertDone") && m_w.button("Import More"));
        saveScreenshot(m_w.window, "import-done-plural.png");

        QVERIFY(m_w.clickButton("Import More"));
        QTRY_VERIFY(!m_w.texts().contains("Import Complete"));
        QCOMPARE(m_w.screen()->days()->count(), 2);
        QCOMPARE(importButton()->property("text").toString(), QString("Import 14 Mar 2025"));

        QCOMPARE(importAndWaitForAlert("Import 14 Mar 2025"),
                 QString("All clips for 14 Mar 2025 are already in your library."));
        saveScreenshot(m_w.window, "import-done-all-there.png");
        m_w.press(Qt::Key_Escape); // Import More
        QTRY_VERIFY(!m_w.texts().contains("Import Complete"));

        m_w.press(Qt::Key_Up);
        QTRY_COMPARE(importButton()->property("text").toString(), QString("Import 12 Mar 2025"));
        QCOMPARE(importAndWaitForAlert("Import 12 Mar 2025"),
                 QString("Imported 1 clip for 12 Mar 2025."));
        saveScreenshot(m_w.window, "import-done-singular.png");
        m_w.click(findNamed(m_w.root(), "alertDone"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QTRY_VERIFY(m_w.texts().contains("14 Mar 2025") && m_w.texts().contains("12 Mar 2025"));
        // Back on the session just imported, its clip listed, not on an empty choice.
        QTRY_VERIFY(m_w.state->selectedProject());
        QCOMPARE(m_w.state->selectedProject()->date().toLocalTime().date(), QDate(2025, 3, 12));
        QTRY_VERIFY(!m_w.texts().contains("No Dive Session Selected"));
        QTRY_COMPARE(m_w.state->clips()->rowCount(), 1);

        // Copied whatever the folder switch said, byte for byte.
        const QString dcim = m_card + "/DCIM/100GOPRO/";
        for (const char *name : {"GX010001.MP4", "GX020001.MP4", "GX010002.MP4", "GX010003.MP4"})
            QVERIFY(sameContent(dcim + name, libraryFolder() + "/2025-03-14/" + QString(name)));
        QVERIFY(sameContent(dcim + "GX010004.MP4", libraryFolder() + "/2025-03-12/GX010004.MP4"));
        QCOMPARE(m_w.services->context()->projects().size(), 2);
    }

    // Ejecting where nothing can unmount leaves the card and its list; the card's going clears
    // the list, the banner and the card button.
    void ejectAndCardGone()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_volumes->mount(m_card);
        openImport();
        waitForListed();
        auto *ejector = m_w.screen()->findChild<VolumeEjector *>();
        QVERIFY(ejector);
        QSignalSpy ejected(ejector, &VolumeEjector::ejectFinished);
        QVERIFY(m_w.clickButton("Eject"));
        if (ejected.isEmpty())
            QVERIFY(ejected.wait(30000));
        QCOMPARE(ejected.first().at(1).toBool(), false);
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QCOMPARE(m_w.screen()->days()->count(), 2);

        m_volumes->unmount(m_card);
        QTRY_VERIFY(m_w.texts().contains("Connect a GoPro card to import footage."));
        QCOMPARE(m_w.screen()->days()->count(), 0);
        QVERIFY(!m_w.texts().join('|').contains("GoPro card: "));
        QVERIFY(!importButton());
        m_w.clickButton("Done");
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        QVERIFY(!m_w.button("GoPro card"));
    }

    // Two cards: the second one in is listed beside the first without taking the screen over;
    // the banner's chooser switches between them with the mouse; the chosen card taken out
    // gives the screen back to the other, the other taken out changes nothing; the card
    // button stays while either is in.
    void twoCards()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_volumes->mount(m_card);
        openImport();
        waitForListed();
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QQuickItem *chooser = findNamed(m_w.root(), "cardChooser");
        QVERIFY(chooser && !chooser->isVisible());

        QSignalSpy rescans(m_w.screen()->scanner(), &SourceScanner::isScanningChanged);
        m_volumes->mount(m_hero);
        QTRY_VERIFY(chooser->isVisible());
        QCOMPARE(m_w.screen()->cardNames(), (QStringList{"GOPRO", "HERO"}));
        QCOMPARE(chooser->property("displayText").toString(), QString("GOPRO"));
        QVERIFY(m_w.texts().contains("GoPro card:"));
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));
        QCOMPARE(m_w.screen()->days()->count(), 2);
        QCOMPARE(rescans.count(), 0);
        QCOMPARE(m_w.screen()->currentScanURL(),
                 SourceScanner::cardScanRoot(QUrl::fromLocalFile(m_card)));
        saveScreenshot(m_w.window, "import-two-cards.png");

        m_w.click(chooser);
        QTRY_VERIFY(m_w.button("HERO"));
        saveScreenshot(m_w.window, "import-card-chooser.png");
        QVERIFY(m_w.clickButton("HERO"));
        QTRY_COMPARE(chooser->property("displayText").toString(), QString("HERO"));
        QTRY_VERIFY_WITH_TIMEOUT(m_w.texts().contains("Sunday, 1 June 2025"), 30000);
        QCOMPARE(m_w.screen()->days()->count(), 2);
        // The keys go to the days again, not to the chooser.
        m_w.press(Qt::Key_Down);
        QTRY_VERIFY(m_w.button("Import 3 Jun 2025"));
        QCOMPARE(m_w.monitor()->selectedCardURL(), QUrl::fromLocalFile(m_hero));
        QVERIFY(!m_w.texts().contains("Friday, 14 March 2025"));

        // The chosen one out: back to the first, its days listed again.
        m_volumes->unmount(m_hero);
        QTRY_VERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QVERIFY(!chooser->isVisible());
        waitForListed();
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));

        // The other one in and out: nothing moves.
        m_volumes->mount(m_hero);
        QTRY_VERIFY(chooser->isVisible());
        rescans.clear();
        m_volumes->unmount(m_hero);
        QTRY_VERIFY(!chooser->isVisible());
        QVERIFY(m_w.texts().contains("GoPro card: GOPRO"));
        QVERIFY(m_w.texts().contains("Friday, 14 March 2025"));
        QVERIFY(!m_w.texts().contains("Connect a GoPro card to import footage."));
        QCOMPARE(rescans.count(), 0);

        m_volumes->mount(m_hero);
        QTRY_VERIFY(chooser->isVisible());
        QVERIFY(m_w.clickButton("Done"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        m_volumes->unmount(m_card);
        QTRY_COMPARE(m_w.monitor()->cardURLs().size(), 1);
        QVERIFY(m_w.button("GoPro card"));
        // Opened again: on the card that is left.
        QVERIFY(m_w.clickButton("GoPro card"));
        QTRY_VERIFY(m_w.screen());
        waitForListed();
        QVERIFY(m_w.texts().contains("GoPro card: HERO"));
        QVERIFY(m_w.clickButton("Done"));
        QTRY_COMPARE(m_w.state->appPhase(), AppPhase::Review);
        m_volumes->unmount(m_hero);
        QTRY_VERIFY(!m_w.button("GoPro card"));
    }

    // The folder source: switching clears the list; the folder chooser; the copy switch;
    // referencing leaves the files where they are; a folder without footage.
    void folderSource()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        m_volumes->mount(m_card);
        openImport();
        waitForListed();
        QVERIFY(m_w.clickButton("Folder"));
        QTRY_COMPARE(m_w.state->importSource(), ImportSource::Folder);
        QCOMPARE(findNamed(m_w.root(), "sourcePicker")->property("currentIndex").toInt(), 1);
        QCOMPARE(m_w.screen()->days()->count(), 0);
        QTRY_VERIFY(m_w.texts().contains("Select a folder containing video files."));
        QVERIFY(m_w.button("Select Folder…"));
        saveScreenshot(m_w.window, "import-folder-none.png");

        chooseFolder(m_trip, "Select Folder…");
        waitForListed();
        QStringList texts = m_w.texts();
        QVERIFY2(texts.contains("trip") && texts.contains("Sunday, 20 April 2025"),
                 qPrintable(texts.join(" | ")));
        QVERIFY(m_w.button("Change…"));
        QQuickItem *copy = m_w.button("Copy files to library");
        QVERIFY(copy && copy->property("checked").toBool());
        saveScreenshot(m_w.window, "import-folder-listed.png");
        m_w.click(copy);
        QTRY_VERIFY(!copy->property("checked").toBool());
        QVERIFY(!m_w.screen()->copyFiles());

        QCOMPARE(importAndWaitForAlert("Import 20 Apr 2025"),
                 QString("Imported 2 clips for 20 Apr 2025."));
        m_w.press(Qt::Key_Escape);
        QTRY_VERIFY(!m_w.texts().contains("Import Complete"));
        const QList<Project *> projects = m_w.services->context()->projects();
        QCOMPARE(projects.size(), 1);
        for (Clip *clip : projects.first()->clips())
            for (Segment *segment : clip->segments()) {
                QVERIFY(!segment->isCopied());
                QVERIFY(segment->filePath().startsWith(m_trip));
            }
        QVERIFY(!QFileInfo::exists(libraryFolder() + "/2025-04-20/dive-a.mp4"));

        chooseFolder(m_empty, "Change…");
        QTRY_VERIFY(m_w.texts().contains("No recognisable footage in this folder."));
        QVERIFY(m_w.texts().contains("No Footage Found"));
        QVERIFY(m_w.texts().contains("empty"));
        QVERIFY(!importButton());
        saveScreenshot(m_w.window, "import-folder-empty.png");
    }

    // A camera with an unset clock among today's footage: its recordings are a row of their
    // own, never selected by the scan, and go under the day chosen for them.
    void unsetCameraClockDay()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime copied = now.addDays(-3);
        const QString folder = m_dir.filePath("folders/clock");
        QVERIFY_OK(makeChapters(
            folder, {{"GX010011.MP4", QDateTime(now.date(), QTime(0, 1), Qt::LocalTime)},
                     {"GX010012.MP4", local(2016, 1, 1, 0, 0)}}));
        QFile unset(folder + "/GX010012.MP4");
        QVERIFY(unset.open(QIODevice::ReadWrite));
        QVERIFY(unset.setFileTime(copied, QFileDevice::FileModificationTime));
        unset.close();

        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        openImport();
        m_w.screen()->setClock([now] { return now; });
        QVERIFY(m_w.clickButton("Folder"));
        QTRY_COMPARE(m_w.state->importSource(), ImportSource::Folder);
        chooseFolder(folder, "Select Folder…");
        waitForListed();
        QCOMPARE(m_w.screen()->days()->count(), 2);
        const QStringList texts = m_w.texts();
        QVERIFY2(texts.contains("Camera clock not set"), qPrintable(texts.join(" | ")));
        QVERIFY2(
            texts.contains("1 file · " + QLocale().formattedDataSize(QFileInfo(unset).size(), 1,
                                                                     QLocale::DataSizeSIFormat)),
            qPrintable(texts.join(" | ")));
        QVERIFY(!texts.join('|').contains("2016"));
        QCOMPARE(m_w.screen()->selectedIndex(), 0);
        QVERIFY(!m_w.screen()->unsetClockSelected());
        const QString todayButton = "Import " + ui::abbreviatedDate(now.date());
        QVERIFY(importButton() && importButton()->property("text").toString() == todayButton);

        QQuickItem *unsetRow = findNamed(m_w.root(), "unsetClockRow");
        QVERIFY(unsetRow && unsetRow->isVisible());
        m_w.click(unsetRow);
        QTRY_VERIFY(m_w.screen()->unsetClockSelected());
        QCOMPARE(m_w.screen()->selectedIndex(), 1);
        QQuickItem *modified = findNamed(m_w.root(), "fileUnderModified");
        QTRY_VERIFY(modified && modified->isVisible());
        QVERIFY(modified->property("checked").toBool());
        const QString copiedButton = "Import " + ui::abbreviatedDate(copied.date());
        QTRY_COMPARE(importButton()->property("text").toString(), copiedButton);
        saveScreenshot(m_w.window, "import-clock-not-set.png");

        // Today, then back to the modification date: the button follows the choice.
        m_w.click(findNamed(m_w.root(), "fileUnderToday"));
        QTRY_VERIFY(m_w.screen()->filesUnsetClockUnderToday());
        QTRY_COMPARE(importButton()->property("text").toString(), todayButton);
        m_w.click(modified);
        QTRY_VERIFY(!m_w.screen()->filesUnsetClockUnderToday());
        QCOMPARE(importAndWaitForAlert(copiedButton),
                 "Imported 1 clip for " + ui::abbreviatedDate(copied.date()) + ".");

        const QList<Project *> projects = m_w.services->context()->projects();
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first()->date().toLocalTime().date(), copied.date());
        QCOMPARE(projects.first()->clips().size(), 1);
    }

    // A failed import: the error line in red under the button, which is back; no alert.
    void failedImportShowsTheError()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        const QString source = m_dir.filePath("folders/vanishing");
        QVERIFY(QDir().mkpath(source));
        for (const char *name : {"dive-a.mp4", "dive-b.mp4"})
            QVERIFY(QFile::copy(m_trip + "/" + name, source + "/" + QString(name)));
        openImport();
        QVERIFY(m_w.clickButton("Folder"));
        chooseFolder(source, "Select Folder…");
        waitForListed();
        // The library's session folder cannot be made: a file stands where it would go.
        QVERIFY(writeFile(libraryFolder(), "2025-04-20", "in the way"));
        QVERIFY(m_w.clickButton("Import 20 Apr 2025"));
        QTRY_VERIFY(!m_w.importer()->error().isEmpty());
        QTRY_VERIFY(!m_w.importer()->isImporting());
        const QString error = m_w.importer()->error();
        QVERIFY2(error.contains("Not a directory"), qPrintable(error));
        QTRY_VERIFY(m_w.texts().contains(error));
        QVERIFY(!m_w.screen()->showImportDoneAlert());
        QVERIFY(importButton() && importButton()->isEnabled());
        QVERIFY(m_w.button("Done")->isEnabled());
        saveScreenshot(m_w.window, "import-failed.png");
        QCOMPARE(m_w.services->context()->projects().size(), 0);

        // The importer is the window's: its error is still there after a trip to review,
        // while the screen itself starts afresh.
        QVERIFY(m_w.clickButton("Done"));
        QTRY_VERIFY(!m_w.screen());
        QVERIFY(m_w.clickButton("Import"));
        QTRY_VERIFY(m_w.screen());
        QTRY_VERIFY(m_w.texts().contains(error));
        QVERIFY(m_w.screen()->selectedFolderURL().isEmpty());
    }

    // Choosing another folder while one is scanned: the first stops reading its files (all
    // but those it began with, at most one turn's worth), and only the second's days are
    // listed.
    void aSupersededScanStopsReading()
    {
        const QString many = m_dir.filePath("folders/many");
        // More files than one turn starts: copies of one chapter under a hundred names.
        QDir().mkpath(many);
        for (int i = 0; i < 100; ++i) {
            const QString name =
                QStringLiteral("/GX01%1.MP4").arg(100 + i, 4, 10, QLatin1Char('0'));
            QVERIFY(QFileInfo::exists(many + name) ||
                    QFile::copy(m_card + "/DCIM/100GOPRO/GX010002.MP4", many + name));
        }
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        openImport();
        QVERIFY(m_w.clickButton("Folder"));
        QTRY_VERIFY(m_w.button("Select Folder…"));
        const quint64 before = media::Asset::statistics().headerReads;
        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(many));
        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(m_trip));
        waitForListed();
        QCOMPARE(m_w.screen()->days()->count(), 1);
        QVERIFY(m_w.texts().contains("Sunday, 20 April 2025"));
        // Let what the first scan began finish before counting.
        QTRY_VERIFY(media::inspectionPool()->activeThreadCount() == 0);
        const quint64 reads = media::Asset::statistics().headerReads - before;
        QVERIFY2(reads >= 2 && reads <= 2 + 64, qPrintable(QString::number(reads)));
    }

    // Leaving while a scan runs takes the screen and its scan away; the next screen starts
    // with no folder, the copy switch on and an empty list, and scans again.
    void leavingDuringAScan()
    {
        QVERIFY(openWindow(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        openImport();
        QVERIFY(m_w.clickButton("Folder"));
        QTRY_VERIFY(m_w.button("Select Folder…"));
        m_w.screen()->setCopyFiles(false);
        // The scan's grouping runs on a worker, which a loaded machine may let finish before
        // the scan awaits it: that the scan began is what is certain.
        QSignalSpy scanning(m_w.screen()->scanner(), &SourceScanner::isScanningChanged);
        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(m_trip));
        QVERIFY(!scanning.isEmpty());
        QVERIFY(m_w.clickButton("Done"));
        QTRY_VERIFY(!m_w.screen());
        QVERIFY(m_w.clickButton("Import"));
        QTRY_VERIFY(m_w.screen());
        QCOMPARE(m_w.state->importSource(), ImportSource::Folder);
        QVERIFY(m_w.screen()->selectedFolderURL().isEmpty());
        QVERIFY(m_w.screen()->copyFiles());
        QCOMPARE(m_w.screen()->days()->count(), 0);
        QTRY_VERIFY(m_w.texts().contains("Select a folder containing video files."));
        m_w.screen()->setSelectedFolderURL(QUrl::fromLocalFile(m_trip));
        waitForListed();
        QVERIFY(m_w.texts().contains("Sunday, 20 April 2025"));
    }
};

QTEST_MAIN(TestImportScreen)
#include "tst_importscreen.moc"
