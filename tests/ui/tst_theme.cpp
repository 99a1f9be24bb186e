/*
 * Loads a small QML object whose properties are bound to the theme, then switches the application
 * palette from light to dark and back and reads the bound values from C++. The same reader object
 * lives through all the switches, so a value that changes must have come through its binding.
 */
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Pulls the statically linked QML module into the executable; without it the reader's import of
// Tarnwick.Ui could not be resolved.
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)

namespace {

QPalette paletteOf(const QColor &window, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::Text, text);
    return palette;
}

// What a screen reads from the theme.
const QByteArray kReader = R"(
import QtQuick
import Tarnwick.Ui

QtObject {
    readonly property bool isDark: Theme.isDark
    readonly property color window: Theme.window
    readonly property color windowText: Theme.windowText
    readonly property color stage: Theme.stage
    readonly property color stageText: Theme.stageText
}
)";

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The desktop's roles follow the application palette as it changes between light and dark;
    // the stage stays black with white text under both.
    void followsTheDesktopPaletteButNotOnStage()
    {
        const QPalette light = paletteOf(QColor(0xef, 0xef, 0xef), Qt::black);
        const QPalette dark = paletteOf(QColor(0x2a, 0x2e, 0x32), QColor(0xfc, 0xfc, 0xfc));
        // Set before the engine exists, so that the first readings are of a known light palette
        // and not of the desktop the test runs on.
        QGuiApplication::setPalette(light);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kReader, QUrl(QStringLiteral("qrc:/tst_theme/Reader.qml")));
        std::unique_ptr<QObject> reader(component.create());
        // A failed import or a misspelt property shows up here as a null object, with the QML
        // error as the message.
        QVERIFY2(reader, qPrintable(component.errorString()));

        QCOMPARE(reader->property("isDark").toBool(), false);
        QCOMPARE(reader->property("window").value<QColor>(), light.color(QPalette::Window));
        QCOMPARE(reader->property("windowText").value<QColor>(), QColor(Qt::black));

        QGuiApplication::setPalette(dark);
        // Only isDark is waited for. The colours below are compared at once, so they must have
        // changed by the time isDark does.
        QTRY_COMPARE(reader->property("isDark").toBool(), true);
        QCOMPARE(reader->property("window").value<QColor>(), dark.color(QPalette::Window));
        QCOMPARE(reader->property("windowText").value<QColor>(), dark.color(QPalette::WindowText));
        QCOMPARE(reader->property("stage").value<QColor>(), QColor(Qt::black));
        QCOMPARE(reader->property("stageText").value<QColor>(), QColor(Qt::white));

        QGuiApplication::setPalette(light);
        QTRY_COMPARE(reader->property("isDark").toBool(), false);
        QCOMPARE(reader->property("stage").value<QColor>(), QColor(Qt::black));
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
