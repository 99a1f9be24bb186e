#pragma once

#include <QVariant>

struct mpv_node;

namespace tarnwick::media {

// An mpv node as a variant: maps become QVariantMap, arrays QVariantList.
QVariant variantFromNode(const mpv_node &node);

} // namespace tarnwick::media
