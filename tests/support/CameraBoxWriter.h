#pragma once

// Writes the boxes a GoPro camera keeps in moov/udta (HiLights, firmware, GPMF identity)
// into generated footage, for tests that need a camera's own marks.

#include "model/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tarnwick::test {

// An MP4 box: 32-bit big-endian size, four-character type, payload. sizeOverride, when not
// negative, is written in place of the real size (for boxes that lie about it).
QByteArray mp4Box(const char *type, const QByteArray &payload, qint64 sizeOverride = -1);

// An HMMT payload: count (or countOverride), then the offsets, then zero slots up to
// `slots` entries as cameras pad the box.
QByteArray hmmtPayload(const QList<quint32> &milliseconds, qint64 countOverride = -1,
                       int slots = 0);

// One GPMF entry: key, type, size, big-endian repeat, payload padded to 32 bits.
QByteArray gpmfEntry(const char *key, char type, quint8 size, quint16 repeat,
                     const QByteArray &payload);
// A nested entry (type 0) around already packed entries.
QByteArray gpmfNest(const char *key, const QByteArray &entries);
// A text entry of type 'c'.
QByteArray gpmfText(const char *key, const QByteArray &text);
// HLMT holding one MANL entry per press.
QByteArray gpmfHiLights(const QList<quint32> &milliseconds);

// What a camera of one model writes: FIRM box and a GPMF box naming firmware, model and serial; an
// HMMT box when hmmt is true (older models), else the presses in GPMF.
QByteArray cameraUdta(const QByteArray &firmware, const QByteArray &model, const QByteArray &serial,
                      const QList<quint32> &hiLights, bool hmmt);

// Appends a udta box with the payload to the file's moov, which must be the last top-level
// box (ffmpeg's default): nothing else moves.
Result<> appendUdta(const QString &path, const QByteArray &udtaPayload);

} // namespace tarnwick::test
