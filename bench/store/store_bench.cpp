// Fills a store with a large library, then measures what an instructor waits for:
// opening it at start, one automatic save after a single edit, and closing it at quit.
//   bench_store [folder] [sessions]
// The measuring half runs in a fresh process (bench_store --measure FILE), so its peak memory
// is that of an application opening the library, not of the one that filled it.
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectListModel.h"
#include "model/Segment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace tarnwick;

namespace {

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(ModelContext &ctx, int sessions)
{
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int s = 0; s < sessions; ++s) {
        const QDateTime date = first.addDays(s);
        auto *p = new Project(date, date.toString(QStringLiteral("yyyy-MM-dd")));
        ctx.insert(p);
        for (int c = 0; c < 20; ++c) {
            auto *clip =
                new Clip(QStringLiteral("Clip %1").arg(c), QStringLiteral("Student %1").arg(c), c);
            clip->setProject(p);
            clip->setTrimOut(MediaTime::make(433800, 600));
            ctx.insert(clip);
            for (int g = 0; g < 3; ++g) {
                auto *seg = new Segment(QStringLiteral("%1/GX%2%3.MP4")
                                            .arg(p->libraryPath())
                                            .arg(g + 1, 2, 10, QLatin1Char('0'))
                                            .arg(c, 4, 10, QLatin1Char('0')),
                                        date.addSecs(600 * c + 531 * g),
                                        date.addSecs(600 * c + 531 * (g + 1)), g + 1,
                                        QStringLiteral("hvc1"), 48000, 2);
                seg->setClip(clip);
                ctx.insert(seg);
            }
            for (int m = 0; m < 5; ++m) {
                auto *marker = new Marker(600 * (m * 30 + 5), 600,
                                          QStringLiteral("Check buoyancy and trim at %1").arg(m));
                marker->setClip(clip);
                ctx.insert(marker);
            }
        }
    }
}

} // namespace

std::unique_ptr<ModelContainer> openOrReport(const QString &path)
{
    StoreOpenError error;
    auto container = ModelContainer::open(path, &error);
    if (!container)
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
    return container;
}

int measure(const QString &path)
{
    std::vector<double> opens;
    std::vector<double> saves;
    std::vector<double> closes;
    long peak = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto container = openOrReport(path);
        if (!container)
            return 1;
        auto projects = std::make_unique<ProjectListModel>(container->mainContext());
        opens.push_back(timer.nsecsElapsed() / 1e6);
        peak = std::max(peak, peakRssKb());

        auto *clip = static_cast<Project *>(projects->get(round))->clips().first();
        for (int edit = 0; edit < 20; ++edit) {
            clip->setTitle(QStringLiteral("Edited %1 %2").arg(round).arg(edit));
            QElapsedTimer save;
            save.start();
            container->mainContext()->save();
            saves.push_back(save.nsecsElapsed() / 1e6);
        }
        // Closing as the application does at quit: the views go first, then the library.
        QElapsedTimer close;
        close.start();
        projects.reset();
        container.reset();
        closes.push_back(close.nsecsElapsed() / 1e6);
    }
    std::printf("open and load (median of 5): %.1f ms\n", median(opens));
    std::printf("one save after a single field change (median of 100): %.2f ms (max %.2f ms)\n",
                median(saves), *std::max_element(saves.begin(), saves.end()));
    std::printf("close (median of 5): %.1f ms\n", median(closes));
    std::printf("peak memory of the opening process: %.1f MB\n", peak / 1024.0);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int sessions = argc > 2 ? std::atoi(argv[2]) : 1000;
    const QString path = QDir(folder).filePath(QStringLiteral("metadata.sqlite"));
    QFile::remove(path);

    {
        QElapsedTimer timer;
        timer.start();
        auto container = openOrReport(path);
        if (!container)
            return 1;
        fill(*container->mainContext(), sessions);
        container->mainContext()->save();
        std::printf(
            "fill: %d sessions x 20 clips x 3 segments x 5 markers in %.0f ms, file %.1f MB\n",
            sessions, double(timer.elapsed()), QFileInfo(path).size() / 1048576.0);
    }
    std::fflush(stdout);
    return QProcess::execute(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--measure"), path});
}
