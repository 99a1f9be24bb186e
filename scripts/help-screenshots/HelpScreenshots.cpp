// Starts the application's main window on a library, gives its first clips titles, students
// and notes, and photographs the review timeline and the presentation screen:
//   tarnwick-help-screenshots --library DIR --out DIR
// writes ReviewTimelineHelp.png and PresentationHelp.png into the output folder.
#include "appsetup/QmlEngineSetup.h"
#include "import/MediaImporter.h"
#include "import/VolumeEventSource.h"
#include "import/VolumeMonitor.h"
#include "media/PlaybackSettings.h"
#include "model/Clip.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "services/ApplicationServices.h"
#include "shell/MenuCommands.h"
#include "shell/ShellWindow.h"
#include "shell/WindowFrameMemory.h"
#include "window/AppPhase.h"
#include "window/ContentViewState.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace tarnwick;
using namespace tarnwick::appsetup;
using namespace tarnwick::importing;
using namespace tarnwick::services;
using namespace tarnwick::shell;
using namespace tarnwick::window;

namespace {

const QString kTitles[] = {QStringLiteral("Mask clearing"), QStringLiteral("Buoyancy hover"),
                           QStringLiteral("Safety stop")};
const QString kStudents[] = {QStringLiteral("Ana Lopes"), QStringLiteral("Jonas Berg"),
                             QStringLiteral("Mei Tanaka")};

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Runs the event loop until `done` holds; false when `seconds` passed first.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Lets playback and animations settle for a moment before a picture is taken.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QQuickItem *find(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted)
{
    if (!item->isVisible())
        return nullptr;
    if (wanted(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = find(child, wanted))
            return found;
    return nullptr;
}

// The review timeline of the clip screen in front by its name, else by its type. A screen
// made ahead for the next clip lies behind it, with a timeline of its own.
QQuickItem *reviewTimeline(QQuickWindow *window)
{
    QQuickItem *root = find(window->contentItem(), [](QQuickItem *i) {
        return i->objectName() == QLatin1String("clipDetail");
    });
    if (!root)
        return nullptr;
    if (QQuickItem *named = find(
            root, [](QQuickItem *i) { return i->objectName() == QLatin1String("reviewTimeline"); }))
        return named;
    return find(root, [](QQuickItem *i) {
        return QString::fromLatin1(i->metaObject()->className())
            .contains(QLatin1String("ReviewTimeline"));
    });
}

bool save(const QImage &image, const QString &path)
{
    if (image.isNull() || !image.save(path)) {
        say(QStringLiteral("could not write ") + path);
        return false;
    }
    say(QStringLiteral("wrote %1 (%2×%3)").arg(path).arg(image.width()).arg(image.height()));
    return true;
}

// Gives the session's clips what the presentation shows: titles, students, a note each.
void prepareClips(ModelContext &context, Project &project)
{
    int i = 0;
    for (Clip *clip : project.clips()) {
        clip->setTitle(kTitles[i % 3]);
        clip->setStudentName(kStudents[i % 3]);
        clip->setWatchState(true);
        const qint64 out = clip->trimOutSeconds();
        // In and out a little inside the clip, so the timeline shows its trim range.
        clip->setTrimInSeconds(out / 10);
        clip->setTrimOutSeconds(out - out / 10);
        if (clip->markers().isEmpty()) {
            auto *marker = new Marker(out / 2, clip->trimOutTimescale(),
                                      QStringLiteral("Check your weights before the descent"));
            marker->setClip(clip);
            context.insert(marker);
        }
        ++i;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tarnwick"));
    QCommandLineParser parser;
    const QCommandLineOption library(QStringLiteral("library"), {}, QStringLiteral("DIR"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("DIR"));
    parser.addOptions({library, out});
    parser.process(app);
    if (!parser.isSet(library) || !parser.isSet(out)) {
        say(QStringLiteral("usage: tarnwick-help-screenshots --library DIR --out DIR"));
        return 1;
    }
    prepareApplication(app);

    const QString root = parser.value(library);
    auto opened = ModelContainer::open(ProjectStore::storePath(root));
    auto container = std::move(opened).valueOr(nullptr);
    if (!container) {
        say(opened.error());
        return 1;
    }
    ModelContext *context = container->mainContext();
    const QList<Project *> projects = context->projects();
    if (projects.isEmpty() || projects.first()->clips().isEmpty()) {
        say(QStringLiteral("the library holds no clips to show"));
        return 1;
    }
    Project *project = projects.first();
    prepareClips(*context, *project);

    ApplicationServices::Parts parts;
    parts.playbackSettings =
        std::make_unique<media::PlaybackSettings>(media::PlaybackSettings::AudioMemory::Transient);
    media::PlaybackSettings::makeQuiet(*parts.playbackSettings);
    parts.volumeMonitor = std::make_unique<VolumeMonitor>(std::unique_ptr<VolumeEventSource>());
    ApplicationServices services(context, QUrl::fromLocalFile(root), std::move(parts));
    auto engine = makeEngine();
    auto commands = std::make_unique<MenuCommands>(engine.get(), MenuCommands::Config{});
    WindowFrameMemory frame(QStringLiteral("helpScreenshots"));
    QQuickWindow *window = showShellWindow(*engine, &services, commands.get(), frame);
    if (!window)
        return 1;
    window->setGeometry(0, 0, 1280, 800);
    auto *state = window->property("state").value<ContentViewState *>();
    state->setSelectedProject(project);
    state->setSelectedClip(project->clips().first());

    int failures = 0;
    const QString folder = parser.value(out);
    // The review timeline, once the clip's screen has its player and frame.
    QQuickItem *timeline = nullptr;
    if (waitFor([&] { return (timeline = reviewTimeline(window)) != nullptr; }, 20)) {
        settle(2000);
        const QRectF area =
            timeline->mapRectToScene(timeline->boundingRect()).adjusted(-12, -12, 12, 12);
        failures += !save(window->grabWindow().copy(area.toAlignedRect()),
                          folder + QStringLiteral("/ReviewTimelineHelp.png"));
    } else {
        say(QStringLiteral("no review timeline on screen: the whole review window is shown"));
        settle(1000);
        failures += !save(window->grabWindow(), folder + QStringLiteral("/ReviewTimelineHelp.png"));
    }

    // The presentation: its first title card with the header and controls in view.
    state->setAppPhase(AppPhase::Present);
    QQuickItem *card = nullptr;
    if (!waitFor(
            [&] {
                return (card = find(window->contentItem(), [](QQuickItem *i) {
                            return i->objectName() == QLatin1String("titleCard");
                        })) != nullptr;
            },
            30)) {
        say(QStringLiteral("the presentation did not show its title card"));
        return 1;
    }
    // The pointer moving shows the controls.
    const QPointF centre(window->width() / 2.0, window->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, centre, window->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    settle(1500);
    const QImage presentation = window->grabWindow();
    failures += !save(presentation.width() > 1600
                          ? presentation.scaledToWidth(1600, Qt::SmoothTransformation)
                          : presentation,
                      folder + QStringLiteral("/PresentationHelp.png"));

    state->setAppPhase(AppPhase::Review);
    commands.reset();
    engine.reset();
    // The sample library keeps the titles, so a second run shows the same.
    if (const Result<> saved = context->save(); !saved.ok())
        qWarning() << "the sample library could not be saved:" << saved.error();
    return failures == 0 ? 0 : 1;
}
