// Groups a card of camera chapters and compares the time and the bytes read with two other
// metadata readers over the same files.
//
//   bench_grouping [--files N] [--runs R] [--threads T] [--tree DIR] [--cold]
//
// The footage (N chapters of 8.5 minutes, low resolution, moov at the end as the camera writes
// it) is generated once with ffmpeg and kept in the build folder. --cold drops the page cache
// before every run (root only). --threads sets the number of header-reading threads.

#include "ChapterTree.h"
#include "import/GoProGrouper.h"
#include "media/Asset.h"
#include "media/InspectionPool.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::bench;
using namespace tarnwick::importing;

namespace {

// The defaults hold for a run without arguments. main keeps runs at one or more, which report
// relies on when it takes the last run, and rejects a file count below one.
struct Options {
    int files = 500;
    int runs = 3;
    QString tree = QStringLiteral(TW_BENCH_TREE_DIR);
    bool cold = false;
    int threads = 0; // 0: the default
};

// Does not return, so callers need no path after it. std::exit leaves the locals of main
// undestroyed, which is harmless for a program about to end. main also hands it to makeChapterTree
// as its way to give up.
void fail(const QString &message)
{
    std::fprintf(stderr, "bench_grouping: %s\n", qPrintable(message));
    std::exit(1);
}

// The bytes of the top-level ftyp and moov boxes: what any reader must read at least.
qint64 headerBytes(const QString &path, qint64 *moovBytes = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 total = 0;
    qint64 offset = 0;
    const qint64 size = file.size();
    // Walks from box to box by their sizes and seeks over the contents, so even a large file costs
    // a few short reads. A first box of 32 bytes puts the next header at offset 32.
    while (offset + 8 <= size) {
        file.seek(offset);
        // Eight bytes hold the usual size and type; the other eight are there in case the size is
        // a 64-bit one.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            break;
        qint64 boxSize = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        // In this format a size of 1 means that the real size follows the type as 64 bits, and 0
        // means that the box runs to the end of the file.
        if (boxSize == 1 && head.size() == 16)
            boxSize = qint64(qFromBigEndian<quint64>(head.constData() + 8));
        else if (boxSize == 0)
            boxSize = size - offset;
        // A box cannot be smaller than its own header. Stopping here keeps a damaged size from
        // holding the offset in place and looping for ever; a size of 1 without its 64-bit field
        // also ends here.
        if (boxSize < 8)
            break;
        if (type == "ftyp" || type == "moov")
            total += boxSize;
        // The caller's variable is left as it was when the file has no moov box.
        if (type == "moov" && moovBytes)
            *moovBytes = boxSize;
        offset += boxSize;
    }
    return total;
}

// Characters this process and its reaped children read through read(2) and friends.
qint64 readChars()
{
    // The kernel's rchar counter includes reads answered from the page cache, so the figure is
    // what a program asked for and not what the disk delivered.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Only clean pages can be dropped, so the sync has to come first. Writing 3 frees the page cache
// together with the cached directory entries and inodes.
void dropCaches()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!drop.open(QIODevice::WriteOnly) || drop.write("3\n") != 2)
        fail(QStringLiteral("--cold needs root (cannot write /proc/sys/vm/drop_caches)"));
}

struct Figures {
    double ms = 0;
    qint64 bytes = -1; // -1: not measured
};

// Works on its own copy, since sorting reorders it. With an even count the upper of the two middle
// values is taken: 10, 20, 30, 40 gives 30. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QString mib(qint64 bytes)
{
    return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MiB");
}

// Prints one line for a reader: the median time over the runs, but the bytes of the last run only,
// so the list must not be empty. The byte columns are left out when they were not measured.
// Reading 30 MiB against a floor of 20 MiB shows as 1.50 x floor.
void report(const char *name, const QList<Figures> &runs, int files, qint64 floor,
            const QString &note = {})
{
    QList<double> times;
    for (const Figures &f : runs)
        times.append(f.ms);
    const double ms = median(times);
    const qint64 bytes = runs.last().bytes;
    std::printf("%-22s %9.1f ms %7.2f ms/file", name, ms, ms / files);
    if (bytes >= 0)
        std::printf("  %10s read  %5.2f x floor", qPrintable(mib(bytes)), double(bytes) / floor);
    if (!note.isEmpty())
        std::printf("  (%s)", qPrintable(note));
    std::printf("\n");
}

