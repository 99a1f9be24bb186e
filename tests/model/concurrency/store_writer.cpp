// Writes into a store as a second copy of the application would, for tests that run two at once.
//   tw_store_writer STORE open NAME         waits for "go", opens, adds session NAME, saves
//   tw_store_writer STORE write NAME ROUNDS opens, says "ready", waits for "go", then saves
//                                           ROUNDS times a new session with clips, segments
//                                           and markers, renaming the previous round's clips
// Exits 0 when every save succeeded, 1 when the store did not open, 3 when a save failed,
// 4 when a saved object is not found under its identifier.
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tarnwick;

namespace {

bool waitForGo()
{
    char line[16] = {};
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

Project *addSession(ModelContext &ctx, const QString &name, int clips)
{
    auto *project = new Project(QDateTime(QDate(2025, 3, 14), QTime(), Qt::UTC), name);
    ctx.insert(project);
    for (int c = 0; c < clips; ++c) {
        auto *clip = new Clip(QStringLiteral("%1/%2").arg(name).arg(c), QString(), c);
        clip->setProject(project);
        ctx.insert(clip);
        auto *segment = new Segment(QStringLiteral("%1/GX01%2.MP4").arg(name).arg(c), {}, {}, 1,
                                    QStringLiteral("avc1"), 48000, 2);
        segment->setClip(clip);
        ctx.insert(segment);
        for (int m = 0; m < 2; ++m) {
            auto *marker =
                new Marker(600 * m, 600, QStringLiteral("%1/%2/%3").arg(name).arg(c).arg(m));
            marker->setClip(clip);
            ctx.insert(marker);
        }
    }
    return project;
}

bool save(ModelContext &ctx)
{
    const Result<> saved = ctx.save();
    if (saved.ok())
        return true;
    std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString mode = args[2];
    const QString name = args[3];
    if (mode == QLatin1String("open") && !waitForGo())
        return 2;

    auto opened = ModelContainer::open(args[1]);
    auto container = std::move(opened).valueOr(nullptr);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
        return 1;
    }
    ModelContext &ctx = *container->mainContext();

    if (mode == QLatin1String("open")) {
        addSession(ctx, name, 1);
        return save(ctx) ? 0 : 3;
    }
    if (mode != QLatin1String("write") || args.size() < 5)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    if (!waitForGo())
        return 2;
    const int rounds = args[4].toInt();
    Project *previous = nullptr;
    for (int r = 0; r < rounds; ++r) {
        Project *project = addSession(ctx, QStringLiteral("%1-%2").arg(name).arg(r), 3);
        // Updates of rows saved earlier go in the same transactions as the new rows.
        if (previous) {
            for (Clip *clip : previous->clips())
                clip->setStudentName(clip->title());
        }
        previous = project;
        if (!save(ctx))
            return 3;
        // A save that renumbered objects finds them under their new identifiers.
        bool found = ctx.object(Entity::Kind::Project, project->persistentId()) == project;
        for (Clip *clip : project->clips())
            found = found && ctx.object(Entity::Kind::Clip, clip->persistentId()) == clip;
        if (!found) {
            std::fprintf(stderr, "a saved object is not found under its identifier\n");
            return 4;
        }
    }
    return 0;
}
