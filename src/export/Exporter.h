#pragma once

#include "export/ExportJob.h"
#include "export/ExportSettings.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <memory>

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::exporting {

class OverlayRenderer;

// One film to make: a student's clips, or the whole session's (student empty).
struct ExportTarget {
    QString student;
    QDate date;
    QList<Clip *> clips; // in playing order
};

// A film ready to encode: what to make and at which size and rate.
struct PreparedFilm {
    FilmRequest request;
    FilmShape shape;
};

// Makes films one after another: builds each clip as the debrief does (main thread), draws
// the overlays (main thread), encodes on a worker thread. Reports on the main thread.
class Exporter : public QObject {
    Q_OBJECT

public:
    Exporter(const QUrl &libraryRoot, OverlayRenderer *renderer, QObject *parent = nullptr);
    ~Exporter() override;

    bool isRunning() const { return m_running; }
    // Starts the films; false when a run is still going.
    bool start(const QList<ExportTarget> &targets, const QString &folder,
               const ExportSettings &settings);
    // Stops the film being made and those after it.
    void cancel();

    // Builds the target's clips, reads the footage's shape and draws the overlays: everything
    // makeFilm needs. Main thread.
    QCoro::Task<Result<PreparedFilm>> prepare(ExportTarget target, QString folder,
                                              ExportSettings settings);

Q_SIGNALS:
    void fileStarted(int index);
    void fileProgress(int index, qint64 done, qint64 total);
    void fileFinished(int index, const QString &path);
    void fileFailed(int index, const QString &reason, bool cancelled);
    void finished();

private:
    QCoro::Task<> run(QList<ExportTarget> targets, QString folder, ExportSettings settings);
    QCoro::Task<Result<FilmRequest>> plan(ExportTarget target, QString folder,
                                          ExportSettings settings);

    QUrl m_libraryRoot;
    OverlayRenderer *m_renderer;
    std::shared_ptr<std::atomic_bool> m_cancel;
    bool m_running = false;
};

} // namespace tarnwick::exporting
