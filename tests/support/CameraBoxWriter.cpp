/*
 * Composes camera metadata as MP4 boxes and GPMF entries in memory, and appends the result to an
 * existing MP4 file as a udta box. The builders return plain byte arrays, so larger structures are
 * made by passing one builder's output to the next as payload. Numbers are written big-endian. The
 * override parameters replace only the written size or count, so a caller can produce data whose
 * header disagrees with its content.
 */
#include "CameraBoxWriter.h"

#include <QFile>
#include <QtEndian>

namespace tarnwick::test {

namespace {

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray mp4Box(const char *type, const QByteArray &payload, qint64 sizeOverride)
{
    // The size field counts its own 8-byte header: a payload of 5 bytes gives 13. A negative
    // override means none.
    const qint64 size = sizeOverride >= 0 ? sizeOverride : payload.size() + 8;
    return be32(quint32(size)) + QByteArray(type, 4) + payload;
}

QByteArray hmmtPayload(const QList<quint32> &milliseconds, qint64 countOverride, int slots)
{
    QByteArray bytes = be32(quint32(countOverride >= 0 ? countOverride : milliseconds.size()));
    for (quint32 ms : milliseconds)
        bytes += be32(ms);
    // Pads with zeros up to the given number of slots, which the count does not include. Two times
    // and 100 slots give a count of 2 and 404 bytes in all. A list longer than slots is not cut.
    for (qsizetype i = milliseconds.size(); i < slots; ++i)
        bytes += be32(0);
    return bytes;
}

QByteArray gpmfEntry(const char *key, char type, quint8 size, quint16 repeat,
                     const QByteArray &payload)
{
    QByteArray bytes(key, 4);
    bytes += type;
    bytes += char(size);
    QByteArray count(2, '\0');
    qToBigEndian(repeat, count.data());
    bytes += count + payload;
    // Entries end on a 4-byte boundary, and the padding is not counted in repeat. A 5-character
    // text takes 8 + 5 = 13 bytes and is filled up to 16.
    while (bytes.size() % 4 != 0)
        bytes += '\0';
    return bytes;
}

QByteArray gpmfNest(const char *key, const QByteArray &entries)
{
    // Nested entries are counted in 32-bit words.
    return gpmfEntry(key, '\0', 4, quint16(entries.size() / 4), entries);
}

QByteArray gpmfText(const char *key, const QByteArray &text)
{
    return gpmfEntry(key, 'c', 1, quint16(text.size()), text);
}

QByteArray gpmfHiLights(const QList<quint32> &milliseconds)
{
    QByteArray entries;
    for (quint32 ms : milliseconds)
        entries += gpmfEntry("MANL", 'L', 4, 1, be32(ms));
    return gpmfNest("HLMT", entries);
}

QByteArray cameraUdta(const QByteArray &firmware, const QByteArray &model, const QByteArray &serial,
                      const QList<quint32> &hiLights, bool hmmt)
{
    QByteArray udta = mp4Box("FIRM", firmware);
    // The highlights go into exactly one place: an HMMT box when hmmt is set, otherwise an HLMT
    // nest inside the device entry.
    if (hmmt)
        udta += mp4Box("HMMT", hmmtPayload(hiLights, -1, 100));
    QByteArray device =
        gpmfText("FMWR", firmware) + gpmfText("MINF", model) + gpmfText("CASN", serial);
    if (!hmmt)
        device += gpmfHiLights(hiLights);
    udta += mp4Box("GPMF", gpmfNest("DEVC", device));
    return udta;
}

Result<> appendUdta(const QString &path, const QByteArray &udtaPayload)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Failure{file.errorString()};
    const qint64 end = file.size();
    qint64 at = 0;
    while (at + 8 <= end) {
        file.seek(at);
        const QByteArray head = file.read(8);
        const quint32 size = qFromBigEndian<quint32>(head.constData());
        // A size below 8 cannot cover the header. This also stops at the special sizes 0 and 1 of
        // the MP4 format, which are not followed here, and the search then ends in "no moov box".
        if (size < 8 || at + size > end)
            break;
        if (head.mid(4, 4) == "moov") {
            // moov may grow only at the end of the file, where no other box has to move to make
            // room.
            if (at + size != end)
                return Failure{QStringLiteral("moov is not the last box")};
            const QByteArray box = mp4Box("udta", udtaPayload);
            file.seek(at);
            // Only the 4-byte size is overwritten, and the new box goes to the old end of the
            // file, which makes it moov's last child. A moov of 100 bytes and a box of 50 give
            // 150.
            if (file.write(be32(quint32(size + box.size()))) != 4)
                return Failure{file.errorString()};
            file.seek(end);
            if (file.write(box) != box.size())
                return Failure{file.errorString()};
            return {};
        }
        at += size;
    }
    return Failure{QStringLiteral("no moov box")};
}

} // namespace tarnwick::test
