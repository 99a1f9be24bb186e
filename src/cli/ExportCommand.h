#pragma once

#include <QDate>
#include <QJsonArray>
#include <QStringList>
#include <QTextStream>

namespace tarnwick::cli {

struct ExportCommandOptions {
    QString library;
    QDate day;
    QStringList students; // none: every student of the session
    bool wholeSession = false;
    int maxHeight = 1080; // 0: the footage's own
    QString out;
    // Progress as a redrawn bar (a terminal) or one line per percent.
    bool progressBar = false;
};

struct ExportCommandResult {
    QJsonArray files;     // the films written, as they finished
    QStringList failures; // a film that could not be made, with its reason
};

// The films of one session, made one after another; progress on err. A session or student that
// is not there is a failure of its own.
ExportCommandResult exportFilms(const ExportCommandOptions &options, QTextStream &err);

// Whether a command line runs a command that draws pictures (the overlays of export), and so
// needs a GUI application object.
bool commandDrawsPictures(const QStringList &arguments);

} // namespace tarnwick::cli
