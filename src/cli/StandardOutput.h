#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarnwick::cli {

// Standard output written in large pieces, every write checked: the first failure (a full
// disk, a reader that went away) is kept, and nothing more is written after it.
class StandardOutput {
public:
    explicit StandardOutput(int fd) : m_fd(fd) {}
    StandardOutput(const StandardOutput &) = delete;
    StandardOutput &operator=(const StandardOutput &) = delete;

    void write(QByteArrayView bytes);
    StandardOutput &operator<<(const QByteArray &bytes)
    {
        write(bytes);
        return *this;
    }
    StandardOutput &operator<<(const char *text)
    {
        write(QByteArrayView(text));
        return *this;
    }
    StandardOutput &operator<<(char c)
    {
        write(QByteArrayView(&c, 1));
        return *this;
    }
    StandardOutput &operator<<(const QString &text)
    {
        write(text.toUtf8());
        return *this;
    }
    // Writes what is held; false once any write has failed.
    bool flush();
    bool hasFailed() const { return m_errno != 0; }
    // The system's reason for the first failure.
    QString error() const;

private:
    static constexpr qsizetype kPiece = 64 * 1024;
    int m_fd;
    int m_errno = 0;
    QByteArray m_held;
};

} // namespace tarnwick::cli
