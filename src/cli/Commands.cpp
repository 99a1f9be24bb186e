/*
 * Reads a command line into Options, runs the command it names and turns the outcome into an exit
 * status. run calls parse first, and a failure there prints the usage and gives 2; a failure from
 * perform goes through failed and gives 1. Results go to standard output as JSON, while
 * diagnostics, waiting notices and progress go to standard error, so a script can read the first
 * alone. group, scan and import share groupFootage, and groupedAs hands its groups on to the
 * scanner or importer. An import picks its day first, then takes the library lock and only then
 * opens the store.
 */
#include "cli/Commands.h"

#include "buildinfo/BuildInfo.h"
#include "cli/CommandHelp.h"
#include "cli/ExportCommand.h"
#include "cli/LibraryCheck.h"
#include "cli/LibraryJson.h"
#include "cli/SessionListing.h"
#include "cli/SkippedFiles.h"
#include "import/GoProGrouper.h"
#include "import/MediaImporter.h"
#include "import/RecordingDays.h"
#include "import/SourceScanner.h"
#include "media/ColourAnalyser.h"
#include "media/ColourSampling.h"
#include "model/Clip.h"
#include "model/LibraryLock.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"
#include "model/Result.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <unistd.h>

namespace tarnwick::cli {

namespace {

// What a command line asks for besides a command to run.
enum class Request { Run, Help, CommandHelp, Version };

// Filled by parse, which checks the form of the values. Whether folders and libraries exist is
// left to the commands, so those failures give status 1 and not 2.
struct Options {
    Request request = Request::Run;
    // A name that commandSpec knows when the request is Run or CommandHelp, and empty otherwise.
    QString command;
    // Absolute, and empty for a command that takes no folder.
    QString folder;
    // The text as given: a calendar day, or clock-not-set for import, in which case date stays
    // invalid.
    QString day;
    QDate date; // of --day, for the commands that read it as a calendar day
    // As given; empty stands for the application's own library, which libraryFolder looks up.
    QString library;
    bool reference = false;
    bool noProxies = false;
    bool noHiLights = false;
    bool noColourAnalysis = false;
    // Empty when the option is absent, which sessionDay treats like modified.
    QString fileUnder;
    bool repair = false;
    QStringList students;
    bool wholeSession = false;
    // 0 stands for the footage's own height; 1080 holds when --height is absent.
    int maxHeight = 1080;
    QString out;
};

// The --day that names the recordings of an unset camera clock.
const QLatin1String kClockNotSet("clock-not-set");

// One line on standard error, after the program's name: a control character in a name or a
// reason would start another line, or move the terminal's cursor.
QString diagnostic(const QString &message)
{
    QString line = QStringLiteral("tarnwick-cli: ");
    for (const QChar c : message) {
        // A line feed, code 10, gives "a" in base 16, is padded to "0a" and comes out as \x0A.
        // Only the digits are put in capitals, so the x stays small.
        if (c.category() == QChar::Other_Control)
            line += QStringLiteral("\\x") +
                    QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            line += c;
    }
    return line + QLatin1Char('\n');
}

// One letter takes one dash and a longer name two: h becomes -h, day becomes --day.
QString optionSpelling(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// What the parser recognises at all; which command takes which option is decided later in
// readCommand. An option of CommandHelp.cpp that is missing here would be refused as unknown.
QList<QCommandLineOption> commandLineOptions()
{
    // The description stays empty because the help text comes from CommandHelp.cpp and not from
    // the parser.
    const auto valued = [](const char *name, const char *valueName) {
        return QCommandLineOption(QLatin1String(name), QString(), QLatin1String(valueName));
    };
    const auto flag = [](const char *name) { return QCommandLineOption(QLatin1String(name)); };
    return {valued("day", "yyyy-MM-dd"),
            valued("library", "DIR"),
            flag("reference"),
            flag("no-proxies"),
            flag("no-hilights"),
            flag("no-colour-analysis"),
            valued("file-under", "modified|today"),
            flag("repair"),
            valued("student", "NAME"),
            flag("whole-session"),
            valued("height", "N"),
            valued("out", "DIR"),
            QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}),
            flag("version")};
}

// What the parser found wrong, as the other mistakes are worded.
QString parserMistake(const QCommandLineParser &parser)
{
    // Unknown options are reported ahead of the parser's own text, and only the first one is
    // named.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("unknown option %1").arg(optionSpelling(unknown.first()));
    // Qt words its errors as sentences. The full stop and the capital go, since the text follows
    // "tarnwick-cli: ": "Missing value after '--day'." becomes "missing value after '--day'".
    QString message = parser.errorText();
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    // An empty text has no first character to change.
    if (!message.isEmpty())
        message[0] = message[0].toLower();
    return message;
}

// Takes the words left after "help", or the positional words beside --help. So "help import",
// "import --help" and "import DIR --help" all ask for import's help, and words after the first are
// ignored.
Result<Options> helpRequest(const QStringList &words)
{
    Options o;
    o.request = Request::Help;
    if (words.isEmpty())
        return o;
    o.request = Request::CommandHelp;
    o.command = words.first();
    // perform dereferences commandSpec for this name without a test, so an unknown one has to be
    // stopped here.
    if (!commandSpec(o.command))
        return Failure{QStringLiteral("unknown command “%1”").arg(o.command)};
    return o;
}

// The command, the options it takes and its folder.
Result<> readCommand(const QCommandLineParser &parser, QStringList positional, Options &o)
{
    // The list is a copy of the caller's, so the command can be taken off its front and only the
    // folder remains to be counted.
    if (positional.isEmpty())
        return Failure{QStringLiteral("no command given")};
    o.command = positional.takeFirst();
    const CommandSpec *shape = commandSpec(o.command);
    if (!shape)
        return Failure{QStringLiteral("unknown command “%1”").arg(o.command)};
    // Help and version never get this far, as parse answers them first. "list --day 2024-05-01"
    // fails here with "list does not take --day".
    for (const QString &name : parser.optionNames()) {
        if (!shape->options.contains(name))
            return Failure{
                QStringLiteral("%1 does not take %2").arg(o.command, optionSpelling(name))};
    }
    // Exactly one word must remain for a command with a folder and none for the others, so a path
    // with an unquoted space is refused instead of being cut short.
    if (positional.size() != (shape->takesFolder ? 1 : 0))
        return Failure{shape->takesFolder ? QStringLiteral("%1 needs one folder").arg(o.command)
                                          : QStringLiteral("%1 takes no folder").arg(o.command)};
    // A relative path is resolved against the working directory; whether it exists is left to
    // requireFolder.
    if (shape->takesFolder)
        o.folder = QFileInfo(positional.first()).absoluteFilePath();
    return {};
}

// The largest height of --height: 0 for the footage's own.
Result<int> heightOf(const QString &value)
{
    // 0 can only come from this word: a typed 0 fails the range test below.
    if (value == QLatin1String("source"))
        return 0;
    bool number = false;
    // toInt takes the whole text or nothing, so "1080p" is refused. Both limits are included: 144
    // and 4320 pass, 143 does not.
    const int n = value.toInt(&number);
    if (number && n >= 144 && n <= 4320)
        return n;
    return Failure{QStringLiteral("--height takes 720, 1080, another number of lines from 144 to "
                                  "4320, or source, not “%1”")
                       .arg(value)};
}

// Copies the values over and checks those that can be judged alone. An option that was not given
// yields an empty text, so isSet is what tells it from an empty value.
Result<> readValues(const QCommandLineParser &parser, Options &o)
{
    o.day = parser.value(QStringLiteral("day"));
    o.library = parser.value(QStringLiteral("library"));
    // An unset variable in a script must not mean the instructor's own library.
    if (parser.isSet(QStringLiteral("library")) && o.library.isEmpty())
        return Failure{QStringLiteral("--library needs a folder, not an empty value")};
    o.reference = parser.isSet(QStringLiteral("reference"));
    o.noProxies = parser.isSet(QStringLiteral("no-proxies"));
    o.noHiLights = parser.isSet(QStringLiteral("no-hilights"));
    o.noColourAnalysis = parser.isSet(QStringLiteral("no-colour-analysis"));
    o.fileUnder = parser.value(QStringLiteral("file-under"));
    // Testing isSet as well refuses an empty --file-under, which would otherwise pass for the
    // default.
    if (parser.isSet(QStringLiteral("file-under")) && o.fileUnder != QLatin1String("modified") &&
        o.fileUnder != QLatin1String("today"))
        return Failure{
            QStringLiteral("--file-under takes modified or today, not “%1”").arg(o.fileUnder)};
    o.repair = parser.isSet(QStringLiteral("repair"));
    // Holds one entry per --student in the order given, where value would return only the last.
    // The names are trimmed for the check below but kept as typed.
    o.students = parser.values(QStringLiteral("student"));
    for (const QString &name : o.students)
        if (name.trimmed().isEmpty())
            return Failure{QStringLiteral("--student needs a name, not an empty value")};
    o.wholeSession = parser.isSet(QStringLiteral("whole-session"));
    // Read only when given, so that the default of 1080 stays otherwise.
    if (parser.isSet(QStringLiteral("height"))) {
        const Result<int> height = heightOf(parser.value(QStringLiteral("height")));
        if (!height.ok())
            return Failure{height.error()};
        o.maxHeight = *height;
    }
    o.out = parser.value(QStringLiteral("out"));
    return {};
}

// The day of --day: a calendar day written yyyy-MM-dd.
Result<QDate> dayOf(const QString &text)
{
    // The form is tested before the date so that each mistake has its own message: 2024-5-1 fails
    // the pattern, while 2024-02-30 fits it and fails as an impossible date. The expression is
    // static and so is built once.
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!shape.match(text).hasMatch())
        return Failure{QStringLiteral("“%1” is not a day of the form yyyy-MM-dd").arg(text)};
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return Failure{QStringLiteral("“%1” is an impossible date").arg(text)};
    return date;
}

