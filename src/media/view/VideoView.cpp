#include "media/view/VideoView.h"

#include "media/MediaLog.h"
#include "media/Player.h"
#include "media/RenderContext.h"
#include "colour/ColourShader.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QThread>
#include <atomic>
#include <mpv/render_gl.h>

namespace tarnwick::media {

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Lives on the view's thread; mpv's threads post to it when a frame is due. Deleted only
// after the render context is gone, so mpv never posts to a dead object.
class FrameRelay : public QObject {
public:
    explicit FrameRelay(QQuickItem *view) : m_view(view) {}

    void frameDue()
    {
        if (m_queued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_queued = false;
                if (m_view)
                    m_view->update();
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QQuickItem> m_view;
    std::atomic<bool> m_queued{false};
};

// The colour correction as a pass of its own: mpv draws into a texture the size of the view,
// which this draws into the view's framebuffer through the correction's shader. Strength and
// split are uniforms, so a change costs nothing but the next frame.
class CorrectionPass {
public:
    // Where mpv should draw; null when the shader cannot be used (the frame is drawn as it is).
    QOpenGLFramebufferObject *source(const QSize &size)
    {
        if (m_failed)
            return nullptr;
        if (!m_program && !build())
            return nullptr;
        if (!m_source || m_source->size() != size) {
            QOpenGLFramebufferObjectFormat format;
            format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
            m_source = std::make_unique<QOpenGLFramebufferObject>(size, format);
        }
        return m_source.get();
    }

    void draw(QOpenGLFramebufferObject *target, const colour::Correction &correction,
              float split)
    {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        target->bind();
        gl->glViewport(0, 0, target->width(), target->height());
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_SCISSOR_TEST);
        m_program->bind();
        const colour::Parameters &p = correction.parameters;
        m_program->setUniformValue(colour::kUniformSource, 0);
        m_program->setUniformValue(colour::kUniformRedCompensation, p.redCompensation);
        m_program->setUniformValue(colour::kUniformLow, p.low[0], p.low[1], p.low[2]);
        m_program->setUniformValue(colour::kUniformHigh, p.high[0], p.high[1], p.high[2]);
        m_program->setUniformValue(colour::kUniformStrength, correction.strength);
        m_program->setUniformValue(colour::kUniformSplit, split);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, m_source->texture());
        QOpenGLVertexArrayObject::Binder vao(&m_vao);
        m_quad.bind();
        m_program->enableAttributeArray(colour::kAttributePosition);
        m_program->setAttributeBuffer(colour::kAttributePosition, GL_FLOAT, 0, 2);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        m_program->disableAttributeArray(colour::kAttributePosition);
        m_quad.release();
        m_program->release();
    }

private:
    bool build()
    {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        const colour::ShaderDialect dialect =
            context->isOpenGLES() ? colour::ShaderDialect::Es
            : context->format().profile() == QSurfaceFormat::CoreProfile
                ? colour::ShaderDialect::Core
                : colour::ShaderDialect::Legacy;
        const colour::ShaderSource source = colour::correctionShader(dialect);
        auto program = std::make_unique<QOpenGLShaderProgram>();
        if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, source.vertex) ||
            !program->addShaderFromSourceCode(QOpenGLShader::Fragment, source.fragment) ||
            (program->bindAttributeLocation(colour::kAttributePosition, 0), !program->link())) {
            qCWarning(lcMedia).noquote()
                << "colour correction not drawn: its shader failed:" << program->log();
            m_failed = true;
            return false;
        }
        m_vao.create();
        QOpenGLVertexArrayObject::Binder vao(&m_vao);
        static constexpr GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        m_quad.create();
        m_quad.bind();
        m_quad.allocate(corners, sizeof corners);
        m_quad.release();
        m_program = std::move(program);
        return true;
    }

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    std::unique_ptr<QOpenGLFramebufferObject> m_source;
    QOpenGLBuffer m_quad{QOpenGLBuffer::VertexBuffer};
    QOpenGLVertexArrayObject m_vao;
    bool m_failed = false;
};

class VideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~VideoRenderer() override { release(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    // Runs on the render thread while the view's thread waits, so the view and its player
    // can be read here.
    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *view = static_cast<VideoView *>(item);
        Player *player = view->player();
        m_correction = player ? player->colourCorrection() : colour::Correction{};
        m_split = float(std::clamp(view->splitPosition(), 0.0, 1.0));
        const std::shared_ptr<MpvCore> core = player ? player->core() : nullptr;
        if (core == m_core)
            return;
        release();
        m_core = core;
        if (!core)
            return;
        QString error;
        m_context = RenderContext::createOpenGL(core, &procAddress, nullptr, &error);
        if (!m_context) {
            qCWarning(lcMedia).noquote() << error;
            return;
        }
        m_relay = new FrameRelay(view);
        m_relay->moveToThread(view->thread());
        FrameRelay *relay = m_relay;
        m_context->setUpdateCallback([relay] { relay->frameDue(); });
        QMetaObject::invokeMethod(player, "attachRenderer", Qt::QueuedConnection);
    }

    void render() override
    {
        QOpenGLFramebufferObject *target = framebufferObject();
        if (!m_context) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        QOpenGLFramebufferObject *drawn =
            m_correction.isActive() && m_split < 1 ? pass().source(target->size()) : nullptr;
        QOpenGLFramebufferObject *into = drawn ? drawn : target;
        mpv_opengl_fbo fbo{int(into->handle()), into->width(), into->height(), 0};
        int flipY = 0;
        // The basic render loop renders on the view's thread, which must not wait for a
        // frame's display time.
        int block = QThread::currentThread() == QCoreApplication::instance()->thread() ? 0 : 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_context->render(params);
        if (drawn)
            m_pass->draw(target, m_correction, m_split);
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    CorrectionPass &pass()
    {
        if (!m_pass)
            m_pass = std::make_unique<CorrectionPass>();
        return *m_pass;
    }

    // On the render thread with its OpenGL context current: the render context goes first,
    // then the handle may.
    void release()
    {
        m_pass.reset();
        m_context.reset();
        if (m_relay) {
            m_relay->deleteLater();
            m_relay = nullptr;
        }
        m_core.reset();
    }

    std::shared_ptr<MpvCore> m_core;
    std::unique_ptr<RenderContext> m_context;
    FrameRelay *m_relay = nullptr;
    colour::Correction m_correction;
    float m_split = 0;
    std::unique_ptr<CorrectionPass> m_pass;
};

} // namespace

VideoView::VideoView(QQuickItem *parent) : QQuickFramebufferObject(parent) {}

VideoView::~VideoView() = default;

void VideoView::setPlayer(Player *player)
{
    if (player == m_player)
        return;
    disconnect(m_playerGone);
    disconnect(m_playerHandedOver);
    disconnect(m_playerColour);
    m_player = player;
    if (player) {
        if (!player->rendersVideo())
            qCWarning(lcMedia) << "VideoView given a player made without VideoOutput::Render";
        m_playerGone = connect(player, &QObject::destroyed, this, [this] { update(); });
        m_playerHandedOver =
            connect(player, &Player::handedOver, this, [this] { setPlayer(nullptr); });
        m_playerColour = connect(player, &Player::colourCorrectionChanged, this, [this] { update(); });
    }
    update();
    Q_EMIT playerChanged();
}

void VideoView::setSplitPosition(qreal position)
{
    if (qFuzzyCompare(position, m_splitPosition))
        return;
    m_splitPosition = position;
    update();
    Q_EMIT splitPositionChanged();
}

QQuickFramebufferObject::Renderer *VideoView::createRenderer() const
{
    return new VideoRenderer;
}

} // namespace tarnwick::media
