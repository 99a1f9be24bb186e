#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

Q_MOC_INCLUDE("model/Clip.h")

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::review {

// The camera behind the clip the review shows, and the student name that camera was last
// used for, offered while the clip has none: shown as a suggestion, written only when the
// user accepts it.
class ClipCamera : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::Clip *clip READ clip WRITE setClip NOTIFY clipChanged REQUIRED FINAL)
    Q_PROPERTY(QString cameraName READ cameraName NOTIFY cameraNameChanged FINAL)
    // Empty while the clip has a student name, or when nothing is remembered.
    Q_PROPERTY(QString suggestedStudentName READ suggestedStudentName NOTIFY
                   suggestedStudentNameChanged FINAL)

public:
    explicit ClipCamera(QObject *parent = nullptr);

    Clip *clip() const { return m_clip; }
    void setClip(Clip *clip);
    QString cameraName() const { return m_cameraName; }
    QString suggestedStudentName() const;

Q_SIGNALS:
    void clipChanged();
    void cameraNameChanged();
    void suggestedStudentNameChanged();

private:
    void reread();

    QPointer<Clip> m_clip;
    QList<QMetaObject::Connection> m_watches;
    QString m_cameraName;
    // Looked up once per clip, and only once the clip is without a name: the walk loads
    // other sessions.
    mutable std::optional<QString> m_remembered;
};

} // namespace tarnwick::review