// What the command needs besides the options it takes.
Result<> readNeeds(const QCommandLineParser &parser, Options &o)
{
    // Relies on readCommand having set the command and refused options it does not take, and on
    // readValues having set the day.
    const bool hasDay = parser.isSet(QStringLiteral("day"));
    const bool isImport = o.command == QLatin1String("import");
    const bool isExport = o.command == QLatin1String("export");
    if (isImport && !hasDay)
        return Failure{QStringLiteral("import needs --day yyyy-MM-dd")};
    if (isExport && !hasDay)
        return Failure{QStringLiteral("export needs --day yyyy-MM-dd")};
    if (isExport && o.out.isEmpty())
        return Failure{QStringLiteral("export needs --out DIR")};
    // Only import takes --file-under, so this concerns an import of a calendar day, whose session
    // is that day itself.
    if (parser.isSet(QStringLiteral("file-under")) && o.day != kClockNotSet)
        return Failure{QStringLiteral("--file-under is for --day clock-not-set only")};
    // export has no clock-not-set: the word goes to dayOf like any other text and is refused for
    // its form.
    if (isExport || (isImport && o.day != kClockNotSet)) {
        const Result<QDate> date = dayOf(o.day);
        if (!date.ok())
            return Failure{date.error()};
        o.date = *date;
    }
    return {};
}