// A peer reader over all files in one process; its bytes are the process's read characters,
// less those of a start on an empty file and less its output.
void peer(const char *name, const QString &program, const QStringList &options,
          const QStringList &files, const Options &o, qint64 floor)
{
    // A missing peer is reported and passed over, so the benchmark still runs where only some of
    // them are installed.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        std::printf("%-22s skipped: %s is not installed\n", name, qPrintable(program));
        return;
    }
    const QString empty = o.tree + QStringLiteral("/empty.mp4");
    // Opening for writing creates the file or empties it, and the temporary closes it at the end
    // of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    QByteArray output;
    const qint64 before0 = readChars();
    runProgram(path, options + QStringList{empty}, &output);
    // What the program reads just to start, such as its libraries and scripts. Its output is taken
    // off because this process reads it from a pipe, which the same counter sees: 50,000
    // characters with 200 of output leave 49,800.
    const qint64 startup = readChars() - before0 - output.size();

    QList<Figures> runs;
    for (int r = 0; r < o.runs; ++r) {
        if (o.cold)
            dropCaches();
        const qint64 before = readChars();
        QElapsedTimer timer;
        timer.start();
        const int rc = runProgram(path, options + files, &output);
        Figures f;
        f.ms = timer.nsecsElapsed() / 1e6;
        // Taken after the child has ended, because the kernel adds a child's reads to this process
        // only once it has been reaped.
        f.bytes = readChars() - before - output.size() - startup;
        if (rc != 0)
            fail(QStringLiteral("%1 failed with %2").arg(program).arg(rc));
        runs.append(f);
    }
    report(name, runs, files.size(), floor,
           QStringLiteral("one process, %1 output").arg(mib(output.size())));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // An option that needs a value matches only when another argument follows, and ++i then
        // skips that value. As the last argument it falls through to the usage message.
        if (a == "--files" && i + 1 < args.size())
            o.files = args.at(++i).toInt();
        else if (a == "--runs" && i + 1 < args.size())
            o.runs = std::max(1, args.at(++i).toInt());
        else if (a == "--tree" && i + 1 < args.size())
            o.tree = args.at(++i);
        else if (a == "--threads" && i + 1 < args.size())
            o.threads = std::max(1, args.at(++i).toInt());
        else if (a == "--cold")
            o.cold = true;
        else
            fail(QStringLiteral("usage: bench_grouping [--files N] [--runs R] [--threads T] "
                                "[--tree DIR] [--cold]"));
    }
    if (o.files < 1)
        fail(QStringLiteral("--files must be positive"));

    // Done before any grouping, so every run uses the same number of reader threads.
    if (o.threads > 0)
        media::inspectionPool()->setMaxThreadCount(o.threads);
    makeChapterTree(o.tree, o.files, fail);
    QStringList files;
    qint64 floor = 0;
    qint64 totalBytes = 0;
    qint64 moov = 0;
    for (int i = 0; i < o.files; ++i) {
        files.append(chapterPath(o.tree, i));
        // Adds up the floor over all files, while moov keeps the size found last; the line below
        // prints that one value for each file.
        floor += headerBytes(files.last(), &moov);
        totalBytes += QFileInfo(files.last()).size();
    }
    std::printf("\n%d chapters of %d s, %s in all; moov %.0f KiB each at the end of the file\n",
                o.files, kChapterSeconds, qPrintable(mib(totalBytes)), moov / 1024.0);
    std::printf("floor (ftyp + moov of every file): %s, %.1f KiB a file\n", qPrintable(mib(floor)),
                floor / 1024.0 / o.files);
    std::printf("page cache: %s; %d runs each, median time\n\n",
                o.cold ? "dropped before every run" : "warm", o.runs);

    QList<Figures> ours;
    int groups = 0;
    int chapters = 0;
    const QUrl root = QUrl::fromLocalFile(o.tree + QStringLiteral("/DCIM"));
    for (int r = 0; r < o.runs; ++r) {
        if (o.cold)
            dropCaches();
        // The counters are running totals, so the difference between two snapshots gives the reads
        // of this run alone.
        const media::InspectionStatistics before = media::Asset::statistics();
        QElapsedTimer timer;
        timer.start();
        // Blocks here while an event loop drives the coroutine to its end, so the timer covers the
        // whole grouping.
        const QList<GoProClipGroup> result = QCoro::waitFor(GoProGrouper::groupClips(root));
        Figures f;
        f.ms = timer.nsecsElapsed() / 1e6;
        const media::InspectionStatistics after = media::Asset::statistics();
        f.bytes = qint64(after.bytesRead - before.bytesRead);
        // Holds each run to exactly one header read per file, 500 for 500. Results remembered from
        // an earlier run would otherwise pass for a very fast one.
        if (after.headerReads - before.headerReads != quint64(o.files))
            fail(QStringLiteral("%1 header reads for %2 files")
                     .arg(after.headerReads - before.headerReads)
                     .arg(o.files));
        groups = result.size();
        chapters = 0;
        for (const GoProClipGroup &g : result)
            chapters += g.chapters.size();
        ours.append(f);
    }
    // Every file must end up in some group, so a quick result that lost chapters is not reported.
    if (chapters != o.files)
        fail(QStringLiteral("grouped %1 of %2 files").arg(chapters).arg(o.files));
    report("GoProGrouper", ours, o.files, floor,
           QStringLiteral("%1 clips, %2 reader threads")
               .arg(groups)
               .arg(media::inspectionPool()->maxThreadCount()));

    peer("mediainfo --Output=JSON", QStringLiteral("mediainfo"), {"--Output=JSON"}, files, o,
         floor);
    peer("exiftool -json", QStringLiteral("exiftool"), {"-json"}, files, o, floor);
    return 0;
}
