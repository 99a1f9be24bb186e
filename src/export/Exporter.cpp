/*
 * Runs an export as a chain of coroutines on the main thread, with the slow parts on worker
 * threads. start launches run, which takes the targets in turn: prepare has plan build the clips,
 * reads the footage's shape on a worker and draws the overlays, then makeFilm encodes on a worker.
 * The Exporter may be destroyed during any wait, so its coroutines check a QPointer to it after
 * each co_await before touching members. A shared flag carries cancellation to the worker.
 */
#include "export/Exporter.h"

#include "export/ClipRanges.h"
#include "export/ExportLogging.h"
#include "export/ExportNames.h"
#include "export/FrameCompositor.h"
#include "export/OverlayRenderer.h"
#include "model/Clip.h"
#include "playback/ClipCompositionBuilder.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace tarnwick::exporting {

namespace {

// Resumes on the next turn of the event loop.
QCoro::Task<> nextTurn()
{
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

} // namespace

Exporter::Exporter(const QUrl &libraryRoot, OverlayRenderer *renderer, QObject *parent)
    : QObject(parent), m_libraryRoot(libraryRoot), m_renderer(renderer),
      m_cancel(std::make_shared<std::atomic_bool>(false))
{
}

Exporter::~Exporter()
{
    // A film being encoded stops and removes its partial file on its own.
    m_cancel->store(true);
}

bool Exporter::start(const QList<ExportTarget> &targets, const QString &folder,
                     const ExportSettings &settings)
{
    if (m_running)
        return false;
    m_running = true;
    // A fresh flag for each run, since the old one may still be set from an earlier cancel.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    // The task is not kept: the coroutine runs at once up to its first wait and then goes on by
    // itself. Signals can therefore arrive before start returns; with no targets even finished()
    // does.
    run(targets, folder, settings);
    return true;
}

void Exporter::cancel()
{
    // Only asks for the stop. run reads the flag before each film, and makeFilm gets it for the
    // film being encoded.
    m_cancel->store(true);
}

QCoro::Task<Result<FilmRequest>> Exporter::plan(ExportTarget target, QString folder,
                                                ExportSettings settings)
{
    QPointer<Exporter> self(this);
    FilmRequest request;
    request.folder = folder;
    request.stem = exportStem(target.date, target.student);
    request.settings = settings;
    playback::ClipCompositionBuilder builder(m_libraryRoot);
    // Building a clip returns to the event loop, where other clips may be deleted; these pointers
    // then turn null instead of dangling.
    QList<QPointer<Clip>> clips;
    for (Clip *clip : target.clips)
        clips.append(clip);
    for (const QPointer<Clip> &clip : clips) {
        if (!clip)
            co_return Failure{QStringLiteral("A clip was deleted during the export.")};
        auto build = builder.buildItem(clip, clip->markers());
        const std::optional<playback::ClipPlaybackItem> item = co_await build;
        if (!self || !clip)
            co_return Failure{QStringLiteral("A clip was deleted during the export.")};
        // One unplayable clip fails the whole film, so that no film silently lacks a part.
        if (!item)
            co_return Failure{
                QStringLiteral("The clip “%1” cannot be played: its footage is "
                               "missing or damaged.")
                    .arg(clip->title().isEmpty() ? clip->studentName() : clip->title())};
        request.clips.append(exportClip(*clip, *item));
    }
    co_return request;
}

QCoro::Task<Result<PreparedFilm>> Exporter::prepare(ExportTarget target, QString folder,
                                                    ExportSettings settings)
{
    QPointer<Exporter> self(this);
    auto planned = plan(target, folder, settings);
    Result<FilmRequest> request = co_await planned;
    if (!self)
        co_return Failure{QStringLiteral("The export was cancelled.")};
    if (!request.ok())
        co_return Failure{request.error()};
    const QList<ExportClip> clips = request->clips;
    // The worker gets its own copies, so it needs neither this coroutine nor the Exporter to stay
    // alive.
    auto shapeFuture = QtConcurrent::run([clips, settings] { return filmShape(clips, settings); });
    const Result<FilmShape> shape = co_await shapeFuture;
    if (!self)
        co_return Failure{QStringLiteral("The export was cancelled.")};
    if (!shape.ok())
        co_return Failure{shape.error()};
    // The overlays, drawn here with the debrief's own items, one per turn of the event loop
    // so that the window keeps answering between them.
    OverlayImages overlays;
    if (m_renderer) {
        co_await nextTurn();
        if (!self)
            co_return Failure{QStringLiteral("The export was cancelled.")};
        m_renderer->prepare();
    }
    const QList<ExportClip> clipsToDraw = request->clips;
    for (qsizetype c = 0; c < clipsToDraw.size(); ++c) {
        const ExportClip &clip = clipsToDraw[c];
        const QSize source = shape->clipSources.value(c);
        // Drawings are placed relative to the footage, which may not fill the film. A clip without
        // footage has an empty size, as has an index beyond the list, and its drawings then use
        // the whole film.
        const QRect picture = source.isEmpty() ? QRect(QPoint(0, 0), shape->size)
                                               : FrameCompositor::fittedRect(source, shape->size);
        QList<QImage> notes;
        if (m_renderer) {
            co_await nextTurn();
            if (!self)
                co_return Failure{QStringLiteral("The export was cancelled.")};
            overlays.cards.append(
                m_renderer->renderCard({clip.title, clip.studentName, target.date}, shape->size));
            for (const ExportNote &note : clip.notes) {
                co_await nextTurn();
                if (!self)
                    co_return Failure{QStringLiteral("The export was cancelled.")};
                notes.append(
                    m_renderer->renderNote({note.text, note.drawing, picture}, shape->size));
            }
        }
        // Appended without a renderer too, so that this list keeps one entry per clip and its
        // indexes match the clips.
        overlays.notes.append(notes);
    }
    overlays.fadeSeconds = m_renderer ? m_renderer->fadeSeconds() : 0.3;
    request->overlays = overlays;
    co_return PreparedFilm{*request, *shape};
}

QCoro::Task<> Exporter::run(QList<ExportTarget> targets, QString folder, ExportSettings settings)
{
    QPointer<Exporter> self(this);
    // A copy of the pointer keeps this run's flag alive and readable even when the Exporter is
    // gone.
    const auto cancel = m_cancel;
    for (int index = 0; index < targets.size(); ++index) {
        if (!self)
            co_return;
        Q_EMIT fileStarted(index);
        if (cancel->load()) {
            // The loop goes on after a cancel, so that each remaining film is still reported as
            // started and then cancelled.
            Q_EMIT fileFailed(index, QStringLiteral("The export was cancelled."), true);
            continue;
        }
        auto prepared = prepare(targets[index], folder, settings);
        const Result<PreparedFilm> ready = co_await prepared;
        if (!self)
            co_return;
        if (!ready.ok()) {
            Q_EMIT fileFailed(index, ready.error(), false);
            continue;
        }
        const FilmRequest film = ready->request;
        const FilmShape filmShapeValue = ready->shape;
        // Called on the worker thread, so it only posts to the application object; the inner
        // function then runs on the main thread and drops the report if the Exporter is gone.
        const FilmProgress progress = [self, index](qint64 done, qint64 total) {
            // The pointer is only read on the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, index, done, total] {
                    if (self)
                        Q_EMIT self->fileProgress(index, done, total);
                },
                Qt::QueuedConnection);
        };
        // Capturing the shared pointer by value keeps the flag valid until makeFilm returns, also
        // when the Exporter is destroyed meanwhile.
        auto filmFuture = QtConcurrent::run([film, filmShapeValue, cancel, progress] {
            return makeFilm(film, filmShapeValue, *cancel, progress);
        });
        const FilmOutcome outcome = co_await filmFuture;
        if (!self)
            co_return;
        if (outcome.ok())
            Q_EMIT fileFinished(index, outcome.path);
        else
            Q_EMIT fileFailed(index, outcome.error, outcome.cancelled);
    }
    // Cleared before the signal, so that a slot of finished() can start the next run.
    m_running = false;
    Q_EMIT finished();
}

} // namespace tarnwick::exporting
