/*
 * Keeps the commands and options of the command line in two tables and builds the usage and help
 * texts from them. kCommands refers to options by name alone, and kOptions words an option once
 * however many commands share it. commandHelpText turns those names into lines through optionSpec
 * and optionLine, while helpText starts from usageText and walks both tables. Commands.cpp checks
 * a command line against the same entries through commandSpec, so an option added to a command
 * here is accepted there once commandLineOptions registers it too.
 */
#include "cli/CommandHelp.h"

namespace tarnwick::cli {

namespace {

// The name is written without its dashes, which optionLine puts in front. A null argument marks an
// option that takes no value.
struct OptionSpec {
    const char *name;
    const char *argument;
    const char *description;
};

// The order here is the order of the list in helpText. Only equal spelling joins these names to
// the option lists in kCommands.
const OptionSpec kOptions[] = {
    {"day", "yyyy-MM-dd", "the recording day to import (or clock-not-set), the session to export"},
    {"reference", nullptr, "record the files where they are instead of copying them"},
    {"no-proxies", nullptr, "leave out the camera's low-resolution copies (.LRV)"},
    {"no-hilights", nullptr, "add no markers for the camera's HiLight presses"},
    {"no-colour-analysis", nullptr,
     "leave the clips' colour to be analysed when the application first needs it"},
    {"file-under", "modified|today",
     "the day clock-not-set footage is filed under: its files' modification date (the "
     "default) or today"},
    {"library", "DIR", "the library instead of the application's own; never empty"},
    {"repair", nullptr, "let check remove leftover temporary copies"},
    {"student", "NAME", "export this student's clips; repeat for more (default: every student)"},
    {"whole-session", nullptr, "export one film of every clip of the session as well"},
    {"height", "N", "the films' largest height: 720, 1080 (the default) or source"},
    {"out", "DIR", "the existing folder the films are written to"},
};

// Entries are filled by position, so they follow the field order of CommandSpec. Continuation
// lines of a synopsis begin with seven spaces, the width of "usage: ". The option lists are built
// at start-up, so another file's static initialiser must not read this table.
const CommandSpec kCommands[] = {
    {"group",
     true,
     {},
     "group DIR",
     "the clips below DIR and their chapter files",
     "Lists the clips below DIR and their chapter files, as the import groups them."},
    {"scan",
     true,
     {},
     "scan DIR",
     "the recording days below DIR with their footage and proxy sizes",
     "Lists the recording days below DIR with the size of their footage and of its proxies,\n"
     "and the cameras that recorded on each."},
    {"import",
     true,
     {"day", "reference", "no-proxies", "no-hilights", "no-colour-analysis", "file-under",
      "library"},
     "import DIR --day yyyy-MM-dd|clock-not-set [--reference] [--no-proxies]\n"
     "       [--no-hilights] [--no-colour-analysis] [--file-under modified|today]\n"
     "       [--library DIR]",
     "copy one day's footage into the library",
     "Copies the footage recorded on one day below DIR into the library as that day's\n"
     "session, with a marker at each press of the camera's HiLight button. A library folder\n"
     "that does not exist is created, inside a folder that does. Each new clip's colour\n"
     "under water is analysed from a few of its frames, unless --no-colour-analysis is given."},
    {"list",
     false,
     {"library"},
     "list [--library DIR]",
     "the library's sessions, clips, segments and notes",
     "Lists the library's sessions newest first with their clips, segments (with the camera\n"
     "that recorded each) and notes, all as of one moment. A session that cannot be read is\n"
     "named on standard error (status 1)."},
    {"check",
     false,
     {"library", "repair"},
     "check [--library DIR] [--repair]",
     "the store against the session folders (status 1 when anything is found)",
     "Compares the library's store with its session folders and reports what does not\n"
     "match; the status is 1 when anything is found."},
    {"export",
     false,
     {"day", "student", "whole-session", "height", "out", "library"},
     "export --day yyyy-MM-dd [--student NAME]... [--whole-session] [--height N]\n"
     "       --out DIR [--library DIR]",
     "films of a session's ready clips, one per student, for the students to keep",
     "Makes one film per student of the session's ready and included clips, as the debrief\n"
     "shows them: a title card before each clip, its trimmed range, its notes. Named\n"
     "\"<day> <student>.mp4\" in DIR, never replacing a file. Progress on standard error, the\n"
     "films written as JSON on standard output."},
};

// Ends the full help and each command's own; the numbers have to agree with what run returns in
// Commands.cpp.
const char kExitStatus[] =
    "Exit status: 0 success; 1 the command failed, or check found problems;\n"
    "2 a mistake in the command line.\n";

QString optionLine(const OptionSpec &o)
{
    QString left = QStringLiteral("  --") + QLatin1String(o.name);
    if (o.argument)
        left += QLatin1Char(' ') + QLatin1String(o.argument);
    // Descriptions start at column 21: "  --day yyyy-MM-dd" has 18 characters and gets three
    // spaces. leftJustified does not cut longer text, so "  --no-colour-analysis" keeps its 22
    // characters and gets the single space added below, without which the description would touch
    // it.
    left = left.leftJustified(21);
    if (!left.endsWith(QLatin1Char(' ')))
        left += QLatin1Char(' ');
    return left + QLatin1String(o.description) + QLatin1Char('\n');
}

// Gives null for a name without an entry. commandHelpText dereferences the result untested, so a
// name listed in kCommands must have its entry in kOptions.
const OptionSpec *optionSpec(const QString &name)
{
    for (const OptionSpec &o : kOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

} // namespace

// The match is exact, capitals included, and the pointer leads into the static table, so the
// caller does not own it. "help" has no entry: parse in Commands.cpp takes that word out before it
// looks for a command.
const CommandSpec *commandSpec(const QString &name)
{
    for (const CommandSpec &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString usageText()
{
    QString text;
    // The text is empty only before the first command, which therefore gets "usage: "; later ones
    // get seven spaces in its place.
    for (const CommandSpec &c : kCommands)
        text += (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                QStringLiteral("tarnwick-cli ") + QLatin1String(c.synopsis) + QLatin1Char('\n');
    // The help forms are not in kCommands, so their line is added by hand.
    return text + QStringLiteral("       tarnwick-cli help [COMMAND] | --help | --version\n");
}

QString helpText()
{
    QString text =
        usageText() +
        QStringLiteral("\nThe footage import and the library of Tarnwick, for scripts. Results "
                       "are JSON on\nstandard output; a failure prints its reason on standard "
                       "error, after \"tarnwick-cli:\".\n\nCommands:\n");
    // The name and " DIR" are padded to 14 columns together: "  import DIR" has 12 characters and
    // gets two spaces. The sum is made a QString first, since with Qt's string builder enabled it
    // would be an object without leftJustified.
    for (const CommandSpec &c : kCommands)
        text += QString(QStringLiteral("  ") + QLatin1String(c.name) +
                        QLatin1String(c.takesFolder ? " DIR" : ""))
                    .leftJustified(14) +
                QLatin1String(c.summary) + QLatin1Char('\n');
    text += QStringLiteral("  help          this help; help COMMAND, that command's own\n"
                           "\nOptions:\n");
    for (const OptionSpec &o : kOptions)
        text += optionLine(o);
    // These two belong to no single command and so are not in kOptions; their spaces are set by
    // hand to reach optionLine's column 21.
    text += QStringLiteral("  -h, --help         this help\n"
                           "  --version          the version\n"
                           "\nFiles below DIR that are not readable footage are named on standard "
                           "error, one line\neach: \"tarnwick-cli: skipped NAME: reason\", with "
                           "control characters in NAME\nwritten as \\xHH.\n\n") +
            QLatin1String(kExitStatus);
    return text;
}

QString commandHelpText(const CommandSpec &command)
{
    QString text = QStringLiteral("usage: tarnwick-cli ") + QLatin1String(command.synopsis) +
                   QStringLiteral("\n\n") + QLatin1String(command.description) + QLatin1Char('\n');
    // Commands such as group and scan take no options and get no empty heading.
    if (!command.options.isEmpty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const QString &name : command.options)
            text += optionLine(*optionSpec(name));
    }
    return text + QLatin1Char('\n') + QLatin1String(kExitStatus);
}

} // namespace tarnwick::cli
