#pragma once

#include "export/OverlayRenderer.h"

#include <QElapsedTimer>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;

namespace tarnwick::ui {
class DrawingBoard;
} // namespace tarnwick::ui

namespace tarnwick::exporting {

// Renders ExportStage.qml off screen: through OpenGL into a framebuffer object where the
// scene graph is OpenGL (the application), into an image where it is the software one (the
// command line). Main thread only.
class QuickOverlayRenderer : public OverlayRenderer {
public:
    QuickOverlayRenderer();
    ~QuickOverlayRenderer() override;

    void prepare() override { ensureStage(); }
    // Draws once, unseen, so that the scene graph has started before the first film's overlays.
    void warmUp(QSize size = QSize(1920, 1080));
    QImage renderCard(const CardContent &card, QSize size) override;
    QImage renderNote(const NoteContent &note, QSize size) override;
    double fadeSeconds() const override;

    // The error that kept the stage from loading; empty when it renders.
    QString error() const { return m_error; }
    // The first render (the scene graph starts) and the longest after it, milliseconds; the
    // set-up of the QML engine and the stage. The benchmark prints them.
    qint64 firstRenderMs() const { return m_firstMs; }
    qint64 longestRenderMs() const { return m_longestMs; }
    qint64 setUpMs() const { return m_setUpMs; }

private:
    bool ensureStage();
    QImage render(QSize size);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    QQuickItem *m_stage = nullptr;
    ui::DrawingBoard *m_board = nullptr; // the stage's, shown by the debrief's drawing items
    QImage m_softwareTarget;
    bool m_software = false;
    bool m_initialised = false;
    QString m_error;
    qint64 m_longestMs = 0;
    qint64 m_firstMs = -1;
    qint64 m_setUpMs = 0;
};

} // namespace tarnwick::exporting
