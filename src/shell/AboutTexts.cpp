/*
 * Fills in the about panel's texts from the build's facts, putting a fallback in place of each
 * empty one.
 */
#include "shell/AboutTexts.h"

namespace tarnwick {

namespace {

QString orElse(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

AboutTexts AboutTexts::of(const BuildFacts &build)
{
    AboutTexts texts;
    texts.applicationName = QStringLiteral("Tarnwick");
    texts.version = orElse(build.version, "1.0");
    texts.buildNumber = orElse(build.buildNumber, "unknown");
    // Takes the build number after its fallback, so the credits and the panel's own field agree:
    // with no facts at all the text ends in "Build: unknown" and "Built: unknown" on two lines.
    texts.credits = QStringLiteral("Tarnwick helps dive instructors import GoPro footage, review "
                                   "clips, add timed notes, and present a sequenced debrief.\n\n"
                                   "Built for fast post-dive review and fullscreen student "
                                   "feedback.\n\nBuild: ") +
                    texts.buildNumber + QStringLiteral("\nBuilt: ") +
                    orElse(build.buildTime, "unknown");
    return texts;
}

} // namespace tarnwick
