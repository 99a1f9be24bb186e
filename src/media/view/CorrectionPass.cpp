/*
 * Draws a video frame through the colour correction shader in two steps: source hands out a
 * texture-backed framebuffer for the caller to draw the video into, and draw then paints that
 * texture over the target. The shader and its quad are built on the first call to source, and the
 * framebuffer is kept until the size changes. A current OpenGL context is needed throughout.
 */
#include "media/view/CorrectionPass.h"

#include "colour/ColourShader.h"
#include "media/MediaLog.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace tarnwick::media {

QOpenGLFramebufferObject *CorrectionPass::source(const QSize &size)
{
    // A failed build is remembered, so the shader isn't compiled and logged again for each frame.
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

// Call only after source has returned a framebuffer: the program and the texture are used without
// a check.
void CorrectionPass::draw(QOpenGLFramebufferObject *target, const colour::Correction &correction,
                          float split)
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    target->bind();
    gl->glViewport(0, 0, target->width(), target->height());
    // Blending, depth test or scissor left on by earlier drawing could mix or cut the picture.
    // They are not switched back on afterwards.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    m_program->bind();
    const colour::Parameters &p = correction.parameters;
    // The sampler reads texture unit 0, the one activated for the source below.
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

bool CorrectionPass::build()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // The shader text must suit the context: OpenGL ES, desktop core profile, or an older desktop
    // profile.
    const colour::ShaderDialect dialect =
        context->isOpenGLES() ? colour::ShaderDialect::Es
        : context->format().profile() == QSurfaceFormat::CoreProfile
            ? colour::ShaderDialect::Core
            : colour::ShaderDialect::Legacy;
    const colour::ShaderSource source = colour::correctionShader(dialect);
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // The comma expression binds the attribute's location before linking, since a binding takes
    // effect only at link time; the link's result decides the condition.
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
    // Four x, y corners in clip space; as a triangle strip they make two triangles that cover the
    // whole viewport.
    static constexpr GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    m_quad.create();
    m_quad.bind();
    m_quad.allocate(corners, sizeof corners);
    m_quad.release();
    // Stored last, so a program that is set means the quad and vertex array are ready too.
    m_program = std::move(program);
    return true;
}

} // namespace tarnwick::media