// Every failure is a mistake in the command line.
Result<Options> parse(const QStringList &arguments)
{
    // Parser errors come before everything else, so even a request for help fails beside an
    // unknown option.
    QCommandLineParser parser;
    parser.addOptions(commandLineOptions());
    // The parser reads the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("tarnwick-cli")} + arguments))
        return Failure{parserMistake(parser)};
    QStringList positional = parser.positionalArguments();
    // value(0) gives an empty text for an empty list, so a line without words needs no test of its
    // own.
    const bool helpWord = positional.value(0) == QLatin1String("help");
    if (helpWord)
        positional.removeFirst();
    // Help comes ahead of the version and of all checks on the command, so "import --help" works
    // without a folder or a day.
    if (helpWord || parser.isSet(QStringLiteral("help")))
        return helpRequest(positional);
    Options o;
    // Answered before a command is looked for, since none is needed.
    if (parser.isSet(QStringLiteral("version"))) {
        o.request = Request::Version;
        return o;
    }
    // The order matters: readNeeds uses the command set by readCommand and the day set by
    // readValues.
    if (const Result<> command = readCommand(parser, positional, o); !command.ok())
        return Failure{command.error()};
    if (const Result<> values = readValues(parser, o); !values.ok())
        return Failure{values.error()};
    if (const Result<> needs = readNeeds(parser, o); !needs.ok())
        return Failure{needs.error()};
    return o;
}

