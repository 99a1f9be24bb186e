/*
 * Turns the payload of a udta box into a camera identity and a list of HiLight times. parseUdta
 * walks the child boxes and hands their bodies to parseHmmt, parseGpmf or cameraText; the GPMF
 * walk recurses through nested entries and gathers what it finds in one shared GpmfRead. Once the
 * walk is over, the identity is merged from these sources and the two time lists become one.
 * Trouble is noted as text beside the values, so what was read before a bad entry is kept. Two
 * lookups over one table then lead from firmware to model and from model to release month.
 */
#include "media/CameraBoxes.h"

#include <QtEndian>
#include <algorithm>

namespace tarnwick::media {

namespace {

// Makes no bounds check of its own: the caller must have made sure that four bytes lie at `at`.
quint32 be32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

quint16 be16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.data() + at);
}

// A key as text for messages; control bytes escaped so a hostile key cannot break a line.
QString keyText(QByteArrayView key)
{
    QString text;
    for (char c : key) {
        // Where char is signed, a byte such as 0xe9 would be negative; as unsigned char it
        // compares rightly and prints as two hex digits. A line feed comes out as \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// std::unique drops only neighbouring repeats, so the sort must come first: 5, 2, 5 becomes 2, 5,
// 5 and then 2, 5.
void sortUnique(QList<qint64> &values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Nesting deeper than any camera writes is refused rather than followed.
constexpr int kDeepestGpmfNest = 8;

// Holds a reference, not a result of its own, so every level of the recursion adds to the same
// GpmfRead, which must outlive the walk.
struct GpmfWalk {
    GpmfRead &read;

    // Reads the entries of one level. A return gives up this level only: the caller has already
    // stepped past the nested entry and goes on with its next sibling. insideHiLights is handed
    // down, so a MANL counts at any depth below an HLMT.
    void walk(QByteArrayView data, int depth, bool insideHiLights)
    {
        qsizetype at = 0;
        while (at < data.size()) {
            if (data.size() - at < 8) {
                read.problems.append(
                    QStringLiteral("a GPMF entry header is cut short after %1 bytes").arg(at));
                return;
            }
            const QByteArrayView key = data.sliced(at, 4);
            const char type = data.at(at + 4);
            const qsizetype size = static_cast<unsigned char>(data.at(at + 5));
            const qsizetype repeat = be16(data, at + 6);
            const qsizetype length = size * repeat; // at most 255 × 65535: no overflow
            // Values are padded to a multiple of four: a length of 5 takes up 8 bytes, a length of
            // 8 stays 8.
            const qsizetype padded = (length + 3) & ~qsizetype(3);
            // The header check above keeps the right side from going negative. The padding must be
            // present too, even after the last entry.
            if (padded > data.size() - at - 8) {
                read.problems.append(
                    QStringLiteral("the GPMF entry %1 states %2 bytes, more than its box holds")
                        .arg(keyText(key))
                        .arg(length));
                return;
            }
            const QByteArrayView value = data.sliced(at + 8, length);
            // Stepping on before the entry is handled lets each continue below go straight to the
            // next one. Even an empty value moves the walk on by its 8 header bytes, so the loop
            // ends.
            at += 8 + padded;

            if (type == 0) {
                // Bounds the recursion, and so the stack, whatever the data says. The siblings of
                // a refused nest are still read.
                if (depth >= kDeepestGpmfNest) {
                    read.problems.append(
                        QStringLiteral("GPMF nesting deeper than %1 is skipped").arg(depth));
                    continue;
                }
                walk(value, depth + 1, insideHiLights || key == "HLMT");
                continue;
            }
            if (key == "MANL" && insideHiLights) {
                // With a size of 4, the value is exactly repeat × 4 bytes, which keeps the reads
                // below inside it: for a repeat of 3 they start at 0, 4 and 8 of 12 bytes.
                if (type != 'L' || size != 4) {
                    read.problems.append(QStringLiteral(
                        "a HiLight entry is not of 32-bit unsigned values and is skipped"));
                    continue;
                }
                for (qsizetype i = 0; i < repeat; ++i)
                    read.hiLightMilliseconds.append(be32(value, i * 4));
                continue;
            }
            // The first value that leaves any text wins. One that cameraText reduces to nothing
            // leaves the field open for a later entry.
            const auto text = [&](QString &field) {
                if (type != 'c') {
                    read.problems.append(
                        QStringLiteral("the GPMF entry %1 is not text and is skipped")
                            .arg(keyText(key)));
                    return;
                }
                if (field.isEmpty())
                    field = cameraText(value);
            };
            if (key == "MINF")
                text(read.model);
            else if (key == "CASN")
                text(read.serial);
            else if (key == "FMWR")
                text(read.firmware);
        }
    }
};

// The model, firmware and serial of a file, the GPMF box's where it names them.
CameraIdentity identityFrom(const GpmfRead &gpmf, const QString &firmwareBox,
                            const QString &cameraBox)
{
    CameraIdentity camera;
    // The firmware must be settled before the model, which is looked up from it when the GPMF
    // entries name none.
    camera.firmware = !gpmf.firmware.isEmpty() ? gpmf.firmware : firmwareBox;
    camera.model = !gpmf.model.isEmpty() ? gpmf.model : cameraModelForFirmware(camera.firmware);
    camera.serial = !gpmf.serial.isEmpty() ? gpmf.serial : cameraBox;
    return camera;
}

} // namespace

QString cameraText(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    QString text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x7f up are dropped along with the control characters, so an accented letter
        // in UTF-8 vanishes rather than turning into other characters.
        if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
    }
    return text.trimmed();
}

HiLightRead parseHmmt(QByteArrayView payload)
{
    HiLightRead read;
    if (payload.size() < 4) {
        read.problems.append(QStringLiteral("the HMMT box holds no count"));
        return read;
    }
    const quint32 count = be32(payload, 0);
    // Dividing the room avoids multiplying a count taken from the file. A 12-byte payload has room
    // for (12 - 4) / 4 = 2 offsets, so a count of 3 is refused.
    if (quint64(count) > quint64(payload.size() - 4) / 4) {
        read.problems.append(QStringLiteral("the HMMT box counts %1 HiLights but holds room for %2")
                                 .arg(count)
                                 .arg((payload.size() - 4) / 4));
        return read;
    }
    for (quint32 i = 0; i < count; ++i)
        read.milliseconds.append(be32(payload, 4 + qsizetype(i) * 4));
    sortUnique(read.milliseconds);
    return read;
}

GpmfRead parseGpmf(QByteArrayView payload)
{
    GpmfRead read;
    GpmfWalk{read}.walk(payload, 0, false);
    // Sorted once at the end, because several MANL entries may have added to the list in turn.
    sortUnique(read.hiLightMilliseconds);
    return read;
}

CameraBoxes parseUdta(QByteArrayView payload)
{
    CameraBoxes boxes;
    QString firmwareBox;
    QString cameraBox;
    GpmfRead gpmf;
    bool hasGpmf = false;
    HiLightRead hmmt;
    bool hasHmmt = false;

    qsizetype at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 8) {
            boxes.problems.append(QStringLiteral("a box header at the end of udta is cut short"));
            break;
        }
        // Held in 64 bits, since the long form of the header replaces it with a 64-bit size.
        quint64 size = be32(payload, at);
        const QByteArrayView type = payload.sliced(at + 4, 4);
        qsizetype header = 8;
        // A size of 1 means that the real size follows the type as 64 bits, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (payload.size() - at < 16) {
                boxes.problems.append(
                    QStringLiteral("a box header at the end of udta is cut short"));
                break;
            }
            size = qFromBigEndian<quint64>(payload.data() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(payload.size() - at); // to the end of its parent
        }
        // The lower bound keeps the body length from going negative and moves the walk on by at
        // least a header; the upper bound means the casts to qsizetype below lose nothing.
        if (size < quint64(header) || size > quint64(payload.size() - at)) {
            boxes.problems.append(
                QStringLiteral("the %1 box states %2 bytes, more than udta holds; it is skipped")
                    .arg(keyText(type))
                    .arg(size));
            break;
        }
        const QByteArrayView body = payload.sliced(at + header, qsizetype(size) - header);
        at += qsizetype(size);

        // The flag, not the result, marks the box as seen: a first HMMT that was refused or empty
        // still shuts out a later one. GPMF works the same way, while FIRM and CAME give way until
        // one yields text.
        if (type == "HMMT" && !hasHmmt) {
            hmmt = parseHmmt(body);
            hasHmmt = true;
        } else if (type == "GPMF" && !hasGpmf) {
            gpmf = parseGpmf(body);
            hasGpmf = true;
        } else if (type == "FIRM" && firmwareBox.isEmpty()) {
            firmwareBox = cameraText(body);
        } else if (type == "CAME" && cameraBox.isEmpty() && !body.isEmpty()) {
            // A binary camera identifier on older models: shown as hex.
            cameraBox = QString::fromLatin1(
                body.first(std::min<qsizetype>(body.size(), 32)).toByteArray().toHex());
        }
    }

    // Merged only after the walk, as the children may come in any order.
    boxes.camera = identityFrom(gpmf, firmwareBox, cameraBox);
    boxes.hiLightMilliseconds = hmmt.milliseconds + gpmf.hiLightMilliseconds;
    // Each list is sorted by itself, but not the two joined: 1000, 5000 and 1000, 3000 become
    // 1000, 3000, 5000, with the shared press kept once.
    sortUnique(boxes.hiLightMilliseconds);
    for (const QString &problem : std::as_const(hmmt.problems))
        boxes.problems.append(problem);
    for (const QString &problem : std::as_const(gpmf.problems))
        boxes.problems.append(problem);
    return boxes;
}

