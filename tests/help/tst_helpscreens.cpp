/*
 * Opens the help windows through HelpWindows and checks the live item trees: texts, sizes,
 * pictures, scroll position and the key column. The helpers walk a window's items by object name,
 * and the tests compare what they return. One QML engine and one HelpWindows serve the test
 * object, so a window's size and scroll position carry over from test to test. Qt Test runs the
 * slots in the order they are declared, and the table test, which expects the opening sizes, has
 * to come before the test that resizes Detailed Help. The placeholder test makes a second
 * HelpWindows on the same engine, with a picture folder of its own.
 */
#include "HelpTexts.h"
#include "QuickItems.h"
#include "appsetup/QmlEngineSetup.h"
#include "help/HelpImages.h"
#include "help/HelpWindows.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The help screens draw with the shared controls.
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)

using namespace tarnwick;
using namespace tarnwick::help;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

namespace {

using Screen = HelpWindows::Screen;

QStringList pageTexts(QQuickWindow *window)
{
    QStringList texts = visibleTexts(window->contentItem());
    // Drops entries that are nothing but the bullet, so the expected lists can hold the words
    // alone. A text that merely contains a bullet stays as it is.
    texts.removeAll(QStringLiteral("•"));
    return texts;
}

// Searches depth first in child order and gives the first flickable found, or null when the tree
// has none, so callers check the result.
QQuickItem *flickableIn(QQuickItem *item)
{
    // Asking by class name avoids Qt Quick's private headers, and it also matches classes derived
    // from the flickable.
    if (item->inherits("QQuickFlickable"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = flickableIn(child))
            return found;
    return nullptr;
}

// The names of the pictures each screen shows.
QStringList shownPictures(QQuickWindow *window)
{
    QStringList names;
    // An item without an isFound property reads as false here and so turns up in missingPictures.
    // Between them the two helpers account for each helpImage item, in tree order.
    for (QQuickItem *image : findAllNamed(window->contentItem(), QStringLiteral("helpImage")))
        if (image->property("isFound").toBool())
            names << image->property("name").toString();
    return names;
}

QStringList missingPictures(QQuickWindow *window)
{
    QStringList names;
    for (QQuickItem *image : findAllNamed(window->contentItem(), QStringLiteral("helpImage")))
        if (!image->property("isFound").toBool())
            names << image->property("name").toString();
    return names;
}

// QFile::copy does not overwrite: it gives false when the target is already there, as it does when
// the source is missing.
bool copyBuiltIn(const QString &name, const QString &folder)
{
    return QFile::copy(HelpImages::builtInFolder() + QLatin1Char('/') + name,
                       folder + QLatin1Char('/') + name);
}

} // namespace

// The three help windows as the Help menu opens them: one window per screen, kept and shown
// again, with the texts, sizes and pictures the screens are made of.
class TestHelpScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Declared after the engine whose pointer it is given, so it is destroyed first even if
    // cleanupTestCase has not run.
    std::unique_ptr<HelpWindows> m_help;

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qGuiApp);
        m_engine = makeEngine();
        m_help = std::make_unique<HelpWindows>(m_engine.get());
    }

    void cleanupTestCase()
    {
        // The windows go before the engine they were made with; the other order would leave m_help
        // with a pointer to a deleted engine.
        m_help.reset();
        m_engine.reset();
    }

    void eachScreenShowsItsTextsInItsWindow_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("texts");
        // The pictures are expected in the order the screen shows them, and an empty list means
        // the screen shows none.
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("screenshot");
        QTest::newRow("quick start")
            << Screen::QuickStart << "Quick Start" << QSize(760, 520) << quickStartTexts()
            << QStringList() << "help-quick-start.png";
        QTest::newRow("detailed") << Screen::DetailedHelp << "Detailed Help" << QSize(860, 760)
                                  << detailedHelpTexts()
                                  << QStringList{"ReviewTimelineHelp", "PresentationHelp"}
                                  << "help-detailed.png";
        QTest::newRow("students") << Screen::Students << "Students Help" << QSize(820, 720)
                                  << studentsHelpTexts() << QStringList{"PresentationHelp"}
                                  << "help-students.png";
    }
    void eachScreenShowsItsTextsInItsWindow()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, pictures);
        QFETCH(QString, screenshot);

        // The spy has to exist before open, or a signal sent during the call would be missed and
        // the count would stay 0.
        QSignalSpy opened(m_help.get(), &HelpWindows::opened);
        m_help->open(screen);
        QQuickWindow *window = m_help->window(screen);
        QVERIFY(window);
        QCOMPARE(opened.count(), 1);
        // Waits for the window to be on screen, since the checks on size and texts and the
        // screenshot need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), title);
        QCOMPARE(window->size(), size);
        QCOMPARE(pageTexts(window), texts);
        QCOMPARE(shownPictures(window), pictures);
        // The comparison above covers the pictures that were found; this one catches a picture
        // that the screen asks for and does not get.
        QVERIFY(missingPictures(window).isEmpty());
        // The header's icon is there to see.
        QQuickItem *icon = findNamed(window->contentItem(), QStringLiteral("applicationIcon"));
        QVERIFY(icon);
        // Retried because an image may still be loading when the window is exposed. The status is
        // compared as a plain number since the enum belongs to QML.
        QTRY_COMPARE(icon->property("status").toInt(), 1 /* Image.Ready */);
        QCOMPARE(icon->size(), QSizeF(64, 64));
        saveScreenshot(window, screenshot);
        window->close();
        // Waits until the window is hidden, so the next row does not start with this one still in
        // front.
        QTRY_VERIFY(!window->isVisible());
    }

    // "Detailed Help" twice: one window, brought forward again; closing only hides it, so
    // its size and scroll position come back with it.
    void theSameWindowComesBack()
    {
        QSignalSpy opened(m_help.get(), &HelpWindows::opened);
        m_help->open(Screen::DetailedHelp);
        QQuickWindow *first = m_help->window(Screen::DetailedHelp);
        QVERIFY(QTest::qWaitForWindowActive(first));
        QQuickItem *flickable = flickableIn(first->contentItem());
        QVERIFY(flickable);
        // The content height settles during layout, hence the retry. The page must be taller than
        // the window, or a scroll position of 300 would say little.
        QTRY_VERIFY(flickable->property("contentHeight").toReal() > first->height());
        flickable->setProperty("contentY", 300);
        // Differs from the opening size of 860 by 760 in both directions, so a window that came
        // back with its first size would fail below.
        first->resize(900, 700);

        // Another window has the keyboard, then the same screen is asked for again.
        m_help->open(Screen::QuickStart);
        QVERIFY(QTest::qWaitForWindowActive(m_help->window(Screen::QuickStart)));
        m_help->open(Screen::DetailedHelp);
        // Compares pointers: an equal looking new window would not do.
        QCOMPARE(m_help->window(Screen::DetailedHelp), first);
        QVERIFY(QTest::qWaitForWindowActive(first));

        first->close();
        QTRY_VERIFY(!first->isVisible());
        m_help->open(Screen::DetailedHelp);
        QCOMPARE(m_help->window(Screen::DetailedHelp), first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(first->size(), QSize(900, 700));
        QCOMPARE(flickable->property("contentY").toReal(), 300.0);
        // Four calls of open, four signals: Detailed Help, Quick Start, then Detailed Help twice.
        // Asking for a window that is already open counts too.
        QCOMPARE(opened.count(), 4);
        m_help->window(Screen::QuickStart)->close();
        first->close();
    }

    // A picture that is not there, or is not a picture, leaves the placeholder with its name
    // wherever it is shown, and only there.
    void aMissingScreenshotLeavesItsPlaceholder_data()
    {
        QTest::addColumn<QByteArray>("presentationFile");
        // An empty array stands for no file at all; the test below then writes nothing into the
        // folder.
        QTest::newRow("missing") << QByteArray();
        // Begins with the PNG signature but holds no image data, so a look at the first bytes
        // alone would take it for a picture.
        QTest::newRow("not an image") << QByteArray("\x89PNG\r\n\x1a\n truncated");
    }
    void aMissingScreenshotLeavesItsPlaceholder()
    {
        QFETCH(QByteArray, presentationFile);
        QTemporaryDir folder;
        // The other picture is supplied, so PresentationHelp is the one picture Detailed Help can
        // miss.
        QVERIFY(copyBuiltIn(QStringLiteral("ReviewTimelineHelp.png"), folder.path()));
        if (!presentationFile.isEmpty()) {
            QFile f(folder.filePath(QStringLiteral("PresentationHelp.png")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(presentationFile);
        }
        // Declared after the folder, so the windows are gone before the temporary files are
        // deleted.
        HelpWindows help(m_engine.get(), std::make_unique<HelpImages>(folder.path()));

        for (Screen screen : {Screen::DetailedHelp, Screen::Students}) {
            help.open(screen);
            QQuickWindow *window = help.window(screen);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(missingPictures(window), QStringList{"PresentationHelp"});
            const QList<QQuickItem *> placeholders =
                findAllNamed(window->contentItem(), QStringLiteral("missingHelpImage"));
            // Hidden placeholders are passed over. With one picture missing, exactly one pair of
            // texts is expected; a second visible placeholder would add its own texts and fail the
            // comparison.
            QStringList shown;
            for (QQuickItem *p : placeholders)
                if (p->isVisible())
                    shown << visibleTexts(p);
            QCOMPARE(shown, (QStringList{"Missing help image", "PresentationHelp"}));
            for (QQuickItem *p : placeholders)
                if (p->isVisible())
                    QCOMPARE(p->height(), 120.0);
            if (screen == Screen::Students)
                saveScreenshot(window, QStringLiteral("help-students-missing-image.png"));
            window->close();
        }
        // This window was closed in the loop, but closing keeps its items, so they can still be
        // read.
        QCOMPARE(shownPictures(help.window(Screen::DetailedHelp)),
                 QStringList{"ReviewTimelineHelp"});
    }

    // Keys sit in a column of their own, left-aligned, with the actions beside it.
    void theKeyTableKeepsItsColumn()
    {
        m_help->open(Screen::Students);
        QQuickWindow *window = m_help->window(Screen::Students);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<QQuickItem *> keys =
            findAllNamed(window->contentItem(), QStringLiteral("helpShortcutKeys"));
        // Checked before first() is called below, which must not be used on an empty list.
        QCOMPARE(keys.size(), 11);
        // Scene coordinates make the rows comparable however deeply each key is nested; the first
        // key sets the edge the others must share.
        const qreal left = keys.first()->mapToScene(QPointF()).x();
        for (QQuickItem *k : keys) {
            QCOMPARE(k->width(), 130.0);
            QCOMPARE(k->mapToScene(QPointF()).x(), left);
            QCOMPARE(k->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        }
        window->close();
    }
};

QTEST_MAIN(TestHelpScreens)
#include "tst_helpscreens.moc"
