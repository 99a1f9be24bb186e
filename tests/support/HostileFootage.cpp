/*
 * Makes ordinary footage with ffmpeg, reads the whole file into memory, patches a few bytes and
 * writes it back over the same path. Boxes are found by searching for their four-character type,
 * so the offsets count from the type and not from the size before it. The patches keep the file's
 * length, so box sizes and chunk offsets still hold.
 */
#include "HostileFootage.h"

#include "MediaFixtures.h"

#include <QFile>
#include <QtEndian>
#include <cmath>

namespace tarnwick::test {

namespace {

Result<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString()};
    return file.readAll();
}

Result<> writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return Failure{file.errorString()};
    return {};
}

// Generated footage of the silent second, read back to be patched.
Result<QByteArray> madeAndRead(const QString &path, const VideoFixture &fixture)
{
    if (const Result<> made = makeVideo(path, fixture); !made.ok())
        return Failure{made.error()};
    return readAll(path);
}

VideoFixture silentSecond(const QDateTime &creationTime)
{
    VideoFixture fixture;
    fixture.width = 64;
    fixture.height = 36;
    fixture.audio = false;
    fixture.creationTime = creationTime;
    return fixture;
}

} // namespace

Result<> makeFarFetchedFootage(const QString &path, const QDateTime &creationTime,
                               double claimedSeconds)
{
    VideoFixture fixture = silentSecond(creationTime);
    fixture.fragmented = true;
    Result<QByteArray> read = madeAndRead(path, fixture);
    if (!read.ok())
        return Failure{read.error()};
    QByteArray &bytes = read.value();

    // mdhd: size, type, version and flags, then (version 0) creation, modification, timescale.
    const qsizetype mdhd = bytes.indexOf("mdhd");
    if (mdhd < 0 || mdhd + 20 > bytes.size())
        return Failure{QStringLiteral("no media header")};
    const int version = quint8(bytes.at(mdhd + 4));
    // Version 1 stores the two times in 64 bits each, version 0 in 32, so the timescale lies 24 or
    // 16 bytes after the start of the type.
    const qsizetype timescaleAt = mdhd + 4 + 4 + (version == 1 ? 16 : 8);
    const quint32 timescale = qFromBigEndian<quint32>(bytes.constData() + timescaleAt);

    // tfdt: size, type, version 1 and flags, then a 64-bit base media decode time.
    const qsizetype tfdt = bytes.indexOf("tfdt");
    // Only version 1 has room for eight bytes at this place; writing them into a version 0 box
    // would run into what follows.
    if (tfdt < 0 || tfdt + 16 > bytes.size() || quint8(bytes.at(tfdt + 4)) != 1 || timescale == 0)
        return Failure{QStringLiteral("no 64-bit fragment decode time")};
    const long double ticks = std::floor(static_cast<long double>(claimedSeconds) * timescale);
    // The ticks must stay below the signed 64-bit maximum. At a timescale of 15360, 6e14 s makes
    // 9.216e18 ticks, just under about 9.223e18; twice that timescale is refused.
    if (ticks >= 9223372036854775807.0L)
        return Failure{QStringLiteral("the claimed start does not fit the timescale")};
    qToBigEndian<quint64>(quint64(ticks), bytes.data() + tfdt + 8);
    return writeAll(path, bytes);
}

Result<> makeControlCodeFootage(const QString &path, const QDateTime &creationTime)
{
    Result<QByteArray> read = madeAndRead(path, silentSecond(creationTime));
    if (!read.ok())
        return Failure{read.error()};
    QByteArray &bytes = read.value();
    // The brands at the start name avc1 too: only the sample description's entry is changed.
    const qsizetype stsd = bytes.indexOf("stsd");
    const qsizetype entry = stsd < 0 ? -1 : bytes.indexOf("avc1", stsd);
    // Also reached when stsd is missing, since entry is then -1.
    if (entry < 0)
        return Failure{QStringLiteral("no avc1 sample entry")};
    bytes[entry] = '\x01';
    return writeAll(path, bytes);
}

} // namespace tarnwick::test
