/*
 * Drives the real shell window inside the test process with simulated clicks and keys, and checks
 * that the menus list the right entries and that each tested entry has its effect. initTestCase
 * builds the model container, the services on it, the QML engine, the menu commands and the
 * window, in that order, and most tests share them. Effects are seen through signal spies, a
 * counter for update checks and URL handlers that record addresses instead of opening them. Tests
 * for other configurations build their own commands, and where menus are drawn also their own
 * engine and window. A test closes the windows it opened, so that the main window can become
 * active again.
 */
#include "QuickItems.h"
#include "ResultChecks.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "help/HelpWindows.h"
#include "model/ModelContainer.h"
#include "shell/AboutPanel.h"
#include "shell/MenuCommands.h"
#include "shell/ShellWindow.h"
#include "shell/SupportMail.h"
#include "shell/WindowFrameMemory.h"
#include "window/AppPhase.h"
#include "window/ContentViewState.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::services;
using namespace tarnwick::shell;
using namespace tarnwick::window;

namespace {

using Screen = help::HelpWindows::Screen;

// Names under the invalid top-level domain are reserved and do not resolve, so these addresses
// lead to nobody's mailbox or server.
const QString kSupport = QStringLiteral("dive.support@tarnwick.invalid");
const QString kSamples =
    QStringLiteral("https://downloads.tarnwick.invalid/Tarnwick-Samples.tar.gz");

// Takes the addresses the application asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Shared by the tests through m_opened, so a test that counts addresses clears the list first.
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this slot by the name given as text in initTestCase. A new name or
    // another parameter type would still compile but no longer receive anything.
    void open(const QUrl &url) { urls << url; }
};

// Whether the whole entry lies inside the popup that draws it: a popup that has not yet
// grown to its entries would let a click on the last one fall beside it.
bool liesInItsPopup(QQuickItem *entry)
{
    QQuickItem *popup = entry->parentItem();
    // Climbs the visual parents to the item that draws the popup. An entry outside any popup runs
    // out of parents and counts as not lying in one.
    while (popup && !QByteArray(popup->metaObject()->className()).startsWith("QQuickPopupItem"))
        popup = popup->parentItem();
    if (!popup)
        return false;
    const QRectF shape = entry->mapRectToItem(popup, QRectF(0, 0, entry->width(), entry->height()));
    // The entry's rectangle is in the popup's coordinates by now. In a popup 100 high, an entry at
    // y 80 that is 30 high reaches 110 and is refused; once the popup has grown to 110 it is
    // accepted, since edges may touch.
    return QRectF(0, 0, popup->width(), popup->height()).contains(shape);
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // The click goes to a point and not to the item, so the item must already be in its final
    // place and nothing may cover its centre.
    QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(item));
}

void collectVisible(QQuickItem *item, const char *type, QList<QQuickItem *> &found)
{
    // An item's visibility includes that of its parents, so nothing below a hidden item can be
    // drawn and the whole branch is skipped.
    if (!item->isVisible())
        return;
    // inherits also accepts classes derived from the named one, which covers types that QML
    // derives from the C++ class. Items without an area are left out because nothing of them is
    // drawn.
    if (item->inherits(type) && item->width() > 0 && item->height() > 0)
        found << item;
    for (QQuickItem *child : item->childItems())
        collectVisible(child, type, found);
}

// What is drawn of a kind, top to bottom and left to right.
QList<QQuickItem *> visibleOfType(QQuickWindow *window, const char *type)
{
    QList<QQuickItem *> found;
    collectVisible(window->contentItem(), type, found);
    // Scene coordinates make items with different parents comparable. Items at exactly the same
    // height are ordered by x, which puts the titles of a menu bar in reading order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// The open menu as drawn: its entries' texts, "-" for a separator.
QStringList openMenu(QQuickWindow *window)
{
    // Entries and separators are different classes, so they are gathered separately and then
    // merged by height. Menu bar titles are neither, so a window with no open menu gives an empty
    // list, which callers use to tell that a menu has closed.
    QList<QQuickItem *> items = visibleOfType(window, "QQuickMenuItem");
    items += visibleOfType(window, "QQuickMenuSeparator");
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList drawn;
    for (QQuickItem *item : items)
        drawn << (item->inherits("QQuickMenuSeparator") ? QStringLiteral("-")
                                                        : item->property("text").toString());
    return drawn;
}

} // namespace

