/*
 * Runs the update from the check to the restart as two coroutines joined by a queue of alerts. A
 * check fetches and decodes the feed and queues an offer when its version is newer; the answer to
 * that offer starts the download, and the finished file goes to a worker thread for installation.
 * Progress, the updating flag and the first alert are the state the interface reads, each with its
 * own change signal. The object may be deleted while a coroutine waits, so each wait is followed
 * by a test that it still exists before a member is touched.
 */
#include "update/UpdateChecker.h"

#include "update/CheckSchedule.h"
#include "update/InstallFolder.h"
#include "update/NetworkFetch.h"
#include "update/PackageInstaller.h"
#include "update/PrivateFolder.h"
#include "update/UpdateLogging.h"
#include "update/VersionOrder.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

namespace tarnwick::update {

using namespace update;

namespace {

// The offered version names the downloaded file: letters, digits and . _ + ~ - only.
bool isFileNameSafe(const QString &version)
{
    // The version becomes part of a file name in the download folder. A slash cannot match, and
    // since the first character must be a letter or digit, neither ".." nor a leading hyphen
    // passes.
    static const QRegularExpression safe(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z._+~-]{0,63}$"));
    return safe.match(version).hasMatch();
}

QString offerTitle(const UpdateInfo &info)
{
    return QStringLiteral("Version ") + info.version + QStringLiteral(" is Available");
}

QString offerMessage(const UpdateInfo &info)
{
    return info.releaseNotes + QStringLiteral("\n\nReleased: ") + info.releaseDate;
}

const QString kUpdateFailed = QStringLiteral("Update Failed");

} // namespace

// The settings are built from m_environment, not from the parameter, which has been moved from by
// then. m_environment must therefore be declared before m_settings in the class.
UpdateChecker::UpdateChecker(UpdateEnvironment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)),
      m_settings(
          m_environment.settingsPath.isEmpty()
              ? std::make_unique<QSettings>()
              : std::make_unique<QSettings>(m_environment.settingsPath, QSettings::IniFormat)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // The comparison with the feed, the messages and the install request all read this value, so
    // an empty one is replaced once, here.
    if (m_environment.runningVersion.isEmpty())
        m_environment.runningVersion = QStringLiteral("0");
}

UpdateChecker::~UpdateChecker() = default;

// This and the next three getters describe the alert at the head of the queue, and return blank
// values when none waits.
QString UpdateChecker::alertTitle() const
{
    return m_alerts.isEmpty() ? QString() : m_alerts.first().title;
}

QString UpdateChecker::alertMessage() const
{
    return m_alerts.isEmpty() ? QString() : m_alerts.first().message;
}

UpdateChecker::AlertStyle UpdateChecker::alertStyle() const
{
    return m_alerts.isEmpty() ? AlertStyle::Informational : m_alerts.first().style;
}

QStringList UpdateChecker::alertButtons() const
{
    return m_alerts.isEmpty() ? QStringList() : m_alerts.first().buttons;
}

// The clearing up comes before the schedule test, so it happens at each call, also when no check
// is due.
void UpdateChecker::checkForUpdatesInBackground()
{
    // The version that runs now has started: what the update before it replaced can go.
    const std::optional<InstallFolder> folder = installFolderOf(m_environment.executablePath);
    if (updateRouteOf(folder) == UpdateRoute::InPlace)
        removeUpdateLeftovers(*folder);

    if (!isBackgroundCheckDue(m_settings->value(QLatin1String(kLastCheckKey)),
                              QDateTime::currentDateTimeUtc()))
        return;
    performCheck(true);
}

void UpdateChecker::checkForUpdates()
{
    performCheck(false);
}

// A silent check shows an offer but neither failures nor "You're Up to Date". Each way out emits
// checkFinished once, except when the object was deleted during the fetch. Callers drop the
// returned task; the coroutine runs on without it.
QCoro::Task<> UpdateChecker::performCheck(bool silent)
{
    QPointer<UpdateChecker> self(this);
    // Before the request: a failed check counts for the 24 hours too.
    m_settings->setValue(QLatin1String(kLastCheckKey), QDateTime::currentDateTimeUtc());
    // Written out at once, so the time is kept even if the application ends during the request.
    m_settings->sync();

    // Uses this and silent through references into the coroutine, so after the wait it may be
    // called only once self has been tested.
    const auto fail = [&](const QString &error) {
        qCDebug(lcUpdate).noquote() << "update check failed:" << error;
        if (!silent)
            presentAlert(QStringLiteral("Update Check Failed"), error, AlertStyle::Informational);
    };

    const QUrl feed = m_environment.feedUrl;
    if (const QString insecure = insecureAddressError(feed, QStringLiteral("The update feed"));
        !insecure.isEmpty()) {
        // An empty address is not https either and ends up here, but gets a message of its own.
        fail(feed.isEmpty() ? QStringLiteral("This build of Tarnwick names no update feed.")
                            : insecure);
        Q_EMIT checkFinished();
        co_return;
    }
    auto fetching = fetchBody(m_network.get(), feed, fetchLimits(m_environment.maxFeedBytes));
    const FetchResult fetched = co_await fetching;
    // While the fetch was waiting, the owner may have deleted this object; even emitting
    // checkFinished would then touch freed memory.
    if (!self)
        co_return;
    if (!fetched.ok) {
        fail(fetched.error);
        Q_EMIT checkFinished();
        co_return;
    }
    const UpdateInfoDecoding decoded = decodeUpdateInfo(fetched.body);
    if (!decoded.info) {
        fail(decoded.error);
        Q_EMIT checkFinished();
        co_return;
    }
    const QString &running = m_environment.runningVersion;
    if (isNewerVersion(decoded.info->version, running)) {
        qCDebug(lcUpdate).noquote() << "version" << decoded.info->version << "is available";
        presentUpdateAlert(*decoded.info);
    } else if (!silent) {
        presentAlert(QStringLiteral("You're Up to Date"),
                     QStringLiteral("Tarnwick ") + running +
                         QStringLiteral(" is the latest version."),
                     AlertStyle::Informational);
    }
    Q_EMIT checkFinished();
}

