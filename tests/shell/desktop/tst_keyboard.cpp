/*
 * Drives one shared main window with synthesized keys and mouse clicks, then checks the clips in
 * the model and the properties of the items on screen. The window, the store in a temporary
 * directory and two clips of one session are set up once, and the tests run on them in turn, so
 * what one test leaves in a title or a selection is there for the next. The interface reacts
 * through the event loop, so the helpers and tests poll for a result instead of reading it once.
 * Help, About and store failure windows are opened by the tests that need them.
 */
#include "QuickItems.h"
#include "ResultChecks.h"
#include "TestServices.h"
#include "appsetup/QmlEngineSetup.h"
#include "help/HelpWindows.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "shell/AboutPanel.h"
#include "shell/Application.h"
#include "shell/MenuCommands.h"
#include "shell/ShellWindow.h"
#include "shell/WindowFrameMemory.h"
#include "window/ContentViewState.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::services;
using namespace tarnwick::shell;
using namespace tarnwick::window;

namespace {

using Screen = help::HelpWindows::Screen;

// The entries are found by the start of their text: Undo and Redo carry the step's name.
QQuickItem *entryButton(QQuickItem *item, const QString &text)
{
    return test::visibleButton(item, text, true);
}

// What a person works with: buttons, fields, lists, sliders and pickers.
bool isInteractive(const QQuickItem *item)
{
    // The types are matched by class name along the chain of base classes, so a control derived in
    // QML from one of these counts too and no private Qt header is needed.
    for (const char *type :
         {"QQuickAbstractButton", "QQuickTextInput", "QQuickTextEdit", "QQuickListView",
          "QQuickSlider", "QQuickRangeSlider", "QQuickComboBox", "QQuickSpinBox"})
        if (item->inherits(type))
            return true;
    return false;
}

// The nearest named parent on screen, not counting the item itself, tells the reader of a failure
// where an unnamed control sits. Empty when no parent has a name.
QString namedAncestor(const QQuickItem *item)
{
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (!up->objectName().isEmpty())
            return up->objectName();
    return {};
}

// Walks the item tree depth first and adds a line to `unnamed` for each control without a name. An
// item that is hidden, fully transparent or without size ends the walk there, together with its
// children.
void collectUnnamed(QQuickItem *item, QStringList &unnamed)
{
    if (!item->isVisible() || item->opacity() == 0 || item->width() <= 0 || item->height() <= 0)
        return;
    if (isInteractive(item)) {
        // The interface can be null, which counts as no name at first. Trimming makes a name of
        // blanks count as missing too.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        // Without a reader on this display Qt leaves a button's name from its text unmade;
        // with one, the text is the name.
        if (name.isEmpty() && item->inherits("QQuickAbstractButton"))
            name = item->property("text").toString().remove(QLatin1Char('&')).trimmed();
        // For a button the key marker is already gone here: "&Undo" has become "Undo", and a text
        // of "&" alone is no name.
        if (name.isEmpty())
            unnamed << QStringLiteral("%1 \"%2\" under \"%3\"")
                           .arg(QString::fromLatin1(item->metaObject()->className()),
                                item->objectName(), namedAncestor(item));
        // A field's own parts are not controls of their own.
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return;
    }
    // Buttons and lists are searched further even when they are controls themselves, so a button
    // inside a list row is checked as well.
    for (QQuickItem *child : item->childItems())
        collectUnnamed(child, unnamed);
}

// Depth first with the parent tested before its children, so an outer flickable wins over one
// nested in it. List views are flickables too and would match. Null when there is none.
QQuickItem *flickableIn(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = flickableIn(child))
            return found;
    return nullptr;
}

} // namespace