// The menu bar of the main window, used as a person uses it: menus opened and entries chosen
// with the mouse, shortcuts pressed on the keyboard.
class TestMenus : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // These four build on one another from top to bottom: the services use the container's
    // context, and the commands are given the engine. cleanupTestCase releases them in the
    // opposite order.
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MenuCommands> m_commands;
    WindowFrameMemory m_frame;
    QQuickWindow *m_window = nullptr;
    OpenedUrls m_opened;
    // Raised by the update check that initTestCase puts in the configuration, so a test can tell
    // that its click reached it.
    int m_updateChecks = 0;

    // Opens the menu and clicks the entry; the entry's item, or null when it was not there.
    QQuickItem *choose(const QString &menu, const QString &entry)
    {
        // A help window or the about panel left in front by an earlier step would otherwise keep
        // the main window inactive.
        focusMainWindow();
        QQuickItem *title = visibleButton(m_window->contentItem(), menu);
        if (!title)
            return nullptr;
        click(m_window, title);
        QQuickItem *item = nullptr;
        // The condition also stores the item it finds, so after a successful wait it is the entry
        // to click. The menu needs a moment to appear, hence the wait; when it runs out, the
        // caller gets null.
        if (!QTest::qWaitFor(
                [&] { return (item = visibleButton(m_window->contentItem(), entry)) != nullptr; }))
            return nullptr;
        click(m_window, item);
        // The click may already have closed the menu, so callers use the result only to learn that
        // the entry was found.
        return item;
    }

    void focusMainWindow()
    {
        // Activation is a request to the window system and takes effect later, so it is waited
        // for. Shortcuts sent before that might not be handled.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // As a person does: a click beside the open menu.
    void closeMenus()
    {
        // The point lies 20 pixels in from the bottom right corner, away from the menus, which
        // open below the bar. One entry of each menu is then waited for, so the helper works
        // whichever of the two was open.
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          QPoint(m_window->width() - 20, m_window->height() - 20));
        QTRY_VERIFY(!visibleButton(m_window->contentItem(), QStringLiteral("Contact Support")));
        QTRY_VERIFY(!visibleButton(m_window->contentItem(), QStringLiteral("Quit")));
    }

    help::HelpWindows *help() const { return m_commands->helpWindows(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first, so that the setup after it already gets the test locations for
        // standard paths and not those of the user.
        QStandardPaths::setTestModeEnabled(true);
        prepareApplication(*qGuiApp);
        QVERIFY_TAKE(m_container,
                     ModelContainer::open(m_dir.filePath(QStringLiteral("metadata.sqlite"))));
        m_services =
            makeTestServices(m_container->mainContext(), QUrl::fromLocalFile(m_dir.path()));
        m_engine = makeEngine();
        MenuCommands::Config config;
        // A build without a version or a build time.
        config.build = {QString(), QStringLiteral("7"), QString()};
        // With both addresses and an update check given, the shared window shows the optional
        // entries too. Builds that lack them are covered by everyEntryOfABuildDoesSomething.
        config.supportEmail = kSupport;
        config.samplesUrl = kSamples;
        config.updateCheck = [this] { ++m_updateChecks; };
        m_commands = std::make_unique<MenuCommands>(m_engine.get(), std::move(config));
        m_window = showShellWindow(*m_engine, m_services.get(), m_commands.get(), m_frame);
        QVERIFY(m_window);
        // Brought to the front at launch.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // From here on, mailto and https addresses opened in this process go to m_opened and no
        // longer to the desktop's mail program or browser.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_opened, "open");
    }

    void cleanupTestCase()
    {
        // The handlers are global and point to a member of this object, so they are removed before
        // it goes away.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // Reverse order of construction: each object is released before those it was built on.
        m_commands.reset();
        m_engine.reset();
        m_services.reset();
        m_container.reset();
    }

    void theMenusHoldTheirEntriesInOrder()
    {
        focusMainWindow();
        QQuickItem *tarnwick = visibleButton(m_window->contentItem(), QStringLiteral("Tarnwick"));
        QQuickItem *helpMenu = visibleButton(m_window->contentItem(), QStringLiteral("Help"));
        QVERIFY(tarnwick && helpMenu);
        QVERIFY(tarnwick->mapToScene(QPointF()).x() < helpMenu->mapToScene(QPointF()).x());

        click(m_window, tarnwick);
        QTRY_VERIFY(visibleButton(m_window->contentItem(), QStringLiteral("About Tarnwick")));
        QCOMPARE(openMenu(m_window),
                 QStringList({"About Tarnwick", "Check for Updates…", "-", "Quit"}));
        QVERIFY(visibleButton(m_window->contentItem(), QStringLiteral("Check for Updates…"))
                    ->isEnabled());
        saveScreenshot(m_window, QStringLiteral("menu-tarnwick.png"));
        closeMenus();

        click(m_window, helpMenu);
        QTRY_VERIFY(visibleButton(m_window->contentItem(), QStringLiteral("Contact Support")));
        const QStringList entries{"Quick Start", "Detailed Help", "Students Help",
                                  "Download Samples Package", "Contact Support"};
        // Starts above any possible entry, so the first one at y 0 or lower on the screen passes,
        // and each later one must lie strictly below the one before. Separators are not looked at
        // here, only the order of the entries.
        qreal above = -1;
        for (const QString &entry : entries) {
            QQuickItem *item = visibleButton(m_window->contentItem(), entry);
            QVERIFY2(item, qPrintable(entry));
            const qreal y = item->mapToScene(QPointF()).y();
            QVERIFY2(y > above, qPrintable(entry));
            above = y;
        }
        // The help entry shows its key.
        QVERIFY(visibleTexts(m_window->contentItem()).contains(QStringLiteral("F1")));
        saveScreenshot(m_window, QStringLiteral("menu-help.png"));
        closeMenus();
    }

    void helpEntriesOpenTheirWindowsOnce_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Screen>("screen");
        // Each row pairs an entry's text with the window it has to open; all rows run on the same
        // window and commands.
        QTest::newRow("quick start") << "Quick Start" << Screen::QuickStart;
        QTest::newRow("detailed") << "Detailed Help" << Screen::DetailedHelp;
        QTest::newRow("students") << "Students Help" << Screen::Students;
    }
    void helpEntriesOpenTheirWindowsOnce()
    {
        QFETCH(QString, entry);
        QFETCH(Screen, screen);
        QVERIFY(choose(QStringLiteral("Help"), entry));
        // The window may not exist yet right after the click, so it is waited for before its
        // pointer is kept.
        QTRY_VERIFY(help()->window(screen));
        QQuickWindow *first = help()->window(screen);
        QVERIFY(QTest::qWaitForWindowActive(first));
        // Chosen again from the main window: the same window comes forward.
        QVERIFY(choose(QStringLiteral("Help"), entry));
        QVERIFY(QTest::qWaitForWindowActive(first));
        // The same pointer as before shows that no second window was made for this screen.
        QCOMPARE(help()->window(screen), first);
        // Closed and seen to be hidden before the next row, which needs the main window in front
        // again.
        first->close();
        QTRY_VERIFY(!first->isVisible());
    }

    // F1 opens Quick Start, and brings it forward when it is behind the main window.
    void helpKeyOpensQuickStart()
    {
        // opened is expected at every request, also when the window exists already: the count goes
        // from 1 to 2 while the window stays the same.
        QSignalSpy opened(help(), &help::HelpWindows::opened);
        focusMainWindow();
        QTest::keyClick(m_window, Qt::Key_F1);
        QTRY_COMPARE(opened.count(), 1);
        QQuickWindow *quickStart = help()->window(Screen::QuickStart);
        QVERIFY(QTest::qWaitForWindowActive(quickStart));
        focusMainWindow();
        QTest::keyClick(m_window, Qt::Key_F1);
        QTRY_COMPARE(opened.count(), 2);
        QVERIFY(QTest::qWaitForWindowActive(quickStart));
        QCOMPARE(help()->window(Screen::QuickStart), quickStart);
        quickStart->close();
    }

    void aboutShowsTheBuild()
    {
        QVERIFY(choose(QStringLiteral("Tarnwick"), QStringLiteral("About Tarnwick")));
        QTRY_VERIFY(m_commands->aboutPanel()->window());
        QQuickWindow *about = m_commands->aboutPanel()->window();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(about->title(), QStringLiteral("About Tarnwick"));
        const QStringList texts = visibleTexts(about->contentItem());
        // The texts come in a fixed order: name, version, then the credits as one text. value()
        // gives an empty string for a missing index, so a shorter list fails the comparison
        // instead of reading past the end.
        QCOMPARE(texts.value(0), QStringLiteral("Tarnwick"));
        // No version in this build: the panel's own fallback.
        QCOMPARE(texts.value(1), QStringLiteral("Version 1.0 (7)"));
        // No build time in this build: no line for it.
        QVERIFY2(texts.value(2).endsWith(QStringLiteral("feedback.\n\nBuild: 7")),
                 qPrintable(texts.value(2)));
        QVERIFY(texts.value(2).startsWith(QStringLiteral("Tarnwick helps dive instructors")));
        // The image may still be loading when the panel is exposed, so its status is polled and
        // not read once.
        QQuickItem *icon = findNamed(about->contentItem(), QStringLiteral("aboutIcon"));
        QTRY_COMPARE(icon->property("status").toInt(), 1 /* Image.Ready */);
        // The whole credits fit in the panel.
        QQuickItem *credits = findNamed(about->contentItem(), QStringLiteral("aboutCredits"));
        // Maps the bottom edge of the credits into the panel. Credits that start at 200 and are
        // 150 high end at 350, so the panel must be at least 350 high.
        QVERIFY(credits->mapToScene(QPointF(0, credits->height())).y() <= about->height());
        saveScreenshot(about, QStringLiteral("about.png"));
        // Asked for again: the same panel.
        QVERIFY(choose(QStringLiteral("Tarnwick"), QStringLiteral("About Tarnwick")));
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(m_commands->aboutPanel()->window(), about);
        about->close();
    }

    void contactSupportStartsTheMail()
    {
        m_opened.urls.clear();
        QVERIFY(choose(QStringLiteral("Help"), QStringLiteral("Contact Support")));
        QTRY_COMPARE(m_opened.urls.size(), 1);
        const QUrl mail = m_opened.urls.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // In a mailto address the path is the recipient, and subject and body follow as query
        // items.
        QCOMPARE(mail.path(), kSupport);
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject")),
                 QStringLiteral("Tarnwick Support"));
        // The body is compared fully decoded, because otherwise some characters would stay
        // percent-encoded. The expected text is built from the same build values that initTestCase
        // configures, so the two places must change together.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 SupportMail::body({QString(), QStringLiteral("7"), QString()},
                                   SupportMail::systemVersion(), SupportMail::machine()));
    }

    void downloadSamplesOpensItsAddress()
    {
        m_opened.urls.clear();
        QVERIFY(choose(QStringLiteral("Help"), QStringLiteral("Download Samples Package")));
        // Comparing the whole list also shows that the address was opened just once and unchanged.
        QTRY_COMPARE(m_opened.urls, QList<QUrl>{QUrl(kSamples)});
    }

    // Settings that are not addresses leave their entries without effect, and say nothing
    // alarming about it.
    void unusableSettingsDoNothing_data()
    {
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("samples");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("malformed") << "support at tarnwick"
                                   << "samples package";
    }
    void unusableSettingsDoNothing()
    {
        QFETCH(QString, support);
        QFETCH(QString, samples);
        // From this point to the end of the row any warning fails the test, because the pattern
        // matches every message.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        MenuCommands::Config config;
        config.supportEmail = support;
        config.samplesUrl = samples;
        // The methods are called directly, since a menu leaves out entries whose address is
        // unusable and there would be nothing to click.
        MenuCommands commands(m_engine.get(), std::move(config));
        m_opened.urls.clear();
        commands.contactSupport();
        commands.downloadSamples();
        // Lets queued work run before the check. That nothing happened cannot be polled for, as
        // the list is empty from the start.
        QCoreApplication::processEvents();
        QCOMPARE(m_opened.urls, QList<QUrl>());
    }

    void checkForUpdatesRunsTheGivenCheck()
    {
        m_updateChecks = 0;
        QVERIFY(choose(QStringLiteral("Tarnwick"), QStringLiteral("Check for Updates…")));
        QTRY_COMPARE(m_updateChecks, 1);
    }

    // A build without some of its addresses or its update feed: the menus hold only entries
    // that work, without separators left over, and each one, clicked, does something.
    void everyEntryOfABuildDoesSomething_data()
    {
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("samples");
        QTest::addColumn<bool>("updates");
        QTest::addColumn<QStringList>("application");
        QTest::addColumn<QStringList>("helpEntries");
        const QStringList aboutQuit{"About Tarnwick", "-", "Quit"};
        const QStringList withUpdates{"About Tarnwick", "Check for Updates…", "-", "Quit"};
        // The entries every build has. Each usable address adds a separator and its own entry
        // after them, samples before support, so both together make seven lines.
        const QStringList help{"Quick Start", "Detailed Help", "Students Help"};
        QTest::newRow("default build") << ""
                                       << "" << false << aboutQuit << help;
        QTest::newRow("malformed addresses") << "support at tarnwick"
                                             << "samples package" << false << aboutQuit << help;
        QTest::newRow("support only")
            << kSupport << "" << false << aboutQuit << help + QStringList{"-", "Contact Support"};
        QTest::newRow("samples and updates") << "" << kSamples << true << withUpdates
                                             << help + QStringList{"-", "Download Samples Package"};
        QTest::newRow("everything")
            << kSupport << kSamples << true << withUpdates
            << help + QStringList{"-", "Download Samples Package", "-", "Contact Support"};
    }
    void everyEntryOfABuildDoesSomething()
    {
        QFETCH(QString, support);
        QFETCH(QString, samples);
        QFETCH(bool, updates);
        QFETCH(QStringList, application);
        QFETCH(QStringList, helpEntries);

        // Each row gets its own engine, commands and window, because the menus depend on the
        // configuration; only the services are shared.
        auto engine = makeEngine();
        int checks = 0;
        MenuCommands::Config config;
        config.supportEmail = support;
        config.samplesUrl = samples;
        // Without a check the function stays empty, and the expected list then has no entry for
        // updates.
        if (updates)
            config.updateCheck = [&] { ++checks; };
        MenuCommands commands(engine.get(), std::move(config));
        QSignalSpy quit(&commands, &MenuCommands::quitRequested);
        QSignalSpy helpOpened(commands.helpWindows(), &help::HelpWindows::opened);
        WindowFrameMemory frame;
        QQuickWindow *window = showShellWindow(*engine, m_services.get(), &commands, frame);
        QVERIFY(window);
        m_opened.urls.clear();
        int shownAbout = 0;
        // Everything an entry can do, counted.
        const auto effects = [&] {
            // Calling this changes something: a visible about panel is counted once and closed.
            // The counts only grow, so a caller can poll until the sum passes its earlier value.
            // If it was 2 and the click shows the panel, the next call returns 3.
            QQuickWindow *about = commands.aboutPanel()->window();
            if (about && about->isVisible()) {
                ++shownAbout;
                about->close();
            }
            return checks + quit.count() + helpOpened.count() + m_opened.urls.size() + shownAbout;
        };

        // Edit's entries act on the clip screen in front; the keyboard test covers them.
        const QList<QQuickItem *> titles = visibleOfType(window, "QQuickMenuBarItem");
        QCOMPARE(titles.size(), 3);
        // The titles are sorted from left to right, so first and last are the application menu and
        // Help, with Edit between them left out.
        const QList<QQuickItem *> menus{titles.first(), titles.last()};
        const QList<QStringList> expected{application, helpEntries};
        for (int m = 0; m < menus.size(); ++m) {
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            click(window, menus[m]);
            QTRY_VERIFY(!openMenu(window).isEmpty());
            QCOMPARE(openMenu(window), expected[m]);
            // Kept as a list of texts because the menu is opened afresh for each entry, as
            // choosing one closes it.
            const QStringList entries = openMenu(window);
            // A click beside it closes it.
            QTest::mouseClick(window, Qt::LeftButton, {},
                              QPoint(window->width() - 20, window->height() - 20));
            QTRY_VERIFY(openMenu(window).isEmpty());
            for (const QString &entry : entries) {
                if (entry == QLatin1String("-"))
                    continue;
                // Every help window and the about panel closed, the main window active.
                for (Screen screen : {Screen::QuickStart, Screen::DetailedHelp, Screen::Students})
                    if (QQuickWindow *open = commands.helpWindows()->window(screen))
                        open->close();
                // Also needed because the window shared by the other tests is still open and could
                // be the active one.
                window->requestActivate();
                QVERIFY(QTest::qWaitForWindowActive(window));
                click(window, menus[m]);
                // Laid out as listed before anything is aimed at.
                QTRY_COMPARE(openMenu(window), entries);
                QQuickItem *item = nullptr;
                QTRY_VERIFY((item = visibleButton(window->contentItem(), entry)) != nullptr);
                QVERIFY2(item->isEnabled(), qPrintable(entry));
                QTRY_VERIFY2(liesInItsPopup(item), qPrintable(entry));
                // Taken just before the click, so that effects of earlier entries do not count for
                // this one.
                const int before = effects();
                click(window, item);
                QTRY_VERIFY2(effects() > before, qPrintable(entry));
                // Chosen, the entry closes its menu.
                QTRY_VERIFY2(openMenu(window).isEmpty(), qPrintable(entry));
            }
        }
        for (Screen screen : {Screen::QuickStart, Screen::DetailedHelp, Screen::Students})
            if (QQuickWindow *open = commands.helpWindows()->window(screen))
                open->close();
        // Closed while the objects it was given still exist: at the end of the function frame is
        // destroyed before commands and engine.
        window->close();
    }

    void quitFromTheMenuAndTheKey()
    {
        // A spy counts from its creation, so requests made in other tests do not matter. The menu
        // entry and Ctrl+Q must each add exactly one.
        QSignalSpy quit(m_commands.get(), &MenuCommands::quitRequested);
        QVERIFY(choose(QStringLiteral("Tarnwick"), QStringLiteral("Quit")));
        QTRY_COMPARE(quit.count(), 1);
        focusMainWindow();
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(quit.count(), 2);
    }

    // The presentation hides the menu bar; its keys still reach the menus.
    void thePresentationHidesTheMenus()
    {
        // Reads the state object from the window's QML property. A missing property or another
        // type gives null, which the next check catches.
        auto *state = m_window->property("state").value<ContentViewState *>();
        QVERIFY(state);
        auto *menuBar = m_window->property("menuBar").value<QQuickItem *>();
        QVERIFY(menuBar && menuBar->isVisible());
        state->setAppPhase(AppPhase::Present);
        QTRY_VERIFY(!menuBar->isVisible());
        QVERIFY(!visibleButton(m_window->contentItem(), QStringLiteral("Help")));

        QSignalSpy quit(m_commands.get(), &MenuCommands::quitRequested);
        // The bar is hidden by now, so a quit request can only come from the shortcut and not from
        // a visible entry.
        focusMainWindow();
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(quit.count(), 1);

        // Leaving the presentation has to bring the bar back, and the shared window is not left
        // without its menus.
        state->setAppPhase(AppPhase::Review);
        QTRY_VERIFY(menuBar->isVisible());
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
