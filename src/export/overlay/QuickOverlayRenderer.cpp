/*
 * Renders title cards and notes to images by drawing a QML stage in an off-screen window. The
 * first render call builds engine, stage and render control through ensureStage(), and they stay
 * for later calls. renderCard() and renderNote() set properties on that one stage and share
 * render(), which draws into an image with the software scene graph or into a framebuffer with
 * OpenGL. A failure is kept in m_error, and from then on the render calls return null images.
 */
#include "export/overlay/QuickOverlayRenderer.h"

#include "appsetup/QmlEngineSetup.h"
#include "export/ExportLogging.h"
#include "ui/DrawingBoard.h"

#include <QLocale>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtQml/qqmlextensionplugin.h>

// References the statically linked QML plugin so that the linker keeps it, and with it the stage's
// resources.
Q_IMPORT_QML_PLUGIN(Tarnwick_ExportPlugin)

namespace tarnwick::exporting {

QuickOverlayRenderer::QuickOverlayRenderer() = default;

QuickOverlayRenderer::~QuickOverlayRenderer()
{
    // The scene graph goes with its context current.
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    // The window owns the stage as its QObject child, so only the pointer is cleared.
    m_stage = nullptr;
    m_window.reset();
    m_control.reset();
    // The framebuffer frees OpenGL objects, so it has to go before doneCurrent().
    m_fbo.reset();
    if (m_context)
        m_context->doneCurrent();
}

bool QuickOverlayRenderer::ensureStage()
{
    if (m_stage)
        return true;
    if (!m_error.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    const auto measured = qScopeGuard([&] { m_setUpMs = timer.elapsed(); });
    m_software = QQuickWindow::graphicsApi() == QSGRendererInterface::Software ||
                 QQuickWindow::sceneGraphBackend() == QLatin1String("software");
    m_engine = appsetup::makeEngine();
    QQmlComponent component(m_engine.get(),
                            QUrl(QStringLiteral("qrc:/Tarnwick/Export/ExportStage.qml")));
    // Creation is split in two so that the board is set before the stage is completed and
    // Component.onCompleted runs.
    QObject *object = component.beginCreate(m_engine->rootContext());
    m_stage = qobject_cast<QQuickItem *>(object);
    if (m_stage) {
        m_board = new ui::DrawingBoard(m_stage);
        component.setInitialProperties(m_stage,
                                       {{QStringLiteral("board"), QVariant::fromValue(m_board)}});
    }
    component.completeCreate();
    if (!m_stage) {
        // Null when creation failed, otherwise a root that is not a QQuickItem and has no owner
        // yet.
        delete object;
        m_error = component.errorString();
        qCWarning(lcExport, "overlay stage: %s", qUtf8Printable(m_error));
        return false;
    }
    m_control = std::make_unique<QQuickRenderControl>();
    m_window = std::make_unique<QQuickWindow>(m_control.get());
    m_window->setColor(Qt::transparent);
    m_stage->setParentItem(m_window->contentItem());
    m_stage->setParent(m_window.get());
    if (!m_software) {
        m_context = std::make_unique<QOpenGLContext>();
        m_context->setFormat(QSurfaceFormat::defaultFormat());
        if (!m_context->create()) {
            m_error = QStringLiteral("No OpenGL context for the overlays.");
            return false;
        }
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->setFormat(m_context->format());
        m_surface->create();
        m_window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(m_context.get()));
    }
    return true;
}

QImage QuickOverlayRenderer::render(QSize size)
{
    // ensureStage() answers true as soon as m_stage exists, even after the OpenGL context failed,
    // so the error has to be checked here before m_context or m_surface is used.
    if (!m_error.isEmpty())
        return {};
    QElapsedTimer timer;
    timer.start();
    m_window->setGeometry(0, 0, size.width(), size.height());
    m_window->contentItem()->setSize(size);
    m_stage->setSize(size);
    if (m_software) {
        if (m_softwareTarget.size() != size)
            m_softwareTarget = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_softwareTarget.fill(Qt::transparent);
        m_window->setRenderTarget(QQuickRenderTarget::fromPaintDevice(&m_softwareTarget));
    } else {
        if (!m_context->makeCurrent(m_surface.get())) {
            m_error = QStringLiteral("The overlays' OpenGL context cannot be used.");
            return {};
        }
        if (!m_fbo || m_fbo->size() != size) {
            m_fbo = std::make_unique<QOpenGLFramebufferObject>(
                size, QOpenGLFramebufferObject::CombinedDepthStencil);
        }
        m_window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(m_fbo->texture(), size));
    }
    // The software scene graph draws into the paint device without a graphics device.
    if (!m_initialised && !m_software) {
        // Done once, with the context current and the graphics device already set on the window.
        if (!m_control->initialize()) {
            m_error = QStringLiteral("The overlays cannot be drawn off screen.");
            qCWarning(lcExport, "overlay stage: %s", qUtf8Printable(m_error));
            return {};
        }
        m_initialised = true;
    }
    // Polishing comes first, since sync copies the items' state into the scene graph that render
    // then draws.
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();
    // The next call clears and reuses the target, so the caller gets pixels of its own. Reading
    // the framebuffer needs the context still current.
    QImage image = m_software
                       ? m_softwareTarget.copy()
                       : m_fbo->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!m_software)
        m_context->doneCurrent();
    // The first render is timed apart from the later ones; a negative m_firstMs means none has
    // succeeded yet.
    if (m_firstMs < 0)
        m_firstMs = timer.elapsed();
    else
        m_longestMs = std::max(m_longestMs, timer.elapsed());
    return image;
}

QImage QuickOverlayRenderer::renderCard(const CardContent &card, QSize size)
{
    if (!ensureStage())
        return {};
    m_stage->setProperty("showsCard", true);
    m_stage->setProperty("studentName", card.studentName);
    m_stage->setProperty("title", card.title);
    m_stage->setProperty("dateText", card.date.isValid()
                                         ? QLocale().toString(card.date, QLocale::LongFormat)
                                         : QString());
    return render(size);
}

QImage QuickOverlayRenderer::renderNote(const NoteContent &note, QSize size)
{
    if (!ensureStage())
        return {};
    m_stage->setProperty("showsCard", false);
    // The stage keeps its properties between calls, so each note sets text, drawing and rectangle
    // anew; one left out would show the last note's.
    m_stage->setProperty("note", note.text);
    m_board->setDrawing(note.drawing);
    const QRect picture = note.pictureRect.isEmpty() ? QRect(QPoint(0, 0), size) : note.pictureRect;
    m_stage->setProperty("pictureRect", QRectF(picture));
    return render(size);
}

void QuickOverlayRenderer::warmUp(QSize size)
{
    // A card and a note at the size films mostly have: the target, the fonts' glyphs at
    // their sizes and the scene graph are ready before the first film.
    if (m_firstMs >= 0)
        return;
    const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789");
    renderCard({sample, sample, QDate::currentDate()}, size);
    // By now m_firstMs holds the card's time, so this one goes into m_longestMs, which is cleared
    // below.
    renderNote({sample}, size);
    // What follows is the films' own.
    m_longestMs = 0;
}

double QuickOverlayRenderer::fadeSeconds() const
{
    // The stage gives milliseconds, 250 making 0.25 s. Until it is built the answer is 0.3 s, so
    // it can change after the first render.
    return m_stage ? m_stage->property("fadeDuration").toInt() / 1000.0 : 0.3;
}

} // namespace tarnwick::exporting
