#include "QuickItems.h"
#include "appsetup/QmlEngineSetup.h"
#include "shell/Application.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;
using namespace tarnwick::shell;

namespace {

// Pixels of the part of the image an item covers that differ clearly from the window's
// background: glyphs, where the item draws its text.
int inkPixels(const QImage &image, const QQuickItem *item, QColor background)
{
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal dpr = image.devicePixelRatio();
    const QRect area = QRect(int(scene.x() * dpr), int(scene.y() * dpr), int(scene.width() * dpr),
                             int(scene.height() * dpr))
                           .intersected(image.rect());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 60)
                ++ink;
    return ink;
}

} // namespace

// The window shown when the library cannot be opened, as the user sees it: big enough for
// its heading, the whole message and the Quit button, all of them drawn.
class TestStoreFailureWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(*qGuiApp); }

    // Whatever the window logs is a fault: a script error leaves it without a size.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void showsTheWholeMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("no Videos folder")
            << QStringLiteral("The library could not be opened. This account has no Videos "
                              "folder to keep it in.");
        QTest::newRow("damaged store")
            << QStringLiteral("The library “/home/instructor/Videos/Tarnwick/metadata.sqlite” "
                              "could not be opened. file is not a database");
        // A path without spaces breaks inside its words.
        QTest::newRow("long path")
            << QStringLiteral("The library “/media/instructor/"
                              "a-very-long-folder-name-without-any-spaces-at-all-to-break-at/"
                              "Videos/Tarnwick/metadata.sqlite” could not be opened. This "
                              "library was made by a newer version of Tarnwick.");
    }
    void showsTheWholeMessage()
    {
        QFETCH(QString, message);
        auto engine = makeEngine();
        QQuickWindow *window = showStoreFailure(*engine, message);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QQuickItem *heading = findNamed(window->contentItem(), QStringLiteral("heading"));
        QQuickItem *text = findNamed(window->contentItem(), QStringLiteral("message"));
        QQuickItem *quit = findButton(window->contentItem(), QStringLiteral("Quit"));
        QVERIFY(heading && text && quit);
        QCOMPARE(text->property("text").toString(), message);

        // Everything lies inside the window, the message wrapped at its width and not cut.
        const QRectF inside(0, 0, window->width(), window->height());
        QTRY_VERIFY2(window->height() >= 120, qPrintable(QString::number(window->height())));
        for (QQuickItem *item : {heading, text, quit}) {
            const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(!area.isEmpty() && inside.contains(area),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4×%5 in %6×%7")
                                    .arg(item->objectName())
                                    .arg(area.x())
                                    .arg(area.y())
                                    .arg(area.width())
                                    .arg(area.height())
                                    .arg(window->width())
                                    .arg(window->height())));
        }
        QVERIFY(!text->property("truncated").toBool());
        QVERIFY(text->property("contentHeight").toReal() <= text->height() + 0.5);
        QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
        // At a size one can read: every line at least 12 pixels high.
        const int lines = text->property("lineCount").toInt();
        QVERIFY(lines >= 1);
        QVERIFY2(text->height() / lines >= 12, qPrintable(QString::number(text->height())));

        // What is drawn: the glyphs of the heading and the message, in their places.
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const QString shot = saveScreenshot(
            window, QStringLiteral("store-failure-%1.png")
                        .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        // The margin's colour, around the text.
        const QColor background = image.pixelColor(2, 2);
        QVERIFY2(inkPixels(image, heading, background) > 200, qPrintable(shot));
        QVERIFY2(inkPixels(image, text, background) > 100 * lines, qPrintable(shot));
    }
};

QTEST_MAIN(TestStoreFailureWindow)
#include "tst_storefailurewindow.moc"
