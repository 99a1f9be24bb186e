#pragma once

#include "colour/ColourParameters.h"

#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <memory>

namespace tarnwick::media {

// The colour correction as a pass of its own: the video is drawn into a texture the size of
// the view, which this draws into the view's framebuffer through the correction's shader.
// Strength and split are uniforms, so a change costs nothing but the next frame. Made, used
// and destroyed with one OpenGL context current.
class CorrectionPass {
public:
    // Where the video should be drawn; null when the shader cannot be used (the frame is then
    // drawn as it is).
    QOpenGLFramebufferObject *source(const QSize &size);
    // The source through the correction into `target`; the share `split` of the width from
    // the left is left as it is.
    void draw(QOpenGLFramebufferObject *target, const colour::Correction &correction, float split);

private:
    bool build();

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    std::unique_ptr<QOpenGLFramebufferObject> m_source;
    QOpenGLBuffer m_quad{QOpenGLBuffer::VertexBuffer};
    QOpenGLVertexArrayObject m_vao;
    bool m_failed = false;
};

} // namespace tarnwick::media
