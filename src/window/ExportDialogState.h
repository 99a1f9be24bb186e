#pragma once

#include "export/ExportSettings.h"
#include "export/ExportTargets.h"
#include "window/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace tarnwick {
class Project;
} // namespace tarnwick

namespace tarnwick::exporting {
class Exporter;
class QuickOverlayRenderer;
} // namespace tarnwick::exporting

namespace tarnwick::window {

// Time left of a film, from how long it has taken so far and how far it is; none (-1) until
// there is enough to tell.
double remainingSeconds(qint64 elapsedMs, double fraction);
// "About 1:05 left", "Less than 5 seconds left", or empty for none.
QString remainingText(double seconds);

// What "Export for Students…" shows and does: the session's students to choose from, the
// quality and folder, then one row per film with its progress, and the outcome.
class ExportDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QUrl libraryRoot READ libraryRoot WRITE setLibraryRoot NOTIFY libraryRootChanged FINAL)
    Q_PROPERTY(tarnwick::Project *project READ project WRITE setProject NOTIFY projectChanged FINAL)
    // Rows of name, clipCount, chosen.
    Q_PROPERTY(tarnwick::window::RowListModel *studentList READ studentList CONSTANT FINAL)
    Q_PROPERTY(int studentCount READ studentCount NOTIFY studentsChanged FINAL)
    Q_PROPERTY(bool wholeSession READ wholeSession WRITE setWholeSession NOTIFY choiceChanged FINAL)
    // 720, 1080 or 0 for the footage's own.
    Q_PROPERTY(int maxHeight READ maxHeight WRITE setMaxHeight NOTIFY choiceChanged FINAL)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY choiceChanged FINAL)
    Q_PROPERTY(QUrl folderUrl READ folderUrl WRITE setFolderUrl NOTIFY choiceChanged FINAL)
    Q_PROPERTY(bool canExport READ canExport NOTIFY choiceChanged FINAL)
    // Rows of name, progress (0–1), remaining, status, message; status is one of "waiting",
    // "exporting", "done", "failed", "cancelled".
    Q_PROPERTY(tarnwick::window::RowListModel *fileList READ fileList CONSTANT FINAL)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY runningChanged FINAL)
    Q_PROPERTY(bool isDone READ isDone NOTIFY runningChanged FINAL)
    Q_PROPERTY(bool hasFinishedFiles READ hasFinishedFiles NOTIFY filesChanged FINAL)

public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit ExportDialogState(QObject *parent = nullptr);
    ~ExportDialogState() override;

    QUrl libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QUrl &root);
    Project *project() const { return m_project; }
    void setProject(Project *project);
    QVariantList students() const;
    RowListModel *studentList() const { return m_studentList; }
    int studentCount() const { return int(m_students.size()); }
    bool wholeSession() const { return m_wholeSession; }
    void setWholeSession(bool whole);
    int maxHeight() const { return m_settings.maxHeight; }
    void setMaxHeight(int height);
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    QUrl folderUrl() const { return QUrl::fromLocalFile(m_folder); }
    void setFolderUrl(const QUrl &url) { setFolder(url.toLocalFile()); }
    bool canExport() const;
    QVariantList files() const;
    RowListModel *fileList() const { return m_fileList; }
    bool isExporting() const { return m_exporting; }
    bool isDone() const { return m_done; }
    bool hasFinishedFiles() const;

    Q_INVOKABLE void setStudentChecked(int index, bool checked);
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void openInFileManager() const;
    // Back to the choices, for another export.
    Q_INVOKABLE void reset();

    // Tests: the clock the time left is measured on, and the settings beyond the dialog's.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSettings(const exporting::ExportSettings &settings);

Q_SIGNALS:
    void libraryRootChanged();
    void projectChanged();
    void studentsChanged();
    void choiceChanged();
    void filesChanged();
    void runningChanged();

private:
    struct Student {
        QString name;
        int clipCount = 0;
        bool checked = true;
    };
    struct File {
        QString name;
        double progress = 0;
        QString remaining;
        QString status = QStringLiteral("waiting");
        QString message;
        qint64 startedMs = 0;
    };
    void loadStudents();

    QUrl m_libraryRoot;
    QPointer<Project> m_project;
    QList<Student> m_students;
    bool m_wholeSession = false;
    QString m_folder;
    exporting::ExportSettings m_settings;
    QList<File> m_files;
    bool m_exporting = false;
    bool m_done = false;
    Clock m_clock;
    RowListModel *m_studentList = new RowListModel({"name", "clipCount", "chosen"}, this);
    RowListModel *m_fileList =
        new RowListModel({"name", "progress", "remaining", "status", "message"}, this);
    std::unique_ptr<exporting::QuickOverlayRenderer> m_renderer;
    std::unique_ptr<exporting::Exporter> m_exporter;
};

} // namespace tarnwick::window
