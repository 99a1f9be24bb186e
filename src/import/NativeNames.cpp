/*
 * Carries file names between raw bytes, URLs and readable text without losing bytes that are not
 * UTF-8. Paths that survive Qt's own conversion take the ordinary route; others are
 * percent-encoded for URLs. For text, names are walked one UTF-8 sequence at a time, and a stray
 * byte is either read as Latin-1 or escaped.
 */
#include "import/NativeNames.h"

#include <QFile>

namespace tarnwick::importing {

namespace {

// The length of the valid UTF-8 sequence starting at i, or 0.
qsizetype utf8SequenceAt(const QByteArray &bytes, qsizetype i)
{
    const auto lead = static_cast<unsigned char>(bytes.at(i));
    // The lead byte gives the length; 0x80 to 0xC1 and 0xF5 upwards cannot begin a sequence.
    const qsizetype length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    const QByteArray sequence = bytes.mid(i, length);
    // The round trip rejects overlong forms, surrogates and bad continuation bytes.
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}

} // namespace

bool isKeptByQt(const QByteArray &path)
{
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

QUrl urlFromNativePath(const QByteArray &path)
{
    if (isKeptByQt(path))
        return QUrl::fromLocalFile(QFile::decodeName(path));
    // Slashes stay as separators while other special bytes are encoded, so byte 0xE4 becomes %E4
    // and nativePathOf gets it back.
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

QByteArray nativePathOf(const QUrl &url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing before the percent signs
    // are decoded.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QString readableName(const QByteArray &name)
{
    QString text;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = utf8SequenceAt(name, i);
        if (length > 0) {
            text += QString::fromUtf8(name.mid(i, length));
            i += length;
        } else {
            // Latin-1 values equal the first 256 code points: byte 0xE4 becomes U+00E4.
            text += QChar(static_cast<unsigned char>(name.at(i)));
            ++i;
        }
    }
    return text;
}

QString libraryFileName(const QUrl &url)
{
    const QByteArray path = nativePathOf(url);
    return readableName(path.mid(path.lastIndexOf('/') + 1));
}

QString escapedName(const QByteArray &name)
{
    QString text;
    for (qsizetype i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name.at(i));
        const qsizetype length = utf8SequenceAt(name, i);
        // Only longer sequences are taken here; a single byte may be a control character, such as
        // a newline, and goes through the check below.
        if (length > 1) {
            text += QString::fromUtf8(name.mid(i, length));
            i += length;
            continue;
        }
        // The backslash is escaped too, so that a name really containing "\xE4" reads differently
        // from one with that byte.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            text += QLatin1Char(char(byte));
        else
            text +=
                QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
        ++i;
    }
    return text;
}

QString displayPath(const QByteArray &path)
{
    return isKeptByQt(path) ? QFile::decodeName(path) : escapedName(path);
}

QString displayPath(const QUrl &url)
{
    return displayPath(nativePathOf(url));
}

} // namespace tarnwick::importing