// Only settles on a path; the callers test what is there. An empty --library never arrives here,
// as readValues refuses it.
Result<QString> libraryFolder(const Options &o)
{
    if (!o.library.isEmpty())
        return QFileInfo(o.library).absoluteFilePath();
    const QUrl url = ProjectStore::libraryURL();
    if (url.isEmpty())
        return Failure{QStringLiteral("There is no library: this user has no Videos folder.")};
    return url.toLocalFile();
}

// Fails for a missing path as well as for a file.
Result<> requireFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return Failure{QStringLiteral("“%1” is not a folder").arg(folder)};
    return {};
}

// A library to read: its folder and the store in it.
Result<QString> libraryToRead(const Options &o)
{
    const Result<QString> library = libraryFolder(o);
    if (!library.ok())
        return library;
    const QFileInfo folder(*library);
    // A folder that does not exist passes this test and is reported below, where its store is
    // missing too.
    if (folder.exists() && !folder.isDir())
        return Failure{QStringLiteral("“%1” is not a folder").arg(*library)};
    const QFileInfo store(ProjectStore::storePath(*library));
    // exists() follows links, so it is false for a link whose target is gone. Such a store is let
    // through here instead of being reported as no library at all.
    if (!store.exists() && !store.isSymLink())
        return Failure{QStringLiteral("There is no library in “%1”: “%2” is missing.")
                           .arg(*library, QLatin1String(ProjectStore::kStoreFileName))};
    return library;
}

// A library to write into: an existing folder, or one to be created inside an existing one,
// so a mistyped path makes no folders.
Result<QString> libraryToWrite(const Options &o)
{
    const Result<QString> library = libraryFolder(o);
    if (!library.ok())
        return library;
    const QFileInfo folder(*library);
    // An existing folder need not hold a store yet; a file in its place is refused.
    if (folder.exists()) {
        if (!folder.isDir())
            return Failure{QStringLiteral("“%1” is not a folder").arg(*library)};
        return library;
    }
    // For /media/films/new this is /media/films, which has to exist; only the last part may be
    // missing. Nothing is created here.
    const QString parent = folder.absolutePath();
    if (!QFileInfo(parent).isDir())
        return Failure{QStringLiteral("there is no folder “%1” to create the library “%2” in")
                           .arg(parent, folder.fileName())};
    return library;
}

// Sends each line through diagnostic, because file names may hold control characters.
void reportSkipped(const QUrl &root, const QList<importing::GoProClipGroup> &groups,
                   const importing::GoProGrouper::SkipReasons &reasons, QTextStream &err)
{
    const QStringList lines = skippedFileLines(root, groups, reasons);
    for (const QString &line : lines)
        err << diagnostic(line);
    // Flushed now so that the names appear before the longer work of the command that follows.
    err.flush();
}

// Groups the footage below the folder, naming on standard error each file it left out.
QList<importing::GoProClipGroup> groupFootage(const QString &folder, QTextStream &err)
{
    const QUrl root = QUrl::fromLocalFile(folder);
    // Shared with the grouping task, which fills it in while it runs; it is read only after
    // waitFor has returned.
    const auto reasons = std::make_shared<importing::GoProGrouper::SkipReasons>();
    QCoro::Task<QList<importing::GoProClipGroup>> grouping =
        importing::GoProGrouper::groupClips(root, {}, reasons);
    // Runs an event loop until the task is done, so the caller gets finished groups and needs no
    // coroutine of its own.
    const QList<importing::GoProClipGroup> groups = QCoro::waitFor(std::move(grouping));
    reportSkipped(root, groups, *reasons, err);
    return groups;
}

