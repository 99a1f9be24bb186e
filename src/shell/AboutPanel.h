#pragma once

#include "help/KeptWindow.h"
#include "shell/AboutTexts.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqml.h>

class QQmlEngine;
class QQuickWindow;

namespace tarnwick::shell {

// The about panel: the application's icon, name, version and build number, and the credits.
// One window, shown again each time it is asked for.
class AboutPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT FINAL)
    Q_PROPERTY(QString credits READ credits CONSTANT FINAL)
    Q_PROPERTY(QUrl icon READ icon CONSTANT FINAL)

public:
    // The window is made in `engine`, which must outlive this object.
    AboutPanel(QQmlEngine *engine, const BuildFacts &build, QObject *parent = nullptr);
    ~AboutPanel() override;

    QString applicationName() const { return m_texts.applicationName; }
    QString version() const { return m_texts.version; }
    QString buildNumber() const { return m_texts.buildNumber; }
    QString credits() const { return m_texts.credits; }
    QUrl icon() const;

    void show();
    // Null until first shown.
    QQuickWindow *window() const { return m_window.window(); }

private:
    QQmlEngine *m_engine;
    AboutTexts m_texts;
    help::KeptWindow m_window;
};

} // namespace tarnwick::shell
