#pragma once

#include "colour/ColourParameters.h"

#include <QByteArray>

namespace tarnwick::colour {

// The formula of ColourFormula as an OpenGL fragment shader over a video texture, with its
// uniforms. `header` is the version line and precision the context needs (see shaderHeader).
struct ShaderSource {
    QByteArray vertex;
    QByteArray fragment;
};

enum class ShaderDialect { Legacy, Core, Es };
ShaderSource correctionShader(ShaderDialect dialect);

// Uniform names; `split` is the fraction of the width, from the left, drawn uncorrected.
inline constexpr const char *kUniformSource = "source";
inline constexpr const char *kUniformRedCompensation = "redCompensation";
inline constexpr const char *kUniformLow = "lowPoint";
inline constexpr const char *kUniformHigh = "highPoint";
inline constexpr const char *kUniformStrength = "strength";
inline constexpr const char *kUniformSplit = "split";
inline constexpr const char *kAttributePosition = "position";

} // namespace tarnwick::colour