// The window used from the keyboard alone: the menus by their keys, undo from the Edit menu,
// the help and About windows closed and scrolled with keys, and a name for every control.
class TestKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The order of these members matters: each may use those above it, and C++ destroys them from
    // the bottom up. The temporary directory comes first so that it outlasts the store opened in
    // it.
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<ApplicationServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MenuCommands> m_commands;
    WindowFrameMemory m_frame;
    // The plain pointers from here on are set in initTestCase and only borrowed; nothing in this
    // class deletes them. They must not be used once cleanupTestCase has run.
    QQuickWindow *m_window = nullptr;
    ContentViewState *m_state = nullptr;
    Project *m_session = nullptr;
    Clip *m_first = nullptr;
    Clip *m_second = nullptr;

    QQuickItem *scene() const { return m_window->contentItem(); }

    // Help and About windows take the activation in other tests, so it is asked back before keys
    // are sent here. A failing QVERIFY returns from this helper only: the test is marked as
    // failed, but its caller runs on.
    void focusMainWindow()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // The item must belong to the main window, as the click is sent to that window at the item's
    // centre.
    void click(QQuickItem *item)
    {
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreInWindow(item));
    }

    // The row of the clip list that shows `clip`.
    QQuickItem *rowOf(Clip *clip)
    {
        // Rows are matched by the clip they hold, not by their position, so the order of the list
        // does not matter. Hidden rows are passed over, since a click on one could not reach it.
        for (QQuickItem *row : findAllNamed(scene(), QStringLiteral("clipRow")))
            if (row->isVisible() && row->property("entry").value<Clip *>() == clip)
                return row;
        return nullptr;
    }

    bool selectClip(Clip *clip)
    {
        // The row may not be there yet, so it is polled for, and the lambda keeps the one it
        // finds. Success means that the window's state took the clip, not just that the click was
        // sent. The result is returned so that the caller's own QVERIFY can stop the test.
        QQuickItem *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = rowOf(clip)) != nullptr; }))
            return false;
        click(row);
        return QTest::qWaitFor([&] { return m_state->selectedClip() == clip; });
    }

    // Null while the review screen is absent or its field is missing or hidden, which lets callers
    // poll for it. Look it up again after choosing another clip instead of keeping the old
    // pointer.
    QQuickItem *titleField()
    {
        QQuickItem *screen = findNamed(scene(), QStringLiteral("clipDetail"));
        QQuickItem *field = screen ? findNamed(screen, QStringLiteral("titleField")) : nullptr;
        return field && field->isVisible() ? field : nullptr;
    }

    // One Escape has to do for whichever menu is open. Waiting for these entries to go keeps a
    // menu that is still closing from being taken for a newly opened one by the next check.
    void closeMenus()
    {
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!entryButton(scene(), QStringLiteral("About Tarnwick")));
        QTRY_VERIFY(!entryButton(scene(), QStringLiteral("Select All")));
        QTRY_VERIFY(!entryButton(scene(), QStringLiteral("Contact Support")));
    }

    // Opens the Edit menu from its key and chooses the entry that starts with `entry`.
    void chooseFromEdit(const QString &entry)
    {
        focusMainWindow();
        QTest::keyClick(m_window, Qt::Key_E, Qt::AltModifier);
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = entryButton(scene(), entry)) != nullptr);
        // A click on a disabled entry would do nothing and show up only later as a wrong title, so
        // the entry is named here at once.
        QVERIFY2(item->isEnabled(), qPrintable(entry));
        click(item);
        // Select All stands for the whole Edit menu: whichever entry was chosen, the caller goes
        // on only after the menu has closed.
        QTRY_VERIFY(!entryButton(scene(), QStringLiteral("Select All")));
    }

    // Opens the window through the menu commands and returns it only once it is active, because
    // the callers send it keys next. Null when it does not appear or does not become active in
    // time.
    QQuickWindow *helpWindow(Screen screen)
    {
        switch (screen) {
        case Screen::QuickStart:
            m_commands->openQuickStart();
            break;
        case Screen::DetailedHelp:
            m_commands->openDetailedHelp();
            break;
        case Screen::Students:
            m_commands->openStudentsHelp();
            break;
        }
        QQuickWindow *window = nullptr;
        if (!QTest::qWaitFor([&] { return (window = m_commands->helpWindows()->window(screen)); }))
            return nullptr;
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The names are made as a screen reader asks for them.
        QAccessible::setActive(true);
        // From here on QStandardPaths gives out test locations, so this has to come before the
        // application setup and the services, which could otherwise look up the user's own
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        prepareApplication(*qGuiApp);
        QVERIFY_TAKE(m_container,
                     ModelContainer::open(m_dir.filePath(QStringLiteral("metadata.sqlite"))));
        ModelContext *context = m_container->mainContext();
        m_session =
            new Project(QDateTime(QDate(2025, 3, 14), QTime(9, 0)), QStringLiteral("2025-03-14"));
        context->insert(m_session);
        // The first clip starts without a title, so typing gives the whole title and undo has to
        // lead back to an empty one. The second has a title that can be cut and pasted.
        m_first = new Clip(QString(), QString(), 1);
        m_first->setProject(m_session);
        context->insert(m_first);
        m_second = new Clip(QStringLiteral("Ascent"), QStringLiteral("Mia"), 2);
        m_second->setProject(m_session);
        context->insert(m_second);

        // The order is fixed by what each step takes: the services need the store's context, the
        // commands need the engine, and the window needs all of them.
        m_services = makeTestServices(context, QUrl::fromLocalFile(m_dir.path()));
        m_engine = makeEngine();
        m_commands = std::make_unique<MenuCommands>(m_engine.get(), MenuCommands::Config{});
        m_window = showShellWindow(*m_engine, m_services.get(), m_commands.get(), m_frame);
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_state = m_window->property("state").value<ContentViewState *>();
        QVERIFY(m_state);
        // Both clips belong to this session. It stays chosen for the tests, which only choose
        // clips within it.
        m_state->setSelectedProject(m_session);
    }

    void cleanupTestCase()
    {
        // The reverse of the order of creation: the commands hold a pointer to the engine, and the
        // services were made on the container's context, so each goes before what it uses.
        m_commands.reset();
        m_engine.reset();
        m_services.reset();
        m_container.reset();
    }

    void menuKeysOpenTheMenus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << "About Tarnwick";
        QTest::newRow("Alt+E") << int(Qt::Key_E) << int(Qt::AltModifier) << "Select All";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier) << "Students Help";
        // F10 is expected to open the same menu as Alt+T, so both rows look for the same entry.
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "About Tarnwick";
    }
    void menuKeysOpenTheMenus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, entry);
        focusMainWindow();
        // Were the entry already showing, the wait below would pass without the key having done
        // anything.
        QVERIFY(!entryButton(scene(), entry));
        QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(entryButton(scene(), entry));
        closeMenus();
    }

    // The history outlives the clip's screen: typed, left, come back to, undone from the menu.
    void editUndoesATitleAfterTheClipWasLeft()
    {
        focusMainWindow();
        QVERIFY(selectClip(m_first));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = titleField()) != nullptr);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Five key presses, yet the single Undo below has to take the title from "Wreck" to empty:
        // the typing must count as one step.
        for (const char c : {'W', 'r', 'e', 'c', 'k'})
            QTest::keyClick(m_window, c);
        QTRY_COMPARE(m_first->title(), QStringLiteral("Wreck"));

        QVERIFY(selectClip(m_second));
        QTRY_VERIFY(titleField() && titleField()->property("text") == QStringLiteral("Ascent"));
        QVERIFY(selectClip(m_first));
        QTRY_VERIFY(titleField() && titleField()->property("text") == QStringLiteral("Wreck"));

        // The field was not clicked again after coming back, so Undo has to work from the clip's
        // history and not from the focus in a text field.
        chooseFromEdit(QStringLiteral("Undo"));
        QTRY_COMPARE(m_first->title(), QString());
        QTRY_COMPARE(titleField()->property("text").toString(), QString());
        // The other clip's history is its own: nothing there to undo.
        QCOMPARE(m_second->title(), QStringLiteral("Ascent"));

        chooseFromEdit(QStringLiteral("Redo"));
        QTRY_COMPARE(m_first->title(), QStringLiteral("Wreck"));
    }

    // Cut, Copy, Paste and Select All act on the field last typed in, through the menu.
    void editActsOnTheFocusedField()
    {
        QVERIFY(selectClip(m_second));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = titleField()) != nullptr);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Each step rests on the one before: the selection must survive the menu being opened
        // again, or Cut would not empty the title. Paste then brings back "Ascent", so the clip
        // ends as it began.
        chooseFromEdit(QStringLiteral("Select All"));
        QTRY_COMPARE(field->property("selectedText").toString(), QStringLiteral("Ascent"));
        chooseFromEdit(QStringLiteral("Cut"));
        QTRY_COMPARE(m_second->title(), QString());
        chooseFromEdit(QStringLiteral("Paste"));
        QTRY_COMPARE(m_second->title(), QStringLiteral("Ascent"));
    }

    void keysCloseTheHelpAndAbout_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const struct {
            const char *name;
            int window;
        } windows[] = {{"quick start", int(Screen::QuickStart)},
                       {"detailed help", int(Screen::DetailedHelp)},
                       {"students", int(Screen::Students)},
                       {"about", -1}};
        // Four windows by two keys make eight rows. The About window is not one of the help
        // screens, so -1 stands for it and the test opens it by another command.
        for (const auto &w : windows) {
            QTest::addRow("%s, Escape", w.name) << w.window << int(Qt::Key_Escape) << 0;
            QTest::addRow("%s, Ctrl+W", w.name)
                << w.window << int(Qt::Key_W) << int(Qt::ControlModifier);
        }
    }
    void keysCloseTheHelpAndAbout()
    {
        QFETCH(int, window);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QQuickWindow *shown = nullptr;
        if (window < 0) {
            m_commands->showAbout();
            QTRY_VERIFY((shown = m_commands->aboutPanel()->window()) != nullptr);
            shown->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(shown));
        } else {
            shown = helpWindow(Screen(window));
        }
        // The help helper gives null on failure, so the pointer is tested before it is used.
        QVERIFY(shown && shown->isVisible());
        QTest::keyClick(shown, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The window is still read after the key, so closing has to hide it and leave the object
        // alive.
        QTRY_VERIFY(!shown->isVisible());
    }

    void helpScrollsWithTheKeys()
    {
        QQuickWindow *help = helpWindow(Screen::DetailedHelp);
        QVERIFY(help);
        QQuickItem *page = flickableIn(help->contentItem());
        QVERIFY(page);
        // Short, so that the page is several screens long.
        help->resize(help->width(), 400);
        // With a page 400 high the content must exceed 1000, which puts the lowest position beyond
        // 600. A step of up to one page and an arrow step after it then still have room before the
        // end.
        QTRY_VERIFY(page->property("contentHeight").toReal() > 2.5 * page->height());
        const auto y = [&] { return page->property("contentY").toReal(); };
        // The largest scroll position, taken only after the resize because both heights depend on
        // the window's size.
        const qreal bottom = page->property("contentHeight").toReal() - page->height();
        QCOMPARE(y(), 0.0);

        QTest::keyClick(help, Qt::Key_PageDown);
        QTRY_VERIFY(y() > page->height() / 2);
        const qreal onePage = y();
        QTest::keyClick(help, Qt::Key_Down);
        QTRY_VERIFY(y() > onePage);
        // Up has to take back exactly what Down moved.
        QTest::keyClick(help, Qt::Key_Up);
        QTRY_COMPARE(y(), onePage);
        QTest::keyClick(help, Qt::Key_End);
        QTRY_COMPARE(y(), bottom);
        // At the end a further page goes nowhere.
        QTest::keyClick(help, Qt::Key_PageDown);
        QCOMPARE(y(), bottom);
        QTest::keyClick(help, Qt::Key_PageUp);
        QTRY_VERIFY(y() < bottom);
        QTest::keyClick(help, Qt::Key_Home);
        QTRY_COMPARE(y(), 0.0);
        help->close();
    }

    // Tab goes round the window through both lists, forward and back.
    void theListsAreReachedWithTab_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        // Qt reports Shift+Tab as a key of its own, Backtab, so no modifier is sent with it.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void theListsAreReachedWithTab()
    {
        QFETCH(int, key);
        focusMainWindow();
        QQuickItem *sessions = findNamed(scene(), QStringLiteral("sessionList"));
        QQuickItem *clips = findNamed(scene(), QStringLiteral("clipList"));
        QVERIFY(sessions && clips);
        QVERIFY(selectClip(m_second));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = titleField()) != nullptr);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        bool sessionsReached = false;
        bool clipsReached = false;
        // Round the window once: back at the field where it began.
        QList<QQuickItem *> visited;
        do {
            QTest::keyClick(m_window, Qt::Key(key));
            QQuickItem *now = m_window->activeFocusItem();
            // The loop ends only when the field has the focus again. Should the focus be lost, or
            // circle among other items without reaching the field, this fails the test instead of
            // looping for ever. The field is not put in the list at the start, so coming back to
            // it passes.
            QVERIFY2(now && !visited.contains(now), "the focus went round without the field");
            visited << now;
            // A list gives its focus on to its current row.
            sessionsReached = sessionsReached || now == sessions || sessions->isAncestorOf(now);
            clipsReached = clipsReached || now == clips || clips->isAncestorOf(now);
        } while (!field->hasActiveFocus());
        QVERIFY(sessionsReached);
        QVERIFY(clipsReached);
    }

    // The window shown when the library cannot be opened has one answer, Quit, on both keys.
    void theStoreFailureQuitsOnItsKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void theStoreFailureQuitsOnItsKeys()
    {
        QFETCH(int, key);
        // An engine of its own, so that the spy counts only the quit requests from this window and
        // the main window's engine is left alone.
        auto engine = makeEngine();
        QSignalSpy quit(engine.get(), &QQmlEngine::quit);
        QQuickWindow *failure =
            showStoreFailure(*engine, QStringLiteral("The library could not be read."));
        QVERIFY(failure);
        failure->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(failure));
        // Another key does nothing.
        QTest::keyClick(failure, Qt::Key_A);
        // Shows that the count starts from nothing, so the one request below can come only from
        // the key under test.
        QCOMPARE(quit.count(), 0);
        QTest::keyClick(failure, Qt::Key(key));
        QTRY_COMPARE(quit.count(), 1);
    }

    // What a screen reader reads: a name for every control in view, in review with a clip.
    void everyControlHasAName()
    {
        QVERIFY(selectClip(m_second));
        // The walk looks once and does not wait. Begun before the review screen is up, it would
        // miss that screen's controls and pass without having checked them.
        QTRY_VERIFY(titleField());
        QStringList unnamed;
        collectUnnamed(scene(), unnamed);
        // The list is joined one control to a line, so a single run names all that lack a name.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }
};

// These tests show windows, so they need the main function that makes a GUI application;
// initTestCase also uses it through qGuiApp.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
