// Edits a store the way the application does, for tests that end the process in various ways.
//   tw_store_editor STORE set-title TEXT (quit | wait)
//   tw_store_editor STORE burst SEED
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/TerminationSignals.h"

#include "MonotonicClock.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace tarnwick;

namespace {

// Returns the first clip of the first session, or inserts a new session with an untitled clip when
// there is none. It does not save, so a new clip is still pending when main() gets it.
Clip *firstClip(ModelContext &ctx)
{
    const auto projects = ctx.projects();
    if (!projects.isEmpty() && !projects.first()->clips().isEmpty())
        return projects.first()->clips().first();
    auto *p =
        new Project(QDateTime(QDate(2025, 3, 14), QTime(), Qt::UTC), QStringLiteral("2025-03-14"));
    ctx.insert(p);
    auto *clip = new Clip(QString(), QString(), 0);
    clip->setProject(p);
    ctx.insert(clip);
    return clip;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    TerminationSignals signals_;
    auto opened = ModelContainer::open(args[1]);
    auto container = std::move(opened).valueOr(nullptr);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
        return 1;
    }
    ModelContext &ctx = *container->mainContext();
    Clip *clip = firstClip(ctx);

    if (args[2] == QLatin1String("set-title") && args.size() >= 5) {
        // Nothing in this branch calls save(): the title reaches the file only through what the
        // model does by itself.
        clip->setTitle(args[3]);
        // The quit goes through a zero timer because QCoreApplication::quit() has no effect before
        // exec() is running.
        if (args[4] == QLatin1String("quit"))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        else
            std::printf("ready\n");
        // Output to a pipe is held back until flushed, and the test sends its signal only after it
        // has read "ready".
        std::fflush(stdout);
    } else if (args[2] == QLatin1String("burst") && args.size() >= 4) {
        QRandomGenerator random(args[3].toUInt());
        // The first edit needs a saved clip to edit, like an instructor's library.
        if (const Result<> saved = ctx.save(); !saved.ok())
            std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error()));
        qint64 n = 0;
        auto *timer = new QTimer(&app);
        // Single shot, so the handler starts the next wait itself and bursts cannot pile up.
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &app, [&, timer] {
            const int edits = 1 + int(random.bounded(20));
            for (int i = 0; i < edits; ++i) {
                ++n;
                // Control does not return to the event loop between the title change and the
                // insert of its marker, so no timer can fire between the two.
                clip->setTitle(QString::number(n));
                auto *marker = new Marker(n, 600, QString::number(n));
                marker->setClip(clip);
                ctx.insert(marker);
                std::printf("edit %lld %lld\n", n, monotonicMs());
            }
            std::fflush(stdout);
            timer->start(int(random.bounded(80)));
        });
        timer->start(0);
    } else {
        return 2;
    }
    const int rc = app.exec();
    return rc;
}
