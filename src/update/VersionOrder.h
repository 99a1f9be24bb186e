#pragma once

#include <QStringView>

namespace tarnwick::update {

// Orders two version texts the way people read them: runs of digits compare by their value
// (1.10 after 1.9, 2.0 after 1.12, 007 equal to 7), everything else character by character.
// Negative, zero or positive, as a before, equal to or after b.
int compareVersions(QStringView a, QStringView b);

// Whether the published version orders after the running one.
inline bool isNewerVersion(QStringView published, QStringView running)
{
    return compareVersions(published, running) > 0;
}

} // namespace tarnwick::update
