#include "cli/Commands.h"

#include "cli/LibraryCheck.h"
#include "cli/LibraryJson.h"
#include "import/GoProGrouper.h"
#include "import/MediaImporter.h"
#include "import/RecordingDays.h"
#include "import/SourceScanner.h"
#include "model/LibraryLock.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/ProjectStore.h"

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>

#include <optional>

namespace tarnwick::cli {

namespace {

const char kUsage[] =
    "usage: tarnwick-cli group DIR\n"
    "       tarnwick-cli scan DIR\n"
    "       tarnwick-cli import DIR --day yyyy-MM-dd [--reference] [--library DIR]\n"
    "       tarnwick-cli list [--library DIR]\n"
    "       tarnwick-cli check [--library DIR] [--repair]\n";

struct Options {
    QString command;
    QString folder;
    QString day;
    QString library;
    bool reference = false;
    bool repair = false;
};

class Failure {
public:
    explicit Failure(QString message) : text(std::move(message)) {}
    QString text;
};

std::optional<Options> parse(const QStringList &arguments, QString *error)
{
    Options o;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const auto value = [&](QString *into) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *into = arguments.at(++i);
            return true;
        };
        if (a == QLatin1String("--day")) {
            if (!value(&o.day))
                return std::nullopt;
        } else if (a == QLatin1String("--library")) {
            if (!value(&o.library))
                return std::nullopt;
        } else if (a == QLatin1String("--reference")) {
            o.reference = true;
        } else if (a == QLatin1String("--repair")) {
            o.repair = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            positional.append(a);
        }
    }
    if (positional.isEmpty()) {
        *error = QStringLiteral("no command given");
        return std::nullopt;
    }
    o.command = positional.takeFirst();
    const bool needsFolder =
        o.command != QLatin1String("list") && o.command != QLatin1String("check");
    if (positional.size() != (needsFolder ? 1 : 0)) {
        *error = needsFolder ? QStringLiteral("%1 needs one folder").arg(o.command)
                             : QStringLiteral("%1 takes no folder").arg(o.command);
        return std::nullopt;
    }
    if (needsFolder)
        o.folder = QFileInfo(positional.first()).absoluteFilePath();
    return o;
}

QString libraryFolder(const Options &o)
{
    if (!o.library.isEmpty())
        return QFileInfo(o.library).absoluteFilePath();
    const QUrl url = ProjectStore::libraryURL();
    if (url.isEmpty())
        throw Failure(QStringLiteral("There is no library: this user has no Movies folder."));
    return url.toLocalFile();
}

void requireFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw Failure(QStringLiteral("“%1” is not a folder.").arg(folder));
}

std::unique_ptr<ModelContainer>
openLibrary(const QString &library,
            ModelContainer::Loading loading = ModelContainer::Loading::Sessions)
{
    StoreOpenError error;
    auto container = ModelContainer::open(ProjectStore::storePath(library), &error, loading);
    if (!container)
        throw Failure(error.message());
    return container;
}

QJsonValue groupCommand(const Options &o)
{
    requireFolder(o.folder);
    const auto groups = QCoro::waitFor(GoProGrouper::groupClips(QUrl::fromLocalFile(o.folder)));
    return groupsJson(groups);
}

QJsonValue scanCommand(const Options &o)
{
    requireFolder(o.folder);
    SourceScanner scanner;
    QEventLoop loop;
    QObject::connect(&scanner, &SourceScanner::isScanningChanged, &loop, [&] {
        if (!scanner.isScanning())
            loop.quit();
    });
    scanner.scan(QUrl::fromLocalFile(o.folder));
    if (scanner.isScanning())
        loop.exec();
    QJsonArray days;
    const QMap<QDateTime, qint64> sizes = scanner.sizes();
    for (const QDateTime &day : scanner.availableDates())
        days.append(QJsonObject{{QStringLiteral("day"), dayKey(day)},
                                {QStringLiteral("bytes"), sizes.value(day)}});
    const QDateTime selected = scanner.selectedDate();
    return QJsonObject{{QStringLiteral("days"), days},
                       {QStringLiteral("selectedDay"),
                        selected.isValid() ? QJsonValue(dayKey(selected)) : QJsonValue()}};
}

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
    QString error;
    LibraryLock lock = LibraryLock::acquire(library, LibraryLock::Kind::Import, &error);
    if (!lock.isHeld())
        throw Failure(error);
    return lock;
}

QJsonValue importCommand(const Options &o, QTextStream &err)
{
    requireFolder(o.folder);
    if (o.day.isEmpty())
        throw Failure(QStringLiteral("import needs --day yyyy-MM-dd"));
    const QDate date = QDate::fromString(o.day, Qt::ISODate);
    if (!date.isValid())
        throw Failure(QStringLiteral("“%1” is not a day of the form yyyy-MM-dd.").arg(o.day));
    const QString library = libraryFolder(o);
    // Taken before the store opens, so this import reads what the one before it wrote.
    const LibraryLock lock = lockForImport(library, err);
    auto container = openLibrary(library);
    ModelContext *context = container->mainContext();

    const QDateTime day = date.startOfDay(Qt::LocalTime);
    MediaImporter importer;
    const ImportResult result = QCoro::waitFor(importer.importAndSave(
        QUrl::fromLocalFile(o.folder), day, context, QUrl::fromLocalFile(library), !o.reference));
    if (!result.ok)
        throw Failure(result.error);
    return QJsonObject{{QStringLiteral("session"), MediaImporter::folderName(day)},
                       {QStringLiteral("importedClipCount"), result.importedClipCount}};
}

QJsonValue listCommand(const Options &o)
{
    const QString library = libraryFolder(o);
    QJsonArray sessions;
    // Listing never creates a library that is not there.
    if (QFileInfo::exists(ProjectStore::storePath(library))) {
        // Every session as of one moment of the file, however imports run meanwhile.
        auto container = openLibrary(library, ModelContainer::Loading::Everything);
        sessions = sessionsJson(*container->mainContext());
    }
    return QJsonObject{{QStringLiteral("library"), library},
                       {QStringLiteral("sessions"), sessions}};
}

// Status 1 when anything was found, with the report still on out.
int checkCommand(const Options &o, QTextStream &out, QTextStream &err)
{
    const LibraryCheckResult result = checkLibrary(libraryFolder(o), o.repair);
    if (!result.error.isEmpty())
        throw Failure(result.error);
    out << QJsonDocument(result.report).toJson(QJsonDocument::Compact) << '\n';
    out.flush();
    err << result.summary << '\n';
    err.flush();
    return result.clean ? 0 : 1;
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString usageError;
    const std::optional<Options> options = parse(arguments, &usageError);
    if (!options) {
        err << "tarnwick-cli: " << usageError << '\n' << kUsage;
        return 1;
    }
    try {
        if (options->command == QLatin1String("check"))
            return checkCommand(*options, out, err);
        QJsonValue json;
        if (options->command == QLatin1String("group"))
            json = groupCommand(*options);
        else if (options->command == QLatin1String("scan"))
            json = scanCommand(*options);
        else if (options->command == QLatin1String("import"))
            json = importCommand(*options, err);
        else if (options->command == QLatin1String("list"))
            json = listCommand(*options);
        else
            throw Failure(QStringLiteral("unknown command %1\n%2")
                              .arg(options->command, QLatin1String(kUsage)));
        const QJsonDocument document =
            json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject());
        out << document.toJson(QJsonDocument::Compact) << '\n';
        out.flush();
        return 0;
    } catch (const Failure &failure) {
        err << failure.text << '\n';
        err.flush();
        return 1;
    }
}

} // namespace tarnwick::cli
