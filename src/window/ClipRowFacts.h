#pragma once

#include "model/MediaTime.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("model/Clip.h")

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::window {

// What a clip row shows beyond the clip's own fields: its chapter files in playing order and
// its in point (the poster frame's source), the length that plays, as m:ss, and when it was
// recorded, which tells untitled clips apart.
class ClipRowFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::Clip *clip READ clip WRITE setClip NOTIFY clipChanged REQUIRED FINAL)
    Q_PROPERTY(
        QUrl libraryURL READ libraryURL WRITE setLibraryURL NOTIFY chaptersChanged REQUIRED FINAL)
    Q_PROPERTY(QStringList chapterPaths READ chapterPaths NOTIFY chaptersChanged FINAL)
    Q_PROPERTY(tarnwick::MediaTime inPoint READ inPoint NOTIFY trimChanged FINAL)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY trimChanged FINAL)
    // When the first chapter began, as the locale writes a short time; empty when unknown.
    Q_PROPERTY(QString recordingTimeText READ recordingTimeText NOTIFY chaptersChanged FINAL)
    // The camera that recorded it, told apart from another of its model in the session; empty
    // when its files name none.
    Q_PROPERTY(QString cameraText READ cameraText NOTIFY cameraChanged FINAL)

public:
    explicit ClipRowFacts(QObject *parent = nullptr);

    Clip *clip() const { return m_clip; }
    void setClip(Clip *clip);
    QUrl libraryURL() const { return m_libraryURL; }
    void setLibraryURL(const QUrl &url);

    QStringList chapterPaths() const;
    MediaTime inPoint() const;
    QString lengthText() const;
    QString recordingTimeText() const;
    QString cameraText() const;
    // Out point minus in point; without an out point, the chapters' recorded length from
    // the in point on.
    double lengthSeconds() const;

Q_SIGNALS:
    void clipChanged();
    void chaptersChanged();
    void trimChanged();
    void cameraChanged();

private:
    void watchSession();

    QPointer<Clip> m_clip;
    QMetaObject::Connection m_sessionWatch;
    QUrl m_libraryURL;
    QList<QMetaObject::Connection> m_watches;
};

} // namespace tarnwick::window
