// The bounded walk from a file's top-level boxes to moov/udta.

#include "media/CameraBoxes.h"

#include <QFile>
#include <QtEndian>
#include <limits>
#include <optional>

namespace tarnwick::media {

namespace {

// Cameras write a few kilobytes of udta; more is not a camera's and is not read.
constexpr qint64 kLargestUdta = 1 << 20;
// A file of nothing but empty boxes could otherwise keep the walk seeking for long.
constexpr int kMostBoxesPerLevel = 4096;

struct BoxHeader {
    QByteArray type;
    qint64 start = 0;
    qint64 headerSize = 0;
    qint64 size = 0; // the whole box, header included
};

// The box at `at` within [at, end), or none when its header is cut short or its size runs
// past end.
std::optional<BoxHeader> boxAt(QFile &file, qint64 at, qint64 end)
{
    if (end - at < 8 || !file.seek(at))
        return std::nullopt;
    const QByteArray head = file.read(8);
    if (head.size() != 8)
        return std::nullopt;
    BoxHeader box{head.mid(4, 4), at, 8, qint64(qFromBigEndian<quint32>(head.constData()))};
    if (box.size == 1) {
        const QByteArray large = file.read(8);
        if (large.size() != 8)
            return std::nullopt;
        const quint64 size = qFromBigEndian<quint64>(large.constData());
        if (size > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        box.size = qint64(size);
        box.headerSize = 16;
    } else if (box.size == 0) {
        box.size = end - at;
    }
    if (box.size < box.headerSize || box.size > end - at)
        return std::nullopt;
    return box;
}

} // namespace

CameraBoxes readCameraBoxes(const QString &path)
{
    CameraBoxes result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems.append(file.errorString());
        return result;
    }
    const qint64 fileEnd = file.size();

    std::optional<BoxHeader> moov;
    qint64 at = 0;
    for (int i = 0; i < kMostBoxesPerLevel && at < fileEnd; ++i) {
        const std::optional<BoxHeader> box = boxAt(file, at, fileEnd);
        if (!box)
            break;
        if (box->type == "moov") {
            moov = box;
            break;
        }
        at += box->size;
    }
    if (!moov)
        return result;

    const qint64 moovEnd = moov->start + moov->size;
    at = moov->start + moov->headerSize;
    for (int i = 0; i < kMostBoxesPerLevel && at < moovEnd; ++i) {
        const std::optional<BoxHeader> box = boxAt(file, at, moovEnd);
        if (!box) {
            result.problems.append(QStringLiteral("a box inside moov runs past its end"));
            break;
        }
        at += box->size;
        if (box->type != "udta")
            continue;
        const qint64 payloadSize = box->size - box->headerSize;
        if (payloadSize > kLargestUdta) {
            result.problems.append(
                QStringLiteral("a udta box of %1 bytes is beyond what cameras write; skipped")
                    .arg(payloadSize));
            continue;
        }
        if (!file.seek(box->start + box->headerSize)) {
            result.problems.append(file.errorString());
            break;
        }
        const QByteArray payload = file.read(payloadSize);
        if (payload.size() != payloadSize) {
            result.problems.append(QStringLiteral("a udta box is cut short"));
            break;
        }
        // Writers may leave more than one udta (an encoder's own beside the camera's).
        CameraBoxes read = parseUdta(payload);
        result.problems += read.problems;
        if (result.camera.isEmpty())
            result.camera = read.camera;
        if (result.hiLightMilliseconds.isEmpty())
            result.hiLightMilliseconds = read.hiLightMilliseconds;
    }
    return result;
}

} // namespace tarnwick::media
