#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick::update {

// A download written under a fresh temporary name in its (private) folder and renamed onto
// its final name only when whole: whatever sits at the final name, a link included, is
// replaced, never written through. Not committed, the temporary file is removed.
class DownloadFile {
public:
    explicit DownloadFile(QString targetPath);
    ~DownloadFile();
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    // False with errorString() when the temporary file cannot be made.
    bool open();
    bool write(const QByteArray &bytes);
    // Flushes to disk and renames onto the target.
    bool commit();
    // Removes what was written.
    void discard();

    QString temporaryPath() const { return m_temporaryPath; }
    QString errorString() const { return m_error; }

private:
    QString m_targetPath;
    QString m_temporaryPath;
    int m_fd = -1;
    QString m_error;
};

} // namespace tarnwick::update
