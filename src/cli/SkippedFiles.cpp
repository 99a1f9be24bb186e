#include "cli/SkippedFiles.h"

#include "import/GoProGrouper.h"
#include "import/GoProGrouping.h"
#include "import/NativeNames.h"
#include "media/Asset.h"

#include <QCoroTask>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick::cli {

namespace {

// A path the media reader can open, also for names a QString cannot hold: the process's own
// descriptor of the file while this lives.
class OpenablePath {
public:
    explicit OpenablePath(const QByteArray &nativePath)
    {
        if (isKeptByQt(nativePath)) {
            m_path = QFile::decodeName(nativePath);
            return;
        }
        m_fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0)
            m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }
    ~OpenablePath()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenablePath(const OpenablePath &) = delete;
    OpenablePath &operator=(const OpenablePath &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

QCoro::Task<QString> reasonSkipped(QUrl file)
{
    const OpenablePath openable(nativePathOf(file));
    if (openable.path().isEmpty())
        co_return QStringLiteral("cannot be opened");
    const std::shared_ptr<media::Asset> asset = media::Asset::open(openable.path());
    QCoro::Task<media::Loaded<MediaTime>> loading = asset->loadDuration();
    const media::Loaded<MediaTime> duration = co_await loading;
    if (!duration.ok()) {
        // The reader's message names the file again; the reason is what follows it.
        const QString prefix =
            QStringLiteral("Cannot read the media header of %1: ").arg(openable.path());
        const QString detail =
            duration.error.startsWith(prefix) ? duration.error.mid(prefix.size()) : duration.error;
        co_return QStringLiteral("not readable as footage (%1)").arg(detail);
    }
    if (!isUsableDuration(*duration.value))
        co_return QStringLiteral("no playable length");
    co_return QStringLiteral("not readable as footage");
}

QString nameBelow(const QUrl &root, const QUrl &file)
{
    QByteArray base = nativePathOf(root);
    if (!base.endsWith('/'))
        base += '/';
    QByteArray path = nativePathOf(file);
    if (path.startsWith(base))
        path.remove(0, base.size());
    return displayPath(path);
}

QCoro::Task<QStringList> collect(QUrl root, QList<GoProClipGroup> groups)
{
    QSet<QByteArray> grouped;
    for (const GoProClipGroup &group : groups)
        for (const ChapterFile &chapter : group.chapters)
            grouped.insert(nativePathOf(chapter.url));
    QStringList lines;
    for (const QUrl &file : GoProGrouper::enumerateMP4Files(root)) {
        if (grouped.contains(nativePathOf(file)))
            continue;
        QCoro::Task<QString> reading = reasonSkipped(file);
        const QString reason = co_await reading;
        lines << QStringLiteral("skipped %1: %2").arg(nameBelow(root, file), reason);
    }
    co_return lines;
}

} // namespace

QStringList skippedFileLines(const QUrl &root, const QList<GoProClipGroup> &groups)
{
    return QCoro::waitFor(collect(root, groups));
}

} // namespace tarnwick::cli
