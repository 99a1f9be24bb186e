/*
 * Chooses the download folder and makes it private to the current user. The parents are made with
 * ordinary modes; the last folder is then made or, if it exists, examined and its mode tightened.
 */
#include "update/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::update {

QString defaultDownloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Tarnwick/updates");
}

bool preparePrivateFolder(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("The download folder %1 %2.").arg(path, why);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("is not set"));
    const QFileInfo parent(QFileInfo(path).absolutePath());
    if (!QDir().mkpath(parent.absoluteFilePath()))
        return fail(QStringLiteral("cannot be made"));
    const QByteArray bytes = QFile::encodeName(path);
    // Made with 0700 from the start, so it is at no moment open to others. An existing entry is no
    // error here; the checks below decide about it.
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot be made: ") +
                    QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    // lstat looks at the entry itself, so a link to a folder fails the next test.
    if (::lstat(bytes.constData(), &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("is not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("belongs to another user"));
    // The mask covers the set-ID and sticky bits as well: 0755 and 02700 are both brought to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(bytes.constData(), 0700) != 0)
        return fail(QStringLiteral("cannot be made private: ") +
                    QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace tarnwick::update
