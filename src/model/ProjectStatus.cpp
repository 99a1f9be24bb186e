/*
 * Converts a status to its stored text and back; an unlisted value falls back to "review", while
 * an unlisted text gives nullopt.
 */
#include "model/ProjectStatus.h"

namespace tarnwick {

QString projectStatusText(ProjectStatus status)
{
    switch (status) {
    case ProjectStatus::Review:
        return QStringLiteral("review");
    case ProjectStatus::Presented:
        return QStringLiteral("presented");
    }
    return QStringLiteral("review");
}

std::optional<ProjectStatus> projectStatusFromText(const QString &text)
{
    // The comparison is case-sensitive, so "Review" is not recognised.
    if (text == QLatin1String("review"))
        return ProjectStatus::Review;
    if (text == QLatin1String("presented"))
        return ProjectStatus::Presented;
    return std::nullopt;
}

} // namespace tarnwick
