#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::cli {

// A command and the options it takes.
struct CommandSpec {
    const char *name;
    bool takesFolder;
    QStringList options;
    const char *synopsis; // after "tarnwick-cli "
    const char *summary;  // one line, for the list of commands
    const char *description;
};

// None for a name that is not a command.
const CommandSpec *commandSpec(const QString &name);

// The usage lines of every command.
QString usageText();
// The usage, the commands, every option and the exit statuses.
QString helpText();
// One command's usage, what it does and the options it takes.
QString commandHelpText(const CommandSpec &command);

} // namespace tarnwick::cli
