#pragma once

// What a GoPro camera writes about itself into a file's moov/udta: the HiLight presses and
// the camera's identity. Pure functions over bytes that came from the file, so every length
// and count in them is checked against the bytes actually there.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick::media {

// The camera that recorded a file; fields are empty where the file does not say.
struct CameraIdentity {
    QString model;    // "HERO11 Black"
    QString firmware; // "H22.01.01.10.00"
    QString serial;

    bool isEmpty() const { return model.isEmpty() && firmware.isEmpty() && serial.isEmpty(); }
    friend bool operator==(const CameraIdentity &, const CameraIdentity &) = default;
};

// HiLight presses in milliseconds from the file's start, ascending, without repeats, and why
// any part was left unread.
struct HiLightRead {
    QList<qint64> milliseconds;
    QStringList problems;
};

// Everything read from the udta boxes of one file.
struct CameraBoxes {
    CameraIdentity camera;
    QList<qint64> hiLightMilliseconds; // ascending, no repeats
    QStringList problems;              // boxes skipped, each with its reason
};

// The payload of an HMMT box (HERO5 and earlier): a big-endian 32-bit count, then that many
// 32-bit offsets. Cameras write a fixed-size box, so zeros may follow the offsets. A count
// larger than the payload holds is refused whole.
HiLightRead parseHmmt(QByteArrayView payload);

// What one GPMF payload (key–length–value, big-endian, 32-bit aligned, type 0 nesting)
// found.
struct GpmfRead {
    QList<qint64> hiLightMilliseconds; // MANL values inside HLMT
    QString model;                     // MINF
    QString serial;                    // CASN
    QString firmware;                  // FMWR
    QStringList problems;
};
GpmfRead parseGpmf(QByteArrayView payload);

// The children of a udta box (its payload): FIRM, CAME, HMMT and GPMF, each bounded by the
// payload. A child that runs past the end is skipped with a reason and ends the walk.
CameraBoxes parseUdta(QByteArrayView payload);

// A GoPro firmware string's model ("HD5.02.02.60.00" → "HERO5 Black"); empty when unknown.
QString cameraModelForFirmware(const QString &firmware);

// The first day the named model was sold; invalid when unknown.
QDate cameraModelReleaseDate(const QString &model);

// Printable text of a fixed-length string field: stops at the first NUL, drops control
// characters, trims.
QString cameraText(QByteArrayView bytes);

// Reads the udta boxes of moov from an MP4 file with bounded reads of the box headers only
// (the media data is skipped by seeking). Blocks on file I/O.
CameraBoxes readCameraBoxes(const QString &path);

} // namespace tarnwick::media