Result<QJsonValue> groupCommand(const Options &o, QTextStream &err)
{
    if (const Result<> folder = requireFolder(o.folder); !folder.ok())
        return Failure{folder.error()};
    return QJsonValue(groupsJson(groupFootage(o.folder, err)));
}

// The list is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive the list it points to.
QCoro::Task<QList<importing::GoProClipGroup>>
alreadyGrouped(QList<importing::GoProClipGroup> groups)
{
    co_return groups;
}

// A grouping that answers with the groups already made, whatever folder it is asked about.
auto groupedAs(const QList<importing::GoProClipGroup> &groups)
{
    // The lambda holds its own copy of the list and so does not depend on the caller's. With it,
    // the scanner and the importer work on the groups already made and the folder is not grouped a
    // second time.
    return [groups](QUrl) { return alreadyGrouped(groups); };
}

QJsonValue scanJson(const importing::SourceScanner &scanner)
{
    QJsonArray days;
    const QMap<QDateTime, qint64> sizes = scanner.sizes();
    const QMap<QDateTime, qint64> proxySizes = scanner.proxySizes();
    for (const QDateTime &day : scanner.availableDates()) {
        // A day without an entry in a size map counts as 0 bytes.
        QJsonObject entry{{QStringLiteral("day"), importing::dayKey(day)},
                          {QStringLiteral("bytes"), sizes.value(day)},
                          {QStringLiteral("proxyBytes"), proxySizes.value(day)}};
        QJsonArray cameras;
        for (const media::CameraIdentity &camera : scanner.recordingDays().cameras.value(day))
            cameras.append(cameraJson(camera));
        // The key is left out when no camera is known for the day, so a reader must not expect it.
        if (!cameras.isEmpty())
            entry.insert(QStringLiteral("cameras"), cameras);
        days.append(entry);
    }
    // Comes after the dated days, and its day is the very word that --day accepts, so a script can
    // pass it back to import.
    if (scanner.hasUnsetClock())
        days.append(QJsonObject{{QStringLiteral("day"), kClockNotSet},
                                {QStringLiteral("clockUnset"), true},
                                {QStringLiteral("files"), scanner.unsetClockFileCount()},
                                {QStringLiteral("bytes"), scanner.unsetClockSize()},
                                {QStringLiteral("proxyBytes"), scanner.unsetClockProxySize()},
                                {QStringLiteral("modifiedDay"),
                                 importing::dayKey(scanner.unsetClockModificationDay())}});
    // With no valid selection the key is still written, with null as its value.
    const QDateTime selected = scanner.selectedDate();
    return QJsonObject{{QStringLiteral("days"), days},
                       {QStringLiteral("selectedDay"), selected.isValid()
                                                           ? QJsonValue(importing::dayKey(selected))
                                                           : QJsonValue()}};
}

Result<QJsonValue> scanCommand(const Options &o, QTextStream &err)
{
    if (const Result<> folder = requireFolder(o.folder); !folder.ok())
        return Failure{folder.error()};
    importing::SourceScanner scanner(groupedAs(groupFootage(o.folder, err)));
    // Connected before the scan starts, so that its end cannot be missed.
    QEventLoop loop;
    QObject::connect(&scanner, &importing::SourceScanner::isScanningChanged, &loop, [&] {
        if (!scanner.isScanning())
            loop.quit();
    });
    scanner.scan(QUrl::fromLocalFile(o.folder));
    // A scan may be over when scan() returns. The quit would then have come before exec, which
    // ignores it, and the loop would wait for ever.
    if (scanner.isScanning())
        loop.exec();
    return scanJson(scanner);
}

