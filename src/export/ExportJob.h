#pragma once

#include "export/ExportPlan.h"
#include "export/ExportSettings.h"
#include "model/Result.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <functional>

extern "C" {
#include <libavutil/rational.h>
}

namespace tarnwick::exporting {

// Everything one film needs, read from the library beforehand: the job touches no entity.
struct FilmRequest {
    QString folder;
    QString stem; // the film's name without ".mp4"
    QList<ExportClip> clips;
    OverlayImages overlays;
    ExportSettings settings;
};

// The size and rate a film of these clips gets: the first clip's rate, its height under the
// setting's ceiling.
struct FilmShape {
    QSize size;
    AVRational frameRate{30, 1};
    // Each clip's footage size (its first range's), empty for a clip without footage: where its
    // drawings lie in the film.
    QList<QSize> clipSources = {};
};

// Reads the clips' footage headers. Blocks on file I/O: a worker's job.
Result<FilmShape> filmShape(const QList<ExportClip> &clips, const ExportSettings &settings);

// The film's size for footage of `source` size under a ceiling (ExportSettings::maxHeight).
QSize filmSize(QSize source, int maxHeight);

struct FilmOutcome {
    QString path;  // the finished film
    QString error; // why there is none
    bool cancelled = false;
    bool ok() const { return !path.isEmpty(); }
};

// Called with the pictures written and the film's total now and then, from the job's thread.
using FilmProgress = std::function<void(qint64 done, qint64 total)>;

// Makes the film: into a hidden partial file in the folder, named at the end. Cancelled or
// failed, the partial file is removed and the outcome says why. Runs on the calling thread.
FilmOutcome makeFilm(const FilmRequest &request, const FilmShape &shape,
                     const std::atomic_bool &cancel, const FilmProgress &progress);

} // namespace tarnwick::exporting