// The route picks the alert's kind and its first button, which respondToAlert later acts on. A
// copy outside the package manager's care gets the install offer even if its folder cannot be
// replaced; downloadAndInstall tests that again and explains it.
void UpdateChecker::presentUpdateAlert(const UpdateInfo &info)
{
    Alert alert;
    alert.title = offerTitle(info);
    alert.message = offerMessage(info);
    alert.style = AlertStyle::Warning;
    alert.info = info;
    const std::optional<InstallFolder> folder = installFolderOf(m_environment.executablePath);
    if (updateRouteOf(folder) == UpdateRoute::PackageManager) {
        // Files the user may not replace: the system's package manager brings the update.
        alert.kind = AlertKind::PackageManagerOffer;
        alert.message += QStringLiteral(
            "\n\nThis copy of Tarnwick was installed with the system’s package manager: "
            "update it there. The release’s web page has the new version.");
        alert.buttons = {QStringLiteral("Open Web Page"), QStringLiteral("Later")};
    } else {
        alert.kind = AlertKind::Offer;
        alert.buttons = {QStringLiteral("Download & Install"), QStringLiteral("Later")};
    }
    showAlert(std::move(alert));
}

// Leaves info unset, so that any answer to this alert merely dismisses it.
void UpdateChecker::presentAlert(const QString &title, const QString &message, AlertStyle style)
{
    Alert alert;
    alert.title = title;
    alert.message = message;
    alert.style = style;
    alert.buttons = {QStringLiteral("OK")};
    showAlert(std::move(alert));
}

// An alert behind another changes nothing on screen, so the signal is sent only when the new one
// is also the first. Later ones are announced by respondToAlert as they move up.
void UpdateChecker::showAlert(Alert alert)
{
    m_alerts.append(std::move(alert));
    if (m_alerts.size() == 1)
        Q_EMIT alertChanged();
}

void UpdateChecker::respondToAlert(int button)
{
    if (m_alerts.isEmpty())
        return;
    // Taken out before the signal, so that listeners already read the next alert. The copy serves
    // the rest of the method.
    const Alert answered = m_alerts.takeFirst();
    Q_EMIT alertChanged();
    // Button 0 is the first in the list, the one that acts; "Later" is 1.
    if (button != 0 || !answered.info)
        return;
    if (answered.kind == AlertKind::Offer) {
        downloadAndInstall(*answered.info);
    } else if (answered.kind == AlertKind::PackageManagerOffer) {
        const QUrl page = answered.info->releasePageUrl();
        if (page.isValid())
            Q_EMIT openUrlRequested(page);
    }
}

