/*
 * Turns the program's arguments into a LaunchRequest that says run, print or fail, and builds the
 * text that goes with it. A plain scan first tells whether help or version is asked for, which
 * needs no Qt application; the full parse then decides what to do. Nothing is printed here: the
 * caller writes the text and picks the exit status. The scan knows the options by their spelling,
 * so a new option that takes a value must be skipped there as well as added to Options.
 */
#include "shell/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace tarnwick::shell {

namespace {

const char kUsage[] = "usage: tarnwick [--library DIR]\n";

const char kHelp[] =
    "usage: tarnwick [--library DIR]\n"
    "\n"
    "Tarnwick imports dive footage from a GoPro card or a folder, lets you review and\n"
    "annotate the clips, and presents a fullscreen debrief.\n"
    "\n"
    "Options:\n"
    "  --library DIR   open the library in DIR instead of the one in your videos folder\n"
    "                  (it is made there when DIR holds none)\n"
    "  -h, --help      show this help and end\n"
    "  -v, --version   show the version and end\n"
    "\n"
    "Qt's own options (for example -platform, -style) are taken as well.\n";

struct Options {
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption library{QStringLiteral("library"), QString(), QStringLiteral("DIR")};

    void addTo(QCommandLineParser &parser) const
    {
        // A single dash then starts a long name too: -version is read as --version, not as a row
        // of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version, library});
    }
};

QString versionText(const QString &version, const QString &buildNumber)
{
    QString text = QStringLiteral("Tarnwick ") + version;
    if (!buildNumber.isEmpty())
        text += QStringLiteral(" (") + buildNumber + QLatin1Char(')');
    return text + QLatin1Char('\n');
}

LaunchRequest failure(const QString &message)
{
    return {LaunchRequest::Kind::Fail,
            QStringLiteral("tarnwick: ") + message + QLatin1Char('\n') + QLatin1String(kUsage),
            {}};
}

} // namespace

bool asksOnlyForText(const QStringList &arguments)
{
    // Starts at 1 to pass over the program name. With "--library --help" the second word is
    // skipped as the folder, so the answer is false; "--library=DIR" is one word and needs no
    // skip.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--library")) {
            ++i; // its value is a folder's name, whatever it looks like
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-v") ||
            a == QLatin1String("--version"))
            return true;
    }
    return false;
}

LaunchRequest parseLaunchArguments(const QStringList &arguments, const QString &version,
                                   const QString &buildNumber)
{
    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    if (!parser.parse(arguments)) {
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
            return failure(QStringLiteral("unknown option --%1").arg(unknown.first()));
        // Other parse errors carry Qt's own sentence; it loses its full stop and capital to read
        // on after "tarnwick: ".
        QString message = parser.errorText();
        if (message.endsWith(QLatin1Char('.')))
            message.chop(1);
        if (!message.isEmpty())
            message[0] = message[0].toLower();
        return failure(message);
    }
    // Help comes before version, and both before the check for stray arguments, so "--help clips"
    // still prints the help.
    if (parser.isSet(options.help))
        return {LaunchRequest::Kind::Print, QString::fromLatin1(kHelp), {}};
    if (parser.isSet(options.version))
        return {LaunchRequest::Kind::Print, versionText(version, buildNumber), {}};
    if (!parser.positionalArguments().isEmpty())
        return failure(
            QStringLiteral("unexpected argument “%1”").arg(parser.positionalArguments().first()));
    LaunchRequest request;
    if (parser.isSet(options.library)) {
        // An empty folder, as in "--library=", has to fail here, because an empty library in the
        // request means the default one.
        const QString folder = parser.value(options.library);
        if (folder.isEmpty())
            return failure(QStringLiteral("--library needs a folder"));
        // A relative folder is taken from the current directory: "clips" given in /data becomes
        // /data/clips, whether or not it exists.
        request.library = QFileInfo(folder).absoluteFilePath();
    }
    return request;
}

} // namespace tarnwick::shell
