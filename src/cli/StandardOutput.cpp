/*
 * Collects output into pieces and writes them to the descriptor until the first error, which then
 * silences every later write.
 */
#include "cli/StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnwick::cli {

void StandardOutput::write(QByteArrayView bytes)
{
    if (m_errno != 0)
        return;
    m_held.append(bytes);
    if (m_held.size() >= kPiece)
        flush();
}

bool StandardOutput::flush()
{
    qsizetype done = 0;
    while (m_errno == 0 && done < m_held.size()) {
        const ssize_t n = ::write(m_fd, m_held.constData() + done, size_t(m_held.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            m_errno = errno;
        else if (n == 0)
            m_errno = EIO;
    }
    // Dropped after a failure too, so unwritten bytes are lost and never retried.
    m_held.resize(0);
    return m_errno == 0;
}

QString StandardOutput::error() const
{
    return QString::fromLocal8Bit(std::strerror(m_errno));
}

} // namespace tarnwick::cli