// The library for this import alone: refused while the application has it, after the import
// that has it when another one does.
Result<LibraryLock> lockForImport(const QString &library, QTextStream &err)
{
    // Tries without waiting first, to learn who holds the library: that decides between refusing
    // and queueing.
    LibraryLock::Attempt attempt = LibraryLock::tryAcquire(library, LibraryLock::Kind::Import);
    if (attempt.lock.isHeld())
        return std::move(attempt.lock);
    // An error means the lock could not be tried at all, so waiting would not help.
    if (!attempt.error.isEmpty())
        return Failure{attempt.error};
    // A holder that is not known counts as another import and is waited for below.
    if (attempt.holder && attempt.holder->kind == LibraryLock::Kind::Application)
        return Failure{QStringLiteral("the library is open in Tarnwick (process %1); import from "
                                      "the application or close it first")
                           .arg(attempt.holder->processId)};
    // Written and flushed before the call that blocks, so that the user sees why nothing happens.
    err << QStringLiteral("waiting for another import into this library…") << '\n';
    err.flush();
    return LibraryLock::acquire(library, LibraryLock::Kind::Import);
}

// The days of the footage, for a day that has none.
QString noFootageOn(const QDateTime &day, const QString &folder,
                    const importing::RecordingDays &found)
{
    // Names the days that do have footage, so that the command can be repeated with one of them.
    QStringList keys;
    for (const QDateTime &d : found.days)
        keys << importing::dayKey(d);
    const QString what = QStringLiteral("no footage was recorded on %1 in “%2”; ")
                             .arg(importing::dayKey(day), folder);
    if (keys.isEmpty())
        return what + QStringLiteral("it holds no readable footage at all");
    return what + QStringLiteral("it has footage from %1").arg(keys.join(QStringLiteral(", ")));
}

// The session the import makes: the day asked for, or the day the unset clock's footage is
// filed under.
Result<QDateTime> sessionDay(const Options &o, const importing::RecordingDays &found,
                             const QDateTime &now)
{
    if (o.day != kClockNotSet) {
        // The days found are compared as exact moments, so the day must be built the same way.
        // startOfDay gives the first moment that exists, even where a clock change skips midnight.
        const QDateTime day = o.date.startOfDay(Qt::LocalTime);
        if (!found.days.contains(day))
            return Failure{noFootageOn(day, o.folder, found)};
        return day;
    }
    if (found.unsetClock.fileCount == 0)
        return Failure{QStringLiteral("no footage in “%1” was recorded with an unset camera clock")
                           .arg(o.folder)};
    // Uses the caller's moment, the one the importer also gets as its clock, so a run that passes
    // midnight stays on one day.
    if (o.fileUnder == QLatin1String("today"))
        return now.date().startOfDay(Qt::LocalTime);
    // Reached for modified and for no --file-under alike.
    return found.unsetClock.modificationDay.startOfDay(Qt::LocalTime);
}

// The colour of the session's clips that have none yet, saved with them; how many were saved.
// A clip whose frames cannot be decoded, or an analysis that cannot be saved, is named on err
// and left to the application, which tries again.
qint64 analyseColour(Project *project, const QString &library, ModelContext &context,
                     QTextStream &err)
{
    // An import result may carry no project, and then there is nothing to analyse.
    if (!project)
        return 0;
    qint64 analysed = 0;
    for (Clip *clip : project->clips()) {
        // Colour that is already there is kept. Of five clips with two analysed before and one
        // that cannot be decoded, two are analysed now and 2 is returned.
        if (clip->isColourAnalysed())
            continue;
        const Result<colour::Parameters> found = media::analyseFootageColour(
            media::ColourAnalyser::sourcesOf(*clip, library), clip->trimIn(), clip->trimOut());
        if (!found.ok()) {
            err << QStringLiteral("tarnwick-cli: colour of “%1” not analysed: %2")
                       .arg(clip->title(), found.error())
                << '\n';
            continue;
        }
        // Only set in memory here; one save after the loop writes all of them.
        clip->setAnalysedColour(*found);
        ++analysed;
    }
    // The import is saved by now: a full disk costs the analysis, not the import.
    if (analysed == 0)
        return 0;
    // A failed save returns 0 and not a failure, so the import is still reported as done.
    if (const Result<> saved = context.save(); !saved.ok()) {
        err << QStringLiteral("tarnwick-cli: the colour analysis could not be saved (%1); the "
                              "application analyses the clips when it first needs them")
                   .arg(saved.error())
            << '\n';
        return 0;
    }
    return analysed;
}

