#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWindow;

namespace tarnwick::shell {

// Where the main window was and how large, from one run to the next (QSettings). Only a
// window's normal frame is kept: neither full screen (the presentation) nor maximized
// replaces it, so the window comes back as the user last placed it.
class WindowFrameMemory : public QObject {
    Q_OBJECT

public:
    struct Frame {
        QRect geometry;
        bool maximized = false;
    };

    explicit WindowFrameMemory(QString settingsGroup = QStringLiteral("mainWindow"),
                               QObject *parent = nullptr);
    ~WindowFrameMemory() override;

    // The frame of the last run, fitted to the screens there are now; none on a first run.
    std::optional<Frame> recalled(QSize minimumSize) const;
    // A saved frame moved and shrunk to lie on one of the screens' areas: on the screen it
    // overlaps most, or the first one. Unchanged when it lies on one already.
    static QRect fitted(QRect saved, const QList<QRect> &screens, QSize minimumSize);

    // Keeps the window's normal frame from now on.
    void follow(QWindow *window);
    // Writes what the window last showed.
    void save();

private:
    void noteFrame();

    QString m_group;
    QPointer<QWindow> m_window;
    QRect m_normalGeometry;
    bool m_maximized = false;
};

} // namespace tarnwick::shell
