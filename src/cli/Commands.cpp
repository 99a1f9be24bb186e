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

struct Options {
    QString command;
    QString folder;
    QString day;
    QString library;
    bool reference = false;
    bool noProxies = false;
    bool noHiLights = false;
    bool noColourAnalysis = false;
    QString fileUnder;
    bool repair = false;
    QStringList students;
    bool wholeSession = false;
    int maxHeight = 1080;
    QString out;
};

// What a command line asks for besides a command to run.
enum class Request { Run, Help, CommandHelp, Version };

class Failure {
public:
    explicit Failure(QString message, bool showUsage = false)
        : text(std::move(message)), usage(showUsage)
    {
    }
    QString text;
    bool usage;
};

Failure usageError(const QString &message)
{
    return Failure(message, true);
}

// One line on standard error, after the program's name: a control character in a name or a
// reason would start another line, or move the terminal's cursor.
QString diagnostic(const QString &message)
{
    QString line = QStringLiteral("tarnwick-cli: ");
    for (const QChar c : message) {
        if (c.category() == QChar::Other_Control)
            line += QStringLiteral("\\x") +
                    QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            line += c;
    }
    return line + QLatin1Char('\n');
}

QString optionSpelling(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

Request parse(const QStringList &arguments, Options &o)
{
    QCommandLineParser parser;
    const QCommandLineOption day(QStringLiteral("day"), QString(), QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption library(QStringLiteral("library"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption reference(QStringLiteral("reference"));
    const QCommandLineOption noProxies(QStringLiteral("no-proxies"));
    const QCommandLineOption noHiLights(QStringLiteral("no-hilights"));
    const QCommandLineOption noColourAnalysis(QStringLiteral("no-colour-analysis"));
    const QCommandLineOption fileUnder(QStringLiteral("file-under"), QString(),
                                       QStringLiteral("modified|today"));
    const QCommandLineOption repair(QStringLiteral("repair"));
    const QCommandLineOption student(QStringLiteral("student"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption wholeSession(QStringLiteral("whole-session"));
    const QCommandLineOption height(QStringLiteral("height"), QString(), QStringLiteral("N"));
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({day, library, reference, noProxies, noHiLights, noColourAnalysis, fileUnder,
                       repair, student, wholeSession, height, out, help, version});
    // The parser reads the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("tarnwick-cli")} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            throw usageError(
                QStringLiteral("unknown option %1").arg(optionSpelling(unknown.first())));
        QString message = parser.errorText();
        if (message.endsWith(QLatin1Char('.')))
            message.chop(1);
        if (!message.isEmpty())
            message[0] = message[0].toLower();
        throw usageError(message);
    }
    QStringList positional = parser.positionalArguments();
    const bool helpWord = positional.value(0) == QLatin1String("help");
    if (helpWord)
        positional.removeFirst();
    if (helpWord || parser.isSet(help)) {
        if (positional.isEmpty())
            return Request::Help;
        o.command = positional.first();
        if (!commandSpec(o.command))
            throw usageError(QStringLiteral("unknown command “%1”").arg(o.command));
        return Request::CommandHelp;
    }
    if (parser.isSet(version))
        return Request::Version;
    if (positional.isEmpty())
        throw usageError(QStringLiteral("no command given"));

    o.command = positional.takeFirst();
    const CommandSpec *shape = commandSpec(o.command);
    if (!shape)
        throw usageError(QStringLiteral("unknown command “%1”").arg(o.command));
    for (const QString &name : parser.optionNames()) {
        if (!shape->options.contains(name))
            throw usageError(
                QStringLiteral("%1 does not take %2").arg(o.command, optionSpelling(name)));
    }
    if (positional.size() != (shape->takesFolder ? 1 : 0)) {
        throw usageError(shape->takesFolder ? QStringLiteral("%1 needs one folder").arg(o.command)
                                            : QStringLiteral("%1 takes no folder").arg(o.command));
    }
    if (shape->takesFolder)
        o.folder = QFileInfo(positional.first()).absoluteFilePath();
    o.day = parser.value(day);
    o.library = parser.value(library);
    // An unset variable in a script must not mean the instructor's own library.
    if (parser.isSet(library) && o.library.isEmpty())
        throw usageError(QStringLiteral("--library needs a folder, not an empty value"));
    o.reference = parser.isSet(reference);
    o.noProxies = parser.isSet(noProxies);
    o.noHiLights = parser.isSet(noHiLights);
    o.noColourAnalysis = parser.isSet(noColourAnalysis);
    o.fileUnder = parser.value(fileUnder);
    if (parser.isSet(fileUnder) && o.fileUnder != QLatin1String("modified") &&
        o.fileUnder != QLatin1String("today"))
        throw usageError(
            QStringLiteral("--file-under takes modified or today, not “%1”").arg(o.fileUnder));
    o.repair = parser.isSet(repair);
    if (o.command == QLatin1String("import") && !parser.isSet(day))
        throw usageError(QStringLiteral("import needs --day yyyy-MM-dd"));
    o.students = parser.values(student);
    for (const QString &name : o.students)
        if (name.trimmed().isEmpty())
            throw usageError(QStringLiteral("--student needs a name, not an empty value"));
    o.wholeSession = parser.isSet(wholeSession);
    if (parser.isSet(height)) {
        const QString value = parser.value(height);
        bool number = false;
        const int n = value.toInt(&number);
        if (value == QLatin1String("source"))
            o.maxHeight = 0;
        else if (number && n >= 144 && n <= 4320)
            o.maxHeight = n;
        else
            throw usageError(
                QStringLiteral("--height takes 720, 1080, another number of lines from 144 to "
                               "4320, or source, not “%1”")
                    .arg(value));
    }
    o.out = parser.value(out);
    if (o.command == QLatin1String("export")) {
        if (!parser.isSet(day))
            throw usageError(QStringLiteral("export needs --day yyyy-MM-dd"));
        if (o.out.isEmpty())
            throw usageError(QStringLiteral("export needs --out DIR"));
    }
    if (parser.isSet(fileUnder) && o.day != QLatin1String("clock-not-set"))
        throw usageError(QStringLiteral("--file-under is for --day clock-not-set only"));
    return Request::Run;
}

// The --day that names the recordings of an unset camera clock.
const QLatin1String kClockNotSet("clock-not-set");

// The day of --day: a calendar day written yyyy-MM-dd.
QDate dayOf(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!shape.match(text).hasMatch())
        throw usageError(QStringLiteral("“%1” is not a day of the form yyyy-MM-dd").arg(text));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        throw usageError(QStringLiteral("“%1” is an impossible date").arg(text));
    return date;
}

QString libraryFolder(const Options &o)
{
    if (!o.library.isEmpty())
        return QFileInfo(o.library).absoluteFilePath();
    const QUrl url = ProjectStore::libraryURL();
    if (url.isEmpty())
        throw Failure(QStringLiteral("There is no library: this user has no Videos folder."));
    return url.toLocalFile();
}

void requireFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw Failure(QStringLiteral("“%1” is not a folder").arg(folder));
}

// A library to read: its folder and the store in it.
void requireLibrary(const QString &library)
{
    const QFileInfo folder(library);
    if (folder.exists() && !folder.isDir())
        throw Failure(QStringLiteral("“%1” is not a folder").arg(library));
    const QFileInfo store(ProjectStore::storePath(library));
    if (!store.exists() && !store.isSymLink())
        throw Failure(QStringLiteral("There is no library in “%1”: “%2” is missing.")
                          .arg(library, QLatin1String(ProjectStore::kStoreFileName)));
}

// A library to write into: an existing folder, or one to be created inside an existing one,
// so a mistyped path makes no folders.
void requireLibraryPlace(const QString &library)
{
    const QFileInfo folder(library);
    if (folder.exists()) {
        if (!folder.isDir())
            throw Failure(QStringLiteral("“%1” is not a folder").arg(library));
        return;
    }
    const QString parent = folder.absolutePath();
    if (!QFileInfo(parent).isDir())
        throw Failure(QStringLiteral("there is no folder “%1” to create the library “%2” in")
                          .arg(parent, folder.fileName()));
}

std::unique_ptr<ModelContainer>
openLibrary(const QString &library,
            ModelContainer::Loading loading = ModelContainer::Loading::Sessions,
            StoreAccess access = StoreAccess::ReadWrite)
{
    auto opened = ModelContainer::open(ProjectStore::storePath(library), loading, access);
    if (!opened.ok())
        throw Failure(opened.error());
    return std::move(opened).value();
}

void reportSkipped(const QUrl &root, const QList<import::GoProClipGroup> &groups,
                   const import::GoProGrouper::SkipReasons &reasons, QTextStream &err)
{
    const QStringList lines = skippedFileLines(root, groups, reasons);
    for (const QString &line : lines)
        err << diagnostic(line);
    err.flush();
}

// Groups the footage below the folder, naming on standard error each file it left out.
QList<import::GoProClipGroup> groupFootage(const QString &folder, QTextStream &err)
{
    const QUrl root = QUrl::fromLocalFile(folder);
    const auto reasons = std::make_shared<import::GoProGrouper::SkipReasons>();
    QCoro::Task<QList<import::GoProClipGroup>> grouping =
        import::GoProGrouper::groupClips(root, {}, reasons);
    const QList<import::GoProClipGroup> groups = QCoro::waitFor(std::move(grouping));
    reportSkipped(root, groups, *reasons, err);
    return groups;
}

QJsonValue groupCommand(const Options &o, QTextStream &err)
{
    requireFolder(o.folder);
    return groupsJson(groupFootage(o.folder, err));
}

QCoro::Task<QList<import::GoProClipGroup>> alreadyGrouped(QList<import::GoProClipGroup> groups)
{
    co_return groups;
}

QJsonValue scanCommand(const Options &o, QTextStream &err)
{
    requireFolder(o.folder);
    const QList<import::GoProClipGroup> groups = groupFootage(o.folder, err);
    import::SourceScanner scanner([groups](QUrl) { return alreadyGrouped(groups);
});
QEventLoop loop;
QObject::connect(&scanner, &import::SourceScanner::isScanningChanged, &loop, [&] {
    if (!scanner.isScanning())
        loop.quit();
});
scanner.scan(QUrl::fromLocalFile(o.folder));
if (scanner.isScanning())
    loop.exec();
QJsonArray days;
const QMap<QDateTime, qint64> sizes = scanner.sizes();
const QMap<QDateTime, qint64> proxySizes = scanner.proxySizes();
for (const QDateTime &day : scanner.availableDates()) {
    QJsonObject entry{{QStringLiteral("day"), import::dayKey(day)},
                      {QStringLiteral("bytes"), sizes.value(day)},
                      {QStringLiteral("proxyBytes"), proxySizes.value(day)}};
    QJsonArray cameras;
    for (const media::CameraIdentity &camera : scanner.recordingDays().cameras.value(day))
        cameras.append(cameraJson(camera));
    if (!cameras.isEmpty())
        entry.insert(QStringLiteral("cameras"), cameras);
    days.append(entry);
}
if (scanner.hasUnsetClock())
    days.append(QJsonObject{
        {QStringLiteral("day"), kClockNotSet},
        {QStringLiteral("clockUnset"), true},
        {QStringLiteral("files"), scanner.unsetClockFileCount()},
        {QStringLiteral("bytes"), scanner.unsetClockSize()},
        {QStringLiteral("proxyBytes"), scanner.unsetClockProxySize()},
        {QStringLiteral("modifiedDay"), import::dayKey(scanner.unsetClockModificationDay())}});
const QDateTime selected = scanner.selectedDate();
return QJsonObject{{QStringLiteral("days"), days},
                   {QStringLiteral("selectedDay"),
                    selected.isValid() ? QJsonValue(import::dayKey(selected)) : QJsonValue()}};
} // namespace

// The library for this import alone: refused while the application has it, after the import
// that has it when another one does.
LibraryLock lockForImport(const QString &library, QTextStream &err)
{
    LibraryLock::Attempt attempt = LibraryLock::tryAcquire(library, LibraryLock::Kind::Import);
    if (attempt.lock.isHeld())
        return std::move(attempt.lock);
    if (!attempt.error.isEmpty())
        throw Failure(attempt.error);
    if (attempt.holder && attempt.holder->kind == LibraryLock::Kind::Application)
        throw Failure(QStringLiteral("the library is open in Tarnwick (process %1); import from "
                                     "the application or close it first")
                          .arg(attempt.holder->processId));
    err << QStringLiteral("waiting for another import into this library…") << '\n';
    err.flush();
    Result<LibraryLock> lock = LibraryLock::acquire(library, LibraryLock::Kind::Import);
    if (!lock.ok())
        throw Failure(lock.error());
    return std::move(lock).value();
}

// The days of the footage, for a day that has none.
QString noFootageOn(const QDateTime &day, const QString &folder, const import::RecordingDays &found)
{
    QStringList keys;
    for (const QDateTime &d : found.days)
        keys << import::dayKey(d);
    const QString what =
        QStringLiteral("no footage was recorded on %1 in “%2”; ").arg(import::dayKey(day), folder);
    if (keys.isEmpty())
        return what + QStringLiteral("it holds no readable footage at all");
    return what + QStringLiteral("it has footage from %1").arg(keys.join(QStringLiteral(", ")));
}

// The colour of the session's clips that have none yet, saved with them; how many were saved.
// A clip whose frames cannot be decoded, or an analysis that cannot be saved, is named on err
// and left to the application, which tries again.
qint64 analyseColour(Project *project, const QString &library, ModelContext &context,
                     QTextStream &err)
{
    if (!project)
        return 0;
    qint64 analysed = 0;
    for (Clip *clip : project->clips()) {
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
        clip->setAnalysedColour(*found);
        ++analysed;
    }
    // The import is saved by now: a full disk costs the analysis, not the import.
    if (analysed == 0)
        return 0;
    if (const Result<> saved = context.save(); !saved.ok()) {
        err << QStringLiteral("tarnwick-cli: the colour analysis could not be saved (%1); the "
                              "application analyses the clips when it first needs them")
                   .arg(saved.error())
            << '\n';
        return 0;
    }
    return analysed;
}

QJsonValue importCommand(const Options &o, QTextStream &err)
{
    const bool unsetClock = o.day == kClockNotSet;
    const QDate date = unsetClock ? QDate() : dayOf(o.day);
    requireFolder(o.folder);
    const QString library = libraryFolder(o);
    requireLibraryPlace(library);
    QDateTime day = date.startOfDay(Qt::LocalTime);
    // Looked at before the library is touched: a day without footage changes nothing.
    const QList<import::GoProClipGroup> groups = groupFootage(o.folder, err);
    const QDateTime now = QDateTime::currentDateTime();
    const import::RecordingDays found = import::recordingDaysOf(groups, now);
    if (unsetClock) {
        if (found.unsetClock.fileCount == 0)
            throw Failure(QStringLiteral("no footage in “%1” was recorded with an unset camera "
                                         "clock")
                              .arg(o.folder));
        day = o.fileUnder == QLatin1String("today")
                  ? now.date().startOfDay(Qt::LocalTime)
                  : found.unsetClock.modificationDay.startOfDay(Qt::LocalTime);
    } else if (!found.days.contains(day)) {
        throw Failure(noFootageOn(day, o.folder, found));
    }

    // Taken before the store opens, so this import reads what the one before it wrote.
    const LibraryLock lock = lockForImport(library, err);
    auto container = openLibrary(library);
    ModelContext *context = container->mainContext();

    import::MediaImporter importer([groups](QUrl) { return alreadyGrouped(groups);
});
importer.setImportsProxies(!o.noProxies);
importer.setImportsHiLights(!o.noHiLights);
importer.setImportsUnsetClock(unsetClock);
importer.setClock([now] { return now; });
const import::ImportResult result = QCoro::waitFor(importer.importAndSave(
    QUrl::fromLocalFile(o.folder), day, context, QUrl::fromLocalFile(library), !o.reference));
if (!result.ok)
    throw Failure(result.error);
QJsonObject json{{QStringLiteral("session"), import::MediaImporter::folderName(day)},
                 {QStringLiteral("importedClipCount"), result.importedClipCount}};
if (!o.noColourAnalysis)
    json.insert(QStringLiteral("colourAnalysedClipCount"),
                analyseColour(result.project, library, *context, err));
return json;
} // namespace tarnwick::cli

// Every session it can read, written as it reads; each session or session's clips that cannot
// be read is named on err, and makes the status 1.
int listCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    const QString library = libraryFolder(o);
    requireLibrary(library);
    const ListingResult result = writeSessionListing(library, out);
    for (const QString &damage : result.damage)
        err << diagnostic(damage);
    err.flush();
    if (!result.error.isEmpty())
        throw Failure(result.error);
    return result.damage.isEmpty() ? 0 : 1;
}

// Status 1 when anything was found, with the report still on out.
int checkCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    const QString library = libraryFolder(o);
    requireLibrary(library);
    const LibraryCheckResult result = checkLibrary(library, o.repair);
    if (!result.error.isEmpty())
        throw Failure(result.error);
    out << QJsonDocument(result.report).toJson(QJsonDocument::Compact) << '\n';
    out.flush();
    err << result.summary << '\n';
    err.flush();
    return result.clean ? 0 : 1;
}

