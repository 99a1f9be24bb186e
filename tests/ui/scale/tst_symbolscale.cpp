/*
 * Checks symbol images at two levels: the provider called directly, then a small QML window whose
 * icons fetch through it. For the window, a recording subclass of the provider stores the size
 * requested for each symbol, and the test compares it with the logical size times the screen's
 * scale. That scale is read once at start-up, so one run covers one scale factor.
 */
#include "QuickItems.h"
#include "appsetup/QmlEngineSetup.h"
#include "ui/SymbolImageProvider.h"

#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Pulls the statically linked QML plugin into the executable, so that the screen's import of
// Tarnwick.Ui can resolve.
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

namespace {

// The provider the screens use, noting the device sizes the scene asks it for.
class NotingProvider : public ui::SymbolImageProvider {
public:
    // Notes the request, then leaves the drawing to the real provider, so the scene gets the usual
    // images.
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        {
            // The inner block releases the lock before the image is drawn, so it covers the table
            // alone.
            QMutexLocker lock(&m_mutex);
            // The key drops any query, so "calendar?tint=ff0000" is noted as "calendar". A later
            // request for the same symbol replaces the earlier size.
            m_asked.insert(id.section(QLatin1Char('?'), 0, 0), requestedSize);
        }
        return ui::SymbolImageProvider::requestPixmap(id, size, requestedSize);
    }
    QSize asked(const QString &symbol)
    {
        // A symbol that was never requested yields an invalid QSize, which fails the comparison
        // with an expected size.
        QMutexLocker lock(&m_mutex);
        return m_asked.value(symbol);
    }

private:
    QMutex m_mutex;
    QHash<QString, QSize> m_asked;
};

// (Not a raw string: moc reads "//" in one as a comment.)
const QByteArray kScreen =
    "import QtQuick\n"
    "import QtQuick.Controls\n"
    "import Tarnwick.Ui\n"
    "\n"
    "ApplicationWindow {\n"
    "    width: 300; height: 200; visible: true\n"
    "    Row {\n"
    "        SymbolIcon { objectName: \"symbol\"; symbol: \"calendar\"; size: 20 }\n"
    "        SymbolIcon { objectName: \"large\"; symbol: \"video\"; size: Theme.largeSymbolSize }\n"
    "        ToolButton {\n"
    "            objectName: \"button\"\n"
    "            display: AbstractButton.IconOnly\n"
    "            icon.source: \"image://symbol/eye.fill\"\n"
    "            icon.width: 16\n"
    "            icon.height: 16\n"
    "        }\n"
    "    }\n"
    "}\n";

// Depth-first search for an icon image whose status is 1 (ready). It returns null while the image
// is still loading, so callers have to retry.
QQuickItem *loadedIcon(QQuickItem *item)
{
    if (item->inherits("QQuickIconImage") && item->property("status").toInt() == 1)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = loadedIcon(child))
            return found;
    return nullptr;
}

} // namespace

// Symbols keep their size on screen at every scale factor, and are drawn from as many device
// pixels as the screen has for them.
class TestSymbolScale : public QObject {
    Q_OBJECT

    qreal m_scale = 1;

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qGuiApp);
        // Kept for the whole run: the window's own ratio must match it, and the expected device
        // sizes are derived from it.
        m_scale = qGuiApp->devicePixelRatio();
        qInfo() << "scale" << m_scale;
    }

    // What the provider serves is what was asked for, in device pixels, and it says so.
    void servesTheDevicePixelsAskedFor_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::newRow("toolbar") << "square.and.arrow.down" << QSize(20, 20);
        QTest::newRow("toolbar doubled") << "square.and.arrow.down" << QSize(40, 40);
        QTest::newRow("row, one and a half") << "eye.fill" << QSize(24, 24);
        QTest::newRow("empty state") << "video" << QSize(48, 48);
        QTest::newRow("empty state doubled") << "video" << QSize(96, 96);
        // The query travels inside the id and must not affect the size.
        QTest::newRow("tinted") << "calendar?tint=ff0000" << QSize(32, 32);
    }
    void servesTheDevicePixelsAskedFor()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        ui::SymbolImageProvider provider;
        QSize reported;
        const QPixmap pixmap = provider.requestPixmap(id, &reported, requested);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), requested);
        QCOMPARE(reported, requested);
        // A ratio of 1 means the pixmap's size is already in device pixels; any other value would
        // make it count as a different logical size.
        QCOMPARE(pixmap.devicePixelRatio(), 1.0);
    }

    // On a screen: the same logical sizes at every scale, from sharp, full-resolution images.
    void symbolsKeepTheirSizeOnScreen()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The engine takes ownership of the provider, so this pointer is valid only while the
        // engine lives. It is registered before the QML loads, so that the first requests are
        // noted too.
        auto *provider = new NotingProvider;
        engine.addImageProvider(QLatin1String(ui::SymbolImageProvider::kProviderId), provider);
        engine.loadData(kScreen);
        // Guards the first() below: a QML error leaves the list empty.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->devicePixelRatio(), m_scale);

        struct Expect {
            const char *item;
            const char *symbol;
            int size;
        };
        // The second entry also pins Theme.largeSymbolSize to 48, as the screen takes its size
        // from there.
        for (const Expect &e : {Expect{"symbol", "calendar", 20}, Expect{"large", "video", 48}}) {
            QQuickItem *symbol = findNamed(window->contentItem(), QString::fromLatin1(e.item));
            QVERIFY(symbol);
            // Retried because the image may become ready after the window is exposed; the sizes
            // below are read only then.
            QTRY_COMPARE(symbol->property("status").toInt(), 1 /* Image.Ready */);
            QCOMPARE(symbol->width(), qreal(e.size));
            QCOMPARE(symbol->implicitWidth(), qreal(e.size));
            QCOMPARE(symbol->property("paintedWidth").toReal(), qreal(e.size));
            // At a scale of 1.5, size 20 must be requested as 30 pixels and size 48 as 72, while
            // the item's width stays 20 or 48.
            const int device = qRound(e.size * m_scale);
            QCOMPARE(provider->asked(QString::fromLatin1(e.symbol)), QSize(device, device));
        }

        // A button's icon is as large as it is told.
        QQuickItem *button = findNamed(window->contentItem(), QStringLiteral("button"));
        QVERIFY(button);
        QQuickItem *icon = nullptr;
        // The assignment runs again on each retry, so icon ends up holding the loaded item used
        // below.
        QTRY_VERIFY((icon = loadedIcon(button)));
        QCOMPARE(icon->implicitWidth(), 16.0);
        QCOMPARE(icon->implicitHeight(), 16.0);
        const int device = qRound(16 * m_scale);
        QCOMPARE(provider->asked(QStringLiteral("eye.fill")), QSize(device, device));
        // The scale in the name, as in symbols-1.5x.png, keeps runs at different scales from
        // overwriting each other.
        saveScreenshot(window, QStringLiteral("symbols-%1x.png").arg(m_scale));
    }
};

QTEST_MAIN(TestSymbolScale)
#include "tst_symbolscale.moc"