namespace {

// The name is both what the firmware lookup returns and what the date lookup searches for, so a
// model found by the first is known to the second.
struct CameraModel {
    const char *firmwarePrefix; // the firmware string's first six characters
    const char *name;
    int releaseYear;
    int releaseMonth;
};

// Each model's firmware prefix and the month it went on sale.
constexpr CameraModel kCameraModels[] = {
    {"HD3.01", "HERO3 White", 2012, 10},   {"HD3.02", "HERO3 Silver", 2012, 10},
    {"HD3.03", "HERO3 Black", 2012, 10},   {"HD3.10", "HERO3+ Silver", 2013, 10},
    {"HD3.11", "HERO3+ Black", 2013, 10},  {"HD4.01", "HERO4 Silver", 2014, 10},
    {"HD4.02", "HERO4 Black", 2014, 10},   {"HD5.02", "HERO5 Black", 2016, 10},
    {"HD5.03", "HERO5 Session", 2016, 10}, {"HD6.01", "HERO6 Black", 2017, 9},
    {"HD7.01", "HERO7 Black", 2018, 9},    {"HD8.01", "HERO8 Black", 2019, 10},
    {"HD9.01", "HERO9 Black", 2020, 9},    {"H21.01", "HERO10 Black", 2021, 9},
    {"H22.01", "HERO11 Black", 2022, 9},   {"H22.03", "HERO11 Black Mini", 2022, 9},
    {"H23.01", "HERO12 Black", 2023, 9},
};

} // namespace

// The prefixes are all different and equally long, so the order of the table does not matter. An
// empty string matches none of them, which lets identityFrom pass a missing firmware.
QString cameraModelForFirmware(const QString &firmware)
{
    for (const CameraModel &model : kCameraModels)
        if (firmware.startsWith(QLatin1String(model.firmwarePrefix), Qt::CaseInsensitive))
            return QString::fromLatin1(model.name);
    return {};
}

QDate cameraModelReleaseDate(const QString &model)
{
    // Compares whole names, so that "HERO11 Black" is not taken for "HERO11 Black Mini". The table
    // knows only the month, hence the day 1.
    for (const CameraModel &known : kCameraModels)
        if (model.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return QDate(known.releaseYear, known.releaseMonth, 1);
    return {};
}

} // namespace tarnwick::media
