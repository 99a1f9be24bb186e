/*
 * Assembles the GLSL source of the correction for three shader dialects. The two shader bodies are
 * shared and written in the older attribute and varying style; header() puts a dialect's version
 * line in front, with macros that adapt the body to it. The fragment body divides by highPoint
 * minus lowPoint unguarded, so the uniforms must come from bounded parameters.
 */
#include "colour/ColourShader.h"

namespace tarnwick::colour {

namespace {

QByteArray header(ShaderDialect dialect, bool fragment)
{
    switch (dialect) {
    case ShaderDialect::Core:
        // The macros turn varying into an input here and an output in the vertex shader, so one
        // body serves both styles.
        return fragment ? "#version 150\n#define varying in\nout vec4 fragColour;\n"
                          "#define FRAG_COLOUR fragColour\n#define texture2D texture\n"
                        : "#version 150\n#define attribute in\n#define varying out\n";
    case ShaderDialect::Es:
        return fragment ? "#version 100\nprecision highp float;\n#define FRAG_COLOUR gl_FragColor\n"
                        : "#version 100\n";
    case ShaderDialect::Legacy:
        break;
    }
    return fragment ? "#version 120\n#define FRAG_COLOUR gl_FragColor\n" : "#version 120\n";
}

// Position runs from -1 to 1 and the texture coordinate from 0 to 1: -1 gives 0 and 1 gives 1.
constexpr const char *kVertex = R"glsl(
attribute vec2 position;
varying vec2 coordinate;
void main()
{
    coordinate = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)glsl";

// correctPixel, written again for the GPU.
constexpr const char *kFragment = R"glsl(
uniform sampler2D source;
uniform float redCompensation;
uniform vec3 lowPoint;
uniform vec3 highPoint;
uniform float strength;
uniform float split;
varying vec2 coordinate;
void main()
{
    vec4 texel = texture2D(source, coordinate);
    vec3 rgb = texel.rgb;
    vec3 c = rgb;
    c.r = rgb.r + redCompensation * (1.0 - rgb.r) * rgb.g;
    vec3 stretched = clamp((c - lowPoint) / (highPoint - lowPoint), 0.0, 1.0);
    float s = coordinate.x < split ? 0.0 : strength;
    FRAG_COLOUR = vec4(rgb + s * (stretched - rgb), texel.a);
}
)glsl";

} // namespace

ShaderSource correctionShader(ShaderDialect dialect)
{
    // The header goes first because GLSL wants #version ahead of other code.
    return {header(dialect, false) + kVertex, header(dialect, true) + kFragment};
}

} // namespace tarnwick::colour
