#pragma once

#include "update/UpdateEnvironment.h"
#include "update/UpdateInfo.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSettings;

namespace tarnwick::update {

class FetchCancel;
struct FetchLimits;

// Finds out whether a newer release has been published and installs it: the feed over
// HTTPS, the offer, the signed package's download into a private folder, its installation
// on a worker thread, the restart. Screenless: the alerts and the progress panel are state
// here that a QML layer draws (module Tarnwick.Update); its buttons answer respondToAlert.
// One for the application, in its services.
class UpdateChecker : public QObject {
    Q_OBJECT
    // The alert on show, the first of those waiting; modal, one at a time.
    Q_PROPERTY(bool isAlertShown READ isAlertShown NOTIFY alertChanged FINAL)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged FINAL)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged FINAL)
    Q_PROPERTY(AlertStyle alertStyle READ alertStyle NOTIFY alertChanged FINAL)
    // In order; the first is the default.
    Q_PROPERTY(QStringList alertButtons READ alertButtons NOTIFY alertChanged FINAL)
    // The floating panel while a package downloads.
    Q_PROPERTY(bool isProgressShown READ isProgressShown NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString progressTitle READ progressTitle CONSTANT FINAL)
    Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY progressChanged FINAL)
    Q_PROPERTY(double bytesReceived READ bytesReceivedValue NOTIFY progressChanged FINAL)
    // -1 while the size is not known.
    Q_PROPERTY(double bytesTotal READ bytesTotalValue NOTIFY progressChanged FINAL)
    // From "Download & Install" to the restart or the failure.
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY isUpdatingChanged FINAL)

public:
    enum class AlertStyle { Informational, Warning };
    Q_ENUM(AlertStyle)

    explicit UpdateChecker(update::UpdateEnvironment environment, QObject *parent = nullptr);
    ~UpdateChecker() override;

    bool isAlertShown() const { return !m_alerts.isEmpty(); }
    QString alertTitle() const;
    QString alertMessage() const;
    AlertStyle alertStyle() const;
    QStringList alertButtons() const;
    bool isProgressShown() const { return m_isProgressShown; }
    QString progressTitle() const { return QStringLiteral("Tarnwick Update"); }
    QString progressMessage() const { return m_progressMessage; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    qint64 bytesTotal() const { return m_bytesTotal; }
    bool isUpdating() const { return m_isUpdating; }

    const update::UpdateEnvironment &environment() const { return m_environment; }

    // At launch: removes what a finished update left beside the install folder, then checks
    // silently when the last check started 24 hours ago or more.
    Q_INVOKABLE void checkForUpdatesInBackground();
    // "Check for Updates…": checks and reports whatever comes of it.
    Q_INVOKABLE void checkForUpdates();
    // The shown alert's button, by its place in alertButtons; the alert goes.
    Q_INVOKABLE void respondToAlert(int button);
    // The progress panel's Cancel: the download stops, what it wrote goes, and no alert
    // follows.
    Q_INVOKABLE void cancelDownload();

    QCoro::Task<> performCheck(bool silent);
    void presentUpdateAlert(const update::UpdateInfo &info);
    void presentAlert(const QString &title, const QString &message, AlertStyle style);
    QCoro::Task<> downloadAndInstall(update::UpdateInfo info);

Q_SIGNALS:
    void alertChanged();
    void progressChanged();
    void isUpdatingChanged();
    // A check of either kind has ended, whatever it showed.
    void checkFinished();
    // An installation has ended without a restart: it failed (the alert says why).
    void updateFailed(const QString &error);
    // A download has ended on cancelDownload; its partial file is gone.
    void downloadCancelled();
    // The release page, where the system's package manager updates this copy; the QML layer
    // opens it.
    void openUrlRequested(const QUrl &url);

private:
    enum class AlertKind { Plain, Offer, PackageManagerOffer };
    struct Alert {
        AlertKind kind = AlertKind::Plain;
        QString title;
        QString message;
        AlertStyle style = AlertStyle::Informational;
        QStringList buttons;
        std::optional<update::UpdateInfo> info;
    };

    double bytesReceivedValue() const { return double(m_bytesReceived); }
    double bytesTotalValue() const { return double(m_bytesTotal); }
    void showAlert(Alert alert);
    void setProgress(bool shown, const QString &message, qint64 received, qint64 total);
    void setUpdating(bool updating);
    void failUpdate(const QString &error);
    update::FetchLimits fetchLimits(qint64 maxBytes) const;

    update::UpdateEnvironment m_environment;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QList<Alert> m_alerts;
    bool m_isProgressShown = false;
    QString m_progressMessage;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = -1;
    bool m_isUpdating = false;
    // While a package downloads.
    std::unique_ptr<update::FetchCancel> m_cancel;
};

} // namespace tarnwick::update