Result<QJsonValue> importCommand(const Options &o, QTextStream &err)
{
    if (const Result<> folder = requireFolder(o.folder); !folder.ok())
        return Failure{folder.error()};
    // Checked ahead of the grouping, so that a wrong path fails before the footage is read.
    const Result<QString> library = libraryToWrite(o);
    if (!library.ok())
        return Failure{library.error()};
    // Looked at before the library is touched: a day without footage changes nothing.
    const QList<importing::GoProClipGroup> groups = groupFootage(o.folder, err);
    // One moment serves the recording days, the session's day and the importer's clock, so the
    // three cannot disagree.
    const QDateTime now = QDateTime::currentDateTime();
    const Result<QDateTime> day = sessionDay(o, importing::recordingDaysOf(groups, now), now);
    if (!day.ok())
        return Failure{day.error()};

    // Taken before the store opens, so this import reads what the one before it wrote.
    const Result<LibraryLock> lock = lockForImport(*library, err);
    // The lock lives until this function returns and so covers the colour analysis and its save as
    // well.
    if (!lock.ok())
        return Failure{lock.error()};
    // Declared after the lock and therefore destroyed before it: the container is gone by the time
    // the next import can get in.
    const auto container = ModelContainer::open(ProjectStore::storePath(*library));
    if (!container.ok())
        return Failure{container.error()};
    ModelContext *context = container.value()->mainContext();

    // Gets the groups from which the day was chosen, so what is imported matches what was checked.
    importing::MediaImporter importer(groupedAs(groups));
    importer.setImportsProxies(!o.noProxies);
    importer.setImportsHiLights(!o.noHiLights);
    importer.setImportsUnsetClock(o.day == kClockNotSet);
    importer.setClock([now] { return now; });
    // The last argument asks for copies; --reference turns it off and the files are recorded where
    // they are.
    const importing::ImportResult result = QCoro::waitFor(importer.importAndSave(
        QUrl::fromLocalFile(o.folder), *day, context, QUrl::fromLocalFile(*library), !o.reference));
    if (!result.ok)
        return Failure{result.error};
    QJsonObject json{{QStringLiteral("session"), importing::MediaImporter::folderName(*day)},
                     {QStringLiteral("importedClipCount"), result.importedClipCount}};
    // The key is absent with --no-colour-analysis, so a 0 means that the analysis ran and saved
    // nothing new.
    if (!o.noColourAnalysis)
        json.insert(QStringLiteral("colourAnalysedClipCount"),
                    analyseColour(result.project, *library, *context, err));
    return QJsonValue(json);
}

// Every session it can read, written as it reads; each session or session's clips that cannot
// be read is named on err, and makes the status 1.
Result<int> listCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    const Result<QString> library = libraryToRead(o);
    if (!library.ok())
        return Failure{library.error()};
    // Writes to out while it reads, so part of the listing may already be there when a failure is
    // returned below.
    const ListingResult result = writeSessionListing(*library, out);
    // Named before the result is tested, so the damage found is reported even when the reading
    // then stopped.
    for (const QString &damage : result.damage)
        err << diagnostic(damage);
    err.flush();
    if (!result.read.ok())
        return Failure{result.read.error()};
    return result.damage.isEmpty() ? 0 : 1;
}

// Status 1 when anything was found, with the report still on out.
Result<int> checkCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    const Result<QString> library = libraryToRead(o);
    if (!library.ok())
        return Failure{library.error()};
    const Result<LibraryCheck> check = checkLibrary(*library, o.repair);
    if (!check.ok())
        return Failure{check.error()};
    out << QJsonDocument(check->report).toJson(QJsonDocument::Compact) << '\n';
    // Flushed ahead of the summary, so that the two come in this order where both streams share a
    // terminal.
    out.flush();
    err << check->summary << '\n';
    err.flush();
    return check->clean ? 0 : 1;
}

