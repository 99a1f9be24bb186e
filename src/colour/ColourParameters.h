#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace tarnwick::colour {

// What the analysis of a clip found: how much red to take back from green, and the per-channel
// black and white points of the stretch that balances and brightens the picture. Channel values
// are in 0 … 1 of the encoded (not linear) signal.
struct Parameters {
    float redCompensation = 0;
    std::array<float, 3> low{0, 0, 0};
    std::array<float, 3> high{1, 1, 1};
    // The frames' statistics look like footage filmed under water.
    bool underwater = false;

    friend bool operator==(const Parameters &, const Parameters &) = default;

    // The text stored with the clip; empty parameters (never analysed) are stored as "".
    QString toText() const;
    // nullopt for "" and for text that is not what toText() writes, or out of range.
    static std::optional<Parameters> fromText(const QString &text);
    // Limited to what the formula handles: finite, ordered, inside 0 … 1.
    Parameters bounded() const;
};

// What a clip's picture goes through: its parameters at a strength (0 leaves it unchanged).
struct Correction {
    Parameters parameters;
    float strength = 0;

    bool isActive() const { return strength > 0; }
    friend bool operator==(const Correction &, const Correction &) = default;
    // Tells cached pictures made with different corrections apart; empty when inactive.
    QByteArray cacheKey() const;
};

// The clip's choice: Off, Auto (corrected when the analysis says it was filmed under water and
// the session corrects its clips) or On (corrected whatever the analysis says).
enum class Mode { Off, Auto, On };
QString modeText(Mode mode);
std::optional<Mode> modeFromText(const QString &text);

// The correction a clip is shown with; `parameters` nullopt when not analysed yet.
Correction effectiveCorrection(Mode mode, int strengthPercent, bool sessionCorrects,
                               const std::optional<Parameters> &parameters);

} // namespace tarnwick::colour
