#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace tarnwick {

namespace ProjectStatusNs {
Q_NAMESPACE
enum class ProjectStatus { Review, Presented };
Q_ENUM_NS(ProjectStatus)
} // namespace ProjectStatusNs

using ProjectStatus = ProjectStatusNs::ProjectStatus;

// The stored texts "review" and "presented".
QString projectStatusText(ProjectStatus status);
std::optional<ProjectStatus> projectStatusFromText(const QString &text);

} // namespace tarnwick