// Films written are listed on out as they are made; a film that could not be made is named on
// err and makes the status 1.
Result<int> exportCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    const Result<QString> library = libraryToRead(o);
    if (!library.ok())
        return Failure{library.error()};
    // The output folder is never created, so a mistyped one stops the export before any film is
    // made.
    if (const Result<> folder = requireFolder(o.out); !folder.ok())
        return Failure{folder.error()};
    ExportCommandOptions options;
    options.day = o.date;
    options.library = *library;
    options.out = QFileInfo(o.out).absoluteFilePath();
    options.students = o.students;
    options.wholeSession = o.wholeSession;
    options.maxHeight = o.maxHeight;
    // Progress is drawn only when standard error is a terminal, which keeps it out of logs.
    options.progressBar = ::isatty(STDERR_FILENO) == 1;
    const ExportCommandResult result = exportFilms(options, err);
    // Written even when some films failed, so that a script learns which ones it has.
    out << QJsonDocument(result.files).toJson(QJsonDocument::Compact) << '\n';
    for (const QString &failure : result.failures)
        err << diagnostic(failure);
    err.flush();
    return result.failures.isEmpty() ? 0 : 1;
}

// The commands that answer with one JSON document.
Result<QJsonValue> documentCommand(const Options &o, QTextStream &err)
{
    if (o.command == QLatin1String("group"))
        return groupCommand(o, err);
    if (o.command == QLatin1String("scan"))
        return scanCommand(o, err);
    // import is what remains: runCommand takes export, check and list, and readCommand refuses
    // unknown names. A command added to the table needs a branch here or in runCommand, or it
    // would run as an import.
    return importCommand(o, err);
}

// export, check and list write their own output and choose their own status. The others return a
// document, which is written only on success, so their failure leaves standard output empty.
Result<int> runCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    if (o.command == QLatin1String("export"))
        return exportCommand(o, out, err);
    if (o.command == QLatin1String("check"))
        return checkCommand(o, out, err);
    if (o.command == QLatin1String("list"))
        return listCommand(o, out, err);
    const Result<QJsonValue> json = documentCommand(o, err);
    if (!json.ok())
        return Failure{json.error()};
    // A JSON document needs an array or an object at its top, so the value is taken out as the one
    // it is.
    const QJsonDocument document =
        json->isArray() ? QJsonDocument(json->toArray()) : QJsonDocument(json->toObject());
    out << document.toJson(QJsonDocument::Compact) << '\n';
    return 0;
}

// The exit status of what the command line asks for.
Result<int> perform(const Options &o, StandardOutput &out, QTextStream &err)
{
    if (o.request == Request::Run)
        return runCommand(o, out, err);
    // For a command's own help, helpRequest has already made sure that the name is known, so the
    // lookup gives an entry.
    if (o.request == Request::Help)
        out << helpText();
    else if (o.request == Request::CommandHelp)
        out << commandHelpText(*commandSpec(o.command));
    else
        out << "tarnwick-cli " << buildinfo::version() << '\n';
    return 0;
}

// A mistake in the command line, followed by the usage.
int usageError(const QString &reason, QTextStream &err)
{
    // The reason goes through diagnostic, since it may quote what was typed; the usage does not,
    // because its line breaks have to stay.
    err << diagnostic(reason) << usageText();
    err.flush();
    return 2;
}

// For a command that was understood but could not be carried out: status 1, and no usage.
int failed(const QString &reason, StandardOutput &out, QTextStream &err)
{
    // Whatever was written before stays: a listing stopped by a failure is incomplete.
    out.flush();
    err << diagnostic(reason);
    err.flush();
    return 1;
}

} // namespace

// The way in for the caller, which supplies the arguments without the program's name and uses the
// result as exit status.
int run(const QStringList &arguments, StandardOutput &out, QTextStream &err)
{
    const Result<Options> options = parse(arguments);
    if (!options.ok())
        return usageError(options.error(), err);
    const Result<int> status = perform(*options, out, err);
    if (!status.ok())
        return failed(status.error(), out, err);
    // Buffered output may fail only now, for instance on a full disk. A result that did not arrive
    // must not count as success, so this gives 1 whatever the command's status was.
    if (!out.flush()) {
        err << diagnostic(QStringLiteral("write error: ") + out.error());
        err.flush();
        return 1;
    }
    return *status;
}

} // namespace tarnwick::cli