// Films written are listed on out as they are made; a film that could not be made is named on
// err and makes the status 1.
int exportCommand(const Options &o, StandardOutput &out, QTextStream &err)
{
    ExportCommandOptions options;
    options.day = dayOf(o.day);
    options.library = libraryFolder(o);
    requireLibrary(options.library);
    requireFolder(o.out);
    options.out = QFileInfo(o.out).absoluteFilePath();
    options.students = o.students;
    options.wholeSession = o.wholeSession;
    options.maxHeight = o.maxHeight;
    options.progressBar = ::isatty(STDERR_FILENO) == 1;
    const ExportCommandResult result = exportFilms(options, err);
    out << QJsonDocument(result.files).toJson(QJsonDocument::Compact) << '\n';
    for (const QString &failure : result.failures)
        err << diagnostic(failure);
    err.flush();
    return result.failures.isEmpty() ? 0 : 1;
}

int runCommand(const Options &options, StandardOutput &out, QTextStream &err)
{
    if (options.command == QLatin1String("export"))
        return exportCommand(options, out, err);
    if (options.command == QLatin1String("check"))
        return checkCommand(options, out, err);
    if (options.command == QLatin1String("list"))
        return listCommand(options, out, err);
    QJsonValue json;
    if (options.command == QLatin1String("group"))
        json = groupCommand(options, err);
    else if (options.command == QLatin1String("scan"))
        json = scanCommand(options, err);
    else
        json = importCommand(options, err);
    const QJsonDocument document =
        json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject());
    out << document.toJson(QJsonDocument::Compact) << '\n';
    return 0;
}

} // namespace

int run(const QStringList &arguments, StandardOutput &out, QTextStream &err)
{
    int status = 0;
    try {
        Options options;
        switch (parse(arguments, options)) {
        case Request::Help:
            out << helpText();
            break;
        case Request::CommandHelp:
            out << commandHelpText(*commandSpec(options.command));
            break;
        case Request::Version:
            out << "tarnwick-cli " << buildinfo::version() << '\n';
            break;
        case Request::Run:
            status = runCommand(options, out, err);
            break;
        }
    } catch (const Failure &failure) {
        // Whatever was written before stays: a listing stopped by a failure is incomplete.
        out.flush();
        err << diagnostic(failure.text);
        if (failure.usage)
            err << usageText();
        err.flush();
        return failure.usage ? 2 : 1;
    }
    if (!out.flush()) {
        err << diagnostic(QStringLiteral("write error: ") + out.error());
        err.flush();
        return 1;
    }
    return status;
}

} // namespace tarnwick::cli
