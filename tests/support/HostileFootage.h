#pragma once

// Real MP4 files whose headers state what no camera writes, made from generated footage by
// patching its boxes.

#include "model/Result.h"

#include <QDateTime>
#include <QString>

namespace tarnwick::test {

// The start the fragment of the hostile duration claims, in seconds: its stated duration
// comes out about as long.
constexpr double kClaimedStartSeconds = 6e14;

// A 1 s video-only fragmented file whose first fragment's decode time (tfdt) claims it starts
// `claimedSeconds` in.
Result<> makeFarFetchedFootage(const QString &path, const QDateTime &creationTime,
                               double claimedSeconds);

// A 1 s video-only file whose video sample entry's code starts with the control byte 0x01
// (0x01766331 in place of avc1).
Result<> makeControlCodeFootage(const QString &path, const QDateTime &creationTime);

} // namespace tarnwick::test
