#include "WindowFixture.h"
#include "model/Clip.h"

#include <QGuiApplication>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

// The sidebar in the main window: the two lists, their placeholders, the row menu, the
// confirmation before a deletion and the keys, all with real clicks and key presses.
class TestSessionList : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fixture;
    Project *m_newest = nullptr;   // 14 Mar: one ready, included clip
    Project *m_middle = nullptr;   // 12 Mar: ready but excluded
    Project *m_archived = nullptr; // 10 Mar
    Clip *m_newestClip = nullptr;

    WindowFixture &f() { return *m_fixture; }

    // Reads the texts from the list's grandparent, so the heading and the Show Archived box come
    // along with the rows. With no list in the scene the result is empty, which a waiting check
    // simply tries again.
    QStringList sidebarTexts() const
    {
        QQuickItem *list = findNamed(m_fixture->scene(), QStringLiteral("sessionList"));
        if (!list)
            return {};
        // A control and its label both carry the text: once is enough.
        QStringList texts = shownTexts(list->parentItem()->parentItem());
        // Drops only neighbouring repeats. Two sessions that are both In Review keep both words,
        // since a date stands between them, and placeholders() counts on that.
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        return texts;
    }

    void rightClickRow(const QString &date, const QString &action)
    {
        QQuickItem *row = itemWithText(f().scene(), date);
        QVERIFY2(row, qPrintable(date));
        clickItem(f().window(), row, Qt::RightButton);
        QQuickItem *item = nullptr;
        // The menu may open some time after the click, so the search is repeated; the assignment
        // inside the check keeps the entry it found for the next click.
        QTRY_VERIFY((item = itemWithText(f().scene(), action)));
        clickItem(f().window(), item);
        // While the menu is still closing, the caller's next search or click could meet it instead
        // of the sidebar.
        QTRY_VERIFY(!itemWithText(f().scene(), action));
    }

    void setShowArchived(bool on)
    {
        auto *box = findButton(f().scene(), QStringLiteral("Show Archived"));
        QVERIFY(box);
        // A click only toggles, so the box is left alone when it already has the wanted value.
        if (box->property("checked").toBool() != on)
            clickItem(f().window(), box);
        QTRY_COMPARE(box->property("checked").toBool(), on);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Time zone and, below, language are fixed because the tests find rows by texts such as
        // "14 Mar 2025", which must not vary with the machine.
        qputenv("TZ", "Europe/Berlin");
        WindowFixture::cacheHome();
        prepareApplication(*qGuiApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        QVERIFY(f().openStore());
        m_newest = f().addSession(QDate(2025, 3, 14));
        m_newestClip = f().addClip(m_newest, "Mask clearing", "Ana", 0);
        m_middle = f().addSession(QDate(2025, 3, 12));
        // This clip has a title and a student name like the one of 14 Mar, so being excluded is
        // the one thing that keeps its session In Review.
        f().addClip(m_middle, "Ascent", "Ben", 0)->setWatchState(false);
        m_archived = f().addSession(QDate(2025, 3, 10), true);
        QVERIFY(f().show());
    }

    void cleanup() { m_fixture.reset(); }

    void listsActiveOrArchivedSessions()
    {
        // Comparing the whole list also pins the order, newest session first, and that 10 Mar
        // stays out while the box is unticked.
        QTRY_COMPARE(sidebarTexts(), QStringList({"Dive Sessions", "14 Mar 2025", "Ready",
                                                  "12 Mar 2025", "In Review", "Show Archived"}));
        setShowArchived(true);
        QTRY_COMPARE(sidebarTexts(), QStringList({"Archived Sessions", "10 Mar 2025", "In Review",
                                                  "Show Archived"}));
        saveScreenshot(f().window(), "session-list-archived.png");
    }

    // Archiving from a row's menu, unarchiving from the other list; the selection goes only
    // when the session archived was the selected one.
    void archiveAndUnarchive_data()
    {
        // Each row selects 14 Mar, because the test compares the selection with m_newest; only the
        // session to archive differs.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("selectionKept");
        QTest::newRow("the selected one") << "14 Mar 2025"
                                          << "14 Mar 2025" << false;
        QTest::newRow("another one") << "14 Mar 2025"
                                     << "12 Mar 2025" << true;
    }
    void archiveAndUnarchive()
    {
        QFETCH(QString, selected);
        QFETCH(QString, archive);
        QFETCH(bool, selectionKept);

        clickItem(f().window(), itemWithText(f().scene(), selected));
        QTRY_COMPARE(f().state()->selectedProject(), m_newest);
        f().state()->setSelectedClip(m_newestClip);

        rightClickRow(archive, "Archive");
        QTRY_VERIFY(!sidebarTexts().contains(archive));
        // The selection must be settled by the time the row has gone, so it is compared without
        // waiting.
        QCOMPARE(f().state()->selectedProject(), selectionKept ? m_newest : nullptr);
        QCOMPARE(f().state()->selectedClip(), selectionKept ? m_newestClip : nullptr);

        setShowArchived(true);
        QTRY_VERIFY(sidebarTexts().contains(archive));
        rightClickRow(archive, "Unarchive");
        QTRY_VERIFY(!sidebarTexts().contains(archive));
        setShowArchived(false);
        QTRY_VERIFY(sidebarTexts().contains(archive));
        // Left to the automatic saving.
        QTRY_VERIFY(!f().context()->hasChanges());
    }

    // The session menu's colour default: unticked, its clips on Auto are shown as recorded;
    // ticked again, corrected. Only the session it was chosen for changes.
    void sessionColourDefaultFromTheMenu()
    {
        const colour::Parameters water{.redCompensation = 0.2f,
                                       .low = {0.05f, 0.15f, 0.2f},
                                       .high = {0.4f, 0.9f, 0.95f},
                                       .underwater = true};
        m_newestClip->setAnalysedColour(water);
        QVERIFY(m_newestClip->colourCorrection().isActive());
        const QString item = QStringLiteral("Correct colour for this session's clips");
        rightClickRow("14 Mar 2025", item);
        QTRY_VERIFY(!m_newest->correctsColour());
        QVERIFY(!m_newestClip->colourCorrection().isActive());
        QVERIFY(m_middle->correctsColour());
        // The one menu of every row shows each session's own setting.
        const auto ticked = [&](const QString &date) {
            clickItem(f().window(), itemWithText(f().scene(), date), Qt::RightButton);
            QQuickItem *entry = nullptr;
            if (!QTest::qWaitFor([&] { return (entry = itemWithText(f().scene(), item)); }))
                return -1;
            const int checked = entry->property("checked").toBool() ? 1 : 0;
            QTest::keyClick(f().window(), Qt::Key_Escape);
            return QTest::qWaitFor([&] { return !itemWithText(f().scene(), item); }) ? checked : -1;
        };
        QCOMPARE(ticked("12 Mar 2025"), 1);
        QCOMPARE(ticked("14 Mar 2025"), 0);
        rightClickRow("14 Mar 2025", item);
        QTRY_VERIFY(m_newest->correctsColour());
        QVERIFY(m_newestClip->colourCorrection().isActive());
    }

    void placeholders()
    {
        // Only archived sessions: the normal list is empty until the box is ticked.
        f().state()->setProjectArchived(m_newest, true);
        f().state()->setProjectArchived(m_middle, true);
        QTRY_VERIFY(sidebarTexts().contains("No Projects"));
        QVERIFY(sidebarTexts().contains("Connect a GoPro or SD card to import footage."));
        saveScreenshot(f().window(), "session-list-empty.png");
        // The rows are then counted by their status words, one for each session: Ready for 14 Mar,
        // In Review for 12 and 10 Mar, 1 + 2 = 3.
        setShowArchived(true);
        // The rows are made at the next layout, after the placeholder has gone.
        QTRY_COMPARE(sidebarTexts().count("In Review") + sidebarTexts().count("Ready"), 3);
        QVERIFY(!sidebarTexts().contains("No Projects"));

        // The archived list stays on show while it is emptied, so its own placeholder must come
        // up.
        for (Project *p : {m_newest, m_middle, m_archived})
            f().state()->setProjectArchived(p, false);
        QTRY_VERIFY(sidebarTexts().contains("No Archived Sessions"));
        QCOMPARE(sidebarTexts(),
                 QStringList({"Archived Sessions", "No Archived Sessions", "Show Archived"}));
    }

    // The Delete key and the menu both ask first; Cancel leaves everything, Delete removes
    // the files in the library and the session, and leaves the referenced footage alone.
    void deleteAsksFirst()
    {
        QDir().mkpath(f().root() + "/2025-03-14");
        // Both files are left empty, as only their presence on disk is checked: this one lies in
        // the session's folder in the library, the card's file outside it.
        QFile copied(f().root() + "/2025-03-14/GX010042.MP4");
        QVERIFY(copied.open(QIODevice::WriteOnly));
        copied.close();
        QDir().mkpath(f().outside());
        QFile card(f().outside("GX010099.MP4"));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.close();
        f().addClip(m_newest, "", "", 1, {"2025-03-14/GX010042.MP4"}, true);
        f().addClip(m_newest, "", "", 2, {card.fileName()}, false);

        clickItem(f().window(), itemWithText(f().scene(), "14 Mar 2025"));
        QTRY_COMPARE(f().state()->selectedProject(), m_newest);
        QTest::keyClick(f().window(), Qt::Key_Delete);
        const QString message = "This will permanently delete all files for the 14 Mar 2025 "
                                "session. This cannot be undone.";
        QTRY_VERIFY(itemWithText(f().scene(), message));
        QVERIFY(itemWithText(f().scene(), "Delete Session?"));
        saveScreenshot(f().window(), "session-delete-confirmation.png");
        clickItem(f().window(), findButton(f().scene(), "Cancel"));
        QTRY_VERIFY(!itemWithText(f().scene(), message));
        QCOMPARE(f().context()->projects().size(), 3);
        QVERIFY(copied.exists());

        rightClickRow("14 Mar 2025", "Delete...");
        QTRY_VERIFY(itemWithText(f().scene(), message));
        clickItem(f().window(), findButton(f().scene(), "Delete"));
        QTRY_VERIFY(!sidebarTexts().contains("14 Mar 2025"));
        QVERIFY(!itemWithText(f().scene(), message));
        QCOMPARE(f().state()->selectedProject(), nullptr);
        QCOMPARE(f().state()->selectedClip(), nullptr);
        QCOMPARE(f().context()->projects().size(), 2);
        // The session's folder goes as well as the file in it, while the card's file and the store
        // stay.
        QVERIFY(!QFileInfo::exists(f().root() + "/2025-03-14"));
        QVERIFY(card.exists());
        QVERIFY(QFileInfo::exists(f().storePath()));
    }

    // The lists move with the arrow keys; choosing another session lets go of the clip.
    void arrowKeysMoveTheSelection()
    {
        clickItem(f().window(), itemWithText(f().scene(), "14 Mar 2025"));
        QTRY_COMPARE(f().state()->selectedProject(), m_newest);
        QQuickItem *clipRow = nullptr;
        QTRY_VERIFY((clipRow = itemWithText(f().scene(), "Mask clearing")));
        clickItem(f().window(), clipRow);
        QTRY_COMPARE(f().state()->selectedClip(), m_newestClip);
        // The clip list has the keys now; back to the sidebar with a click.
        clickItem(f().window(), itemWithText(f().scene(), "14 Mar 2025"));
        QTest::keyClick(f().window(), Qt::Key_Down);
        QTRY_COMPARE(f().state()->selectedProject(), m_middle);
        QCOMPARE(f().state()->selectedClip(), nullptr);
        // 10 Mar is archived and not listed here, so 12 Mar is the end of the list.
        QTest::keyClick(f().window(), Qt::Key_Down); // the last row stays
        QCOMPARE(f().state()->selectedProject(), m_middle);
        QTest::keyClick(f().window(), Qt::Key_Up);
        QTRY_COMPARE(f().state()->selectedProject(), m_newest);
    }

    // While Present is disabled its tooltip says what is missing.
    void presentTellsWhyItIsDisabled()
    {
        // The clip of 12 Mar has its title and name, so of the conditions in the tooltip only
        // being shown is not met.
        clickItem(f().window(), itemWithText(f().scene(), "12 Mar 2025"));
        QTRY_COMPARE(f().state()->selectedProject(), m_middle);
        QQuickItem *present = findButton(f().scene(), "Present");
        QVERIFY(present);
        QTRY_VERIFY(!present->isEnabled());
        const QString why = "No clip is ready yet: a clip needs a title and a student name, "
                            "and must be shown";
        // Two moves a pixel apart: wherever the pointer was before, the second one changes its
        // position, so the button sees a movement over it.
        QTest::mouseMove(f().window(), centreInWindow(present) + QPoint(1, 0));
        QTest::mouseMove(f().window(), centreInWindow(present));
        QTRY_VERIFY(itemWithText(f().scene(), why));
        saveScreenshot(f().window(), "present-disabled-tooltip.png");

        // The button found earlier is used again, so it must stay the same item when the session
        // changes.
        clickItem(f().window(), itemWithText(f().scene(), "14 Mar 2025"));
        QTRY_VERIFY(present->isEnabled());
        QTest::mouseMove(f().window(), centreInWindow(present) + QPoint(1, 0));
        QTest::mouseMove(f().window(), centreInWindow(present));
        QTRY_VERIFY(itemWithText(f().scene(), "Start presentation"));
    }
};

// Makes the application object that initTestCase() reaches through qGuiApp.
QTEST_MAIN(TestSessionList)
#include "tst_sessionlist.moc"
