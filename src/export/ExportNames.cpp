/*
 * Turns user text into file names and gives a finished film its final name without overwriting
 * another file. exportStem passes its text through safeFileStem; the stem then serves both the
 * hidden file of createPartialFile and the film of publishFilm. With both in one folder,
 * publishing only links or renames and copies no film data.
 */
#include "export/ExportNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick::exporting {

namespace {

constexpr int kMaxStemLength = 120;

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Exactly one of link or rename-without-replace works on most file systems; both refuse to
// replace.
int placeWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    // A taken name ends the attempt at once. Any other error, such as a file system without hard
    // links, leads on to the rename.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1u) == 0)
        return 0;
    return errno;
#else
    return EPERM;
#endif
}

} // namespace

QString safeFileStem(const QString &text)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString stem;
    // simplified() has already turned tabs and line breaks into single spaces, so they do not
    // become underscores: “a/b: c” gives “a_b_ c”.
    for (const QChar c : text.simplified()) {
        const bool unsafe = c.category() == QChar::Other_Control ||
                            c.category() == QChar::Other_Format || reserved.contains(c);
        stem += unsafe ? QChar(u'_') : c;
    }
    while (stem.startsWith(u'.') || stem.startsWith(u' '))
        stem.remove(0, 1);
    if (stem.size() > kMaxStemLength)
        stem.truncate(kMaxStemLength);
    // Trimmed after the cut, because cutting can leave a space or dot at the new end.
    while (stem.endsWith(u'.') || stem.endsWith(u' '))
        stem.chop(1);
    return stem.isEmpty() ? QStringLiteral("Export") : stem;
}

QString exportStem(const QDate &date, const QString &student)
{
    const QString who = student.trimmed().isEmpty() ? QStringLiteral("Whole Session") : student;
    return safeFileStem(date.toString(Qt::ISODate) + u' ' + who);
}

Result<QString> createPartialFile(const QString &folder, const QString &stem)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return Failure{QStringLiteral("The folder “%1” does not exist.").arg(folder)};
    QTemporaryFile file(QDir(folder).filePath(u'.' + stem + QStringLiteral(".XXXXXX.part")));
    // The file has to outlive this object; from here on the caller must publish or remove it.
    file.setAutoRemove(false);
    if (!file.open())
        return Failure::because(QStringLiteral("Cannot write in “%1”").arg(folder),
                                file.errorString());
    return file.fileName();
}

Result<QString> publishFilm(const QString &partialPath, const QString &folder, const QString &stem)
{
    const QDir dir(folder);
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? stem + QStringLiteral(".mp4") : QStringLiteral("%1 (%2).mp4").arg(stem).arg(n);
        const QString target = dir.filePath(name);
        // The attempt itself tests whether the name is free. A separate check beforehand would
        // leave a gap in which another program could take it.
        const int code =
            placeWithoutReplacing(QFile::encodeName(partialPath), QFile::encodeName(target));
        if (code == 0)
            return target;
        if (code != EEXIST)
            return Failure::because(QStringLiteral("Cannot name the film “%1”").arg(name),
                                    errnoText(code));
    }
    return Failure{QStringLiteral("Every name for “%1” is taken.").arg(stem)};
}

} // namespace tarnwick::exporting
