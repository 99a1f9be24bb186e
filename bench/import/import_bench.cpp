// Copy throughput of an import against its peer, `cp` followed by `sync`, on the same files in
// the same run. Both start from a cold page cache where the machine allows dropping it (root),
// and both end with everything on the disk: the import syncs each file and its folder, `sync`
// flushes what `cp` left in the cache.
//   bench_import [folder] [megabytes=2048] [files=4] [rounds=3]
// The footage is random bytes handed to the importer as already-grouped chapters; the grouping
// has its own benchmark.
#include "import/ChapterFile.h"
#include "import/MediaImporter.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::importing;

namespace {

// Returns false where the machine does not allow it, and the benchmark then goes on with a warm
// cache. The sync comes first because unwritten pages cannot be dropped, and it runs in either
// case.
bool dropCaches()
{
    ::sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    return f.open(QIODevice::WriteOnly) && f.write("3\n") == 2;
}

// The seed makes a file's bytes the same on every run of the program, and main gives each file its
// own. Returns false when the file cannot be opened or a block is not accepted whole.
bool writeFootage(const QString &path, qint64 bytes, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(seed);
    // Left uninitialised because each pass of the loop fills all 8 MiB before writing from it.
    QByteArray block(8 << 20, Qt::Uninitialized);
    while (bytes > 0) {
        // The count is in 32-bit words, hence the division by 4.
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        // Cuts the last block to what is left: 20 MiB is written as 8, 8 and 4 MiB.
        const qint64 n = std::min<qint64>(bytes, block.size());
        if (f.write(block.constData(), n) != n)
            return false;
        bytes -= n;
    }
    return true;
}

// Takes a copy to sort and must not get an empty vector, which the check on rounds in main
// ensures. Three values give the middle one, four give the third.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns the exit code, or -1 when the program could not be started or crashed. It waits without
// a time limit, since copying may take long, and lets the child's messages through to the
// terminal.
int run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Card, libraries and cp targets all lie under the chosen folder, so both sides read from and
    // write to the same file system. The directory gets a unique name and is removed at the end.
    QTemporaryDir scratch(args.size() > 1
                              ? args.at(1) + QStringLiteral("/bench_import-XXXXXX")
                              : QDir::currentPath() + QStringLiteral("/bench_import-XXXXXX"));
    const qint64 megabytes = args.size() > 2 ? args.at(2).toLongLong() : 2048;
    const int files = args.size() > 3 ? args.at(3).toInt() : 4;
    const int rounds = args.size() > 4 ? args.at(4).toInt() : 3;
    // An argument that is not a number converts to 0 and is caught here along with zero and
    // negative values.
    if (!scratch.isValid() || megabytes <= 0 || files <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: bench_import [folder] [megabytes] [files] [rounds]\n");
        return 1;
    }
    const QString card = scratch.filePath(QStringLiteral("card"));
    QDir().mkpath(card);
    const qint64 total = megabytes << 20;
    QList<GoProClipGroup> groups;
    QStringList sources;
    const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::LocalTime);
    std::printf("writing %d files of %lld MB in %s\n", files, megabytes / files,
                qPrintable(scratch.path()));
    std::fflush(stdout);
    for (int i = 0; i < files; ++i) {
        // The numbers are padded with zeros to two and four digits, so the first file is
        // GX010042.MP4.
        const QString name = QStringLiteral("GX%1%2.MP4")
                                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                                 .arg(42, 4, 10, QLatin1Char('0'));
        const QString path = card + QLatin1Char('/') + name;
        if (!writeFootage(path, total / files, quint32(i + 1))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        sources.append(path);
        ChapterFile c;
        c.url = QUrl::fromLocalFile(path);
        c.chapterIndex = i + 1;
        c.clipNumber = 42;
        // Each chapter begins at the second the one before it ended: 10:00:00, then 10:08:31, 511
        // s later.
        c.recordingStart = start.addSecs(qint64(i) * 511);
        c.recordingEnd = c.recordingStart.addSecs(511);
        // All chapters go into a single group, which is why the import must report exactly one
        // clip further down.
        if (groups.isEmpty())
            groups.append(GoProClipGroup{42, {}});
        groups.first().chapters.append(c);
    }
    // The division drops a remainder, so the rates use what was really written: 2048 MB in 3 files
    // is 2 bytes short of the total.
    const qint64 bytes = (total / files) * files;
    // Also serves as the test of whether dropping is allowed; later drops depend on this answer.
    const bool cold = dropCaches();
    std::printf("%s page cache before each run\n",
                cold ? "dropping the" : "cannot drop (not root): warm");

    std::vector<double> importRates, cpRates;
    for (int r = 0; r < rounds; ++r) {
        // The import, as the import screen runs it: copy, then the store's save.
        {
            // A new library in each round, so no import finds files or a store from the round
            // before.
            const QString library = scratch.filePath(QStringLiteral("library%1").arg(r));
            auto opened = ModelContainer::open(ProjectStore::storePath(library));
            auto container = std::move(opened).valueOr(nullptr);
            if (!container) {
                std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
                return 1;
            }
            // A pointer, not a captured name: GCC 12 moves from a captured name in co_return.
            const QList<GoProClipGroup> *fixed = &groups;
            // Stands in for the grouping step and hands back the prepared chapters, so no header
            // reading enters the time. The pointer stays good because groups outlives each
            // importer.
            MediaImporter importer(
                [fixed](QUrl) -> QCoro::Task<QList<GoProClipGroup>> { co_return *fixed; });
            // Before the timer, so that neither the flush nor the dropping is charged to the
            // import.
            if (cold)
                dropCaches();
            QElapsedTimer t;
            t.start();
            const ImportResult result = QCoro::waitFor(
                importer.importClips(QUrl::fromLocalFile(card), start, container->mainContext(),
                                     QUrl::fromLocalFile(library), true));
            if (!result.ok) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(result.error));
                return 1;
            }
            // Inside the timed part, since the import is complete only when its records are stored
            // as well.
            if (const Result<> saved = container->mainContext()->save(); !saved.ok()) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(saved.error()));
                return 1;
            }
            const double s = t.nsecsElapsed() / 1e9;
            // Guards against a rate worked out for an import that succeeded without copying the
            // clip.
            if (result.importedClipCount != 1) {
                std::fprintf(stderr, "import copied nothing\n");
                return 1;
            }
            // Decimal megabytes: 2,147,483,648 bytes in 4 s are about 537 MB/s.
            importRates.push_back(bytes / s / 1e6);
            // The container is closed before the folder that holds its store is deleted.
            container.reset();
            QDir(library).removeRecursively();
        }
        // The peer: cp, then sync.
        {
            const QString target = scratch.filePath(QStringLiteral("cp%1").arg(r));
            QDir().mkpath(target);
            if (cold)
                dropCaches();
            QElapsedTimer t;
            t.start();
            // cp takes all sources at once with the target folder last. sync starts only if cp
            // succeeded, and it belongs to the timed part because cp may return with data still in
            // the cache.
            if (run(QStringLiteral("cp"), QStringList(sources) << target) != 0 ||
                run(QStringLiteral("sync"), {}) != 0) {
                std::fprintf(stderr, "cp or sync failed\n");
                return 1;
            }
            const double s = t.nsecsElapsed() / 1e9;
            cpRates.push_back(bytes / s / 1e6);
            // The copy is removed and the change flushed outside the timer, so that this round's
            // pending writes do not slow the next import.
            QDir(target).removeRecursively();
            ::sync();
        }
        std::printf("round %d: import %.0f MB/s, cp + sync %.0f MB/s\n", r + 1, importRates.back(),
                    cpRates.back());
        std::fflush(stdout);
    }
    // The ratio is import over cp with sync, so above 1 the import was the faster of the two.
    const double mi = median(importRates), mc = median(cpRates);
    std::printf("median of %d rounds, %lld MB in %d files: import %.0f MB/s, cp + sync %.0f MB/s, "
                "ratio %.2f\n",
                rounds, bytes >> 20, files, mi, mc, mi / mc);
    return 0;
}
