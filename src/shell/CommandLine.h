#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::shell {

// What the command line of `tarnwick` asks for.
struct LaunchRequest {
    enum class Kind {
        Run,   // start the application
        Print, // print `text` on standard output and end with status 0
        Fail,  // print `text` on standard error and end with status 1
    };
    Kind kind = Kind::Run;
    QString text;
    // The library to open (absolute); empty for the one in the user's videos folder.
    QString library;
};

// Whether the arguments (program name first) ask only for the help or the version, which are
// answered before anything needs a display.
bool asksOnlyForText(const QStringList &arguments);

// Reads the arguments (program name first) left once Qt has taken its own.
LaunchRequest parseLaunchArguments(const QStringList &arguments, const QString &version,
                                   const QString &buildNumber);

} // namespace tarnwick::shell