// Takes info by value: the coroutine outlives respondToAlert, whose alert is gone once the first
// wait returns control to it.
QCoro::Task<> UpdateChecker::downloadAndInstall(UpdateInfo info)
{
    QPointer<UpdateChecker> self(this);
    // A second request during an update is dropped without an alert. No wait lies between this
    // test and setUpdating(true), so two calls on the same thread cannot both get through.
    if (m_isUpdating)
        co_return;
    const QUrl url(info.url, QUrl::StrictMode);
    if (info.url.trimmed().isEmpty()) {
        failUpdate(QStringLiteral("The update information names no package to download."));
        co_return;
    }
    // A bare "Tarnwick.tar.gz" parses as a valid but relative address; it is refused here, where
    // the message can quote the text.
    if (!url.isValid() || url.isRelative()) {
        failUpdate(QStringLiteral("The update information names the package “%1”, which is not "
                                  "a full https address, so Tarnwick cannot download it.")
                       .arg(info.url));
        co_return;
    }
    if (const QString insecure = insecureAddressError(url, QStringLiteral("The update package"));
        !insecure.isEmpty()) {
        failUpdate(insecure);
        co_return;
    }
    // Has to come before target is put together from the version below.
    if (!isFileNameSafe(info.version)) {
        failUpdate(
            QStringLiteral("The offered version “%1” is not a version number.").arg(info.version));
        co_return;
    }
    // installPackage tests the route too, but only after the download; asking here spares the user
    // a transfer that could not be installed.
    const std::optional<InstallFolder> folder = installFolderOf(m_environment.executablePath);
    if (updateRouteOf(folder) != UpdateRoute::InPlace) {
        failUpdate(QStringLiteral("This copy of Tarnwick does not run from a folder it may "
                                  "replace, so it cannot install updates itself. The release’s "
                                  "web page has the new version."));
        co_return;
    }
    QString folderError;
    if (!preparePrivateFolder(m_environment.downloadFolder, &folderError)) {
        failUpdate(folderError);
        co_return;
    }

    setUpdating(true);
    setProgress(true, QStringLiteral("Downloading version ") + info.version + QStringLiteral("…"),
                0, -1);
    const QString target = m_environment.downloadFolder + QStringLiteral("/Tarnwick-") +
                           info.version + QStringLiteral(".tar.gz");
    m_cancel = std::make_unique<FetchCancel>();
    // A report that arrives after the download ended (an aborted reply may still report)
    // must not bring the panel back.
    auto downloading = fetchToFile(
        m_network.get(), url, target, fetchLimits(m_environment.maxPackageBytes),
        [self, message = m_progressMessage, cancel = m_cancel.get()](qint64 received,
                                                                     qint64 total) {
            // self is tested first, as the report may come after the object is gone. cancel is
            // only compared, not followed, so it does no harm once its object has been freed.
            if (self && self->m_cancel.get() == cancel)
                self->setProgress(true, message, received, total);
        },
        m_cancel.get());
    const FetchResult downloaded = co_await downloading;
    if (!self)
        co_return;
    // From here on late reports no longer match, and cancelDownload does nothing. It has to happen
    // before the panel is hidden.
    m_cancel.reset();
    setProgress(false, m_progressMessage, m_bytesReceived, m_bytesTotal);
    // Tested before ok, so that a cancelled download ends without the "Update Failed" alert.
    if (downloaded.cancelled) {
        qCDebug(lcUpdate).noquote() << "download of version" << info.version << "cancelled";
        setUpdating(false);
        Q_EMIT downloadCancelled();
        co_return;
    }
    if (!downloaded.ok) {
        failUpdate(downloaded.error);
        co_return;
    }

    InstallRequest request;
    request.packagePath = target;
    request.signature = info.signature;
    request.publicKey = m_environment.publicKey;
    request.offeredVersion = info.version;
    request.runningVersion = m_environment.runningVersion;
    request.installFolder = folder->path;
    request.unpackLimits = {m_environment.maxUnpackedBytes, m_environment.maxUnpackRatio};
    // The worker gets its own copy of the request and touches no member. If this object is deleted
    // meanwhile, the installation still runs to its end and only its result is dropped.
    QFuture<InstallResult> installing =
        QtConcurrent::run([request] { return installPackage(request); });
    const InstallResult installed = co_await installing;
    if (!self)
        co_return;
    if (!installed.ok) {
        failUpdate(installed.error);
        co_return;
    }
    // The updating flag stays set after a success, so no other update can begin before the
    // application is restarted.
    if (m_environment.relaunch)
        m_environment.relaunch(installed.executable);
}

// Works only while the download runs: m_cancel is null before it and during the installation,
// which cannot be stopped from here.
void UpdateChecker::cancelDownload()
{
    if (m_cancel)
        m_cancel->cancel();
}

FetchLimits UpdateChecker::fetchLimits(qint64 maxBytes) const
{
    FetchLimits limits;
    limits.maxBytes = maxBytes;
    limits.stallTimeoutMs = m_environment.stallTimeoutMs;
    limits.deadlineMs = m_environment.deadlineMs;
    limits.minimumBytesPerSecond = m_environment.minimumBytesPerSecond;
    limits.rateWindowMs = m_environment.rateWindowMs;
    return limits;
}

// Also serves refusals before the download, where the two setters find nothing to change and send
// no signal. The flag is cleared before the alert and updateFailed go out, so a listener may start
// a new attempt at once.
void UpdateChecker::failUpdate(const QString &error)
{
    qCWarning(lcUpdate).noquote() << "update failed:" << error;
    setProgress(false, m_progressMessage, m_bytesReceived, m_bytesTotal);
    setUpdating(false);
    presentAlert(kUpdateFailed, error, AlertStyle::Warning);
    Q_EMIT updateFailed(error);
}

// Returns early when nothing differs, so repeated reports of the same count do not make the panel
// redraw. A total of -1 means the size is not known.
void UpdateChecker::setProgress(bool shown, const QString &message, qint64 received, qint64 total)
{
    if (shown == m_isProgressShown && message == m_progressMessage && received == m_bytesReceived &&
        total == m_bytesTotal)
        return;
    m_isProgressShown = shown;
    m_progressMessage = message;
    m_bytesReceived = received;
    m_bytesTotal = total;
    Q_EMIT progressChanged();
}

void UpdateChecker::setUpdating(bool updating)
{
    if (updating == m_isUpdating)
        return;
    m_isUpdating = updating;
    Q_EMIT isUpdatingChanged();
}

} // namespace tarnwick::update
