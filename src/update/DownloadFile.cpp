/*
 * Writes a download through plain POSIX calls in the order open(), write() as often as needed,
 * then commit() or discard(). An open descriptor and a non-empty temporary path mark what is still
 * to clean up, so discard() can run at any point, and the destructor calls it for an object left
 * uncommitted.
 */
#include "update/DownloadFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tarnwick::update {

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

DownloadFile::DownloadFile(QString targetPath) : m_targetPath(std::move(targetPath)) {}

DownloadFile::~DownloadFile()
{
    discard();
}

bool DownloadFile::open()
{
    const QFileInfo target(m_targetPath);
    // Hidden, so a half-written file is never taken for a download.
    QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") +
                                        target.fileName() + QStringLiteral(".XXXXXX"));
    // O_EXCL inside mkostemp: a name that exists, a link included, is never opened.
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = systemMessage(errno);
        return false;
    }
    // mkostemp() has replaced the X's in place, so the real name is known only now.
    m_temporaryPath = QFile::decodeName(name);
    return true;
}

bool DownloadFile::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        // One call may take fewer bytes than asked, so the pointer moves on by what was written:
        // 4096 of 10000 leave 5904.
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = systemMessage(errno);
            return false;
        }
        data += n;
        left -= std::size_t(n);
    }
    return true;
}

bool DownloadFile::commit()
{
    if (m_fd < 0)
        return false;
    const int synced = ::fsync(m_fd);
    // Saved before close() can overwrite it; the descriptor then becomes -1 so that discard() does
    // not close it again.
    const int syncError = errno;
    const int closed = ::close(std::exchange(m_fd, -1));
    if (synced != 0 || closed != 0) {
        m_error = systemMessage(synced != 0 ? syncError : errno);
        discard();
        return false;
    }
    // rename() replaces the directory entry itself: a planted link goes, its target stays.
    if (::rename(QFile::encodeName(m_temporaryPath).constData(),
                 QFile::encodeName(m_targetPath).constData()) != 0) {
        m_error = systemMessage(errno);
        discard();
        return false;
    }
    // With the path empty, the destructor has nothing to unlink.
    m_temporaryPath.clear();
    return true;
}

void DownloadFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    m_temporaryPath.clear();
}

} // namespace tarnwick::update
