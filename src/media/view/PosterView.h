#pragma once

#include "media/view/PosterLoader.h"
#include "model/Clip.h"
#include "model/MediaTime.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnwick::media {

// The still frame of some footage at a time, made off the main thread and kept in the user's
// cache, drawn filling the item (cropped to its shape). Until it is ready, and when the footage
// is missing or cannot be decoded, nothing is drawn: `status` says why.
class PosterView : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(PosterFrame)
    // The chapter files, one after another, and the time on the timeline they make.
    Q_PROPERTY(QStringList chapters READ chapters WRITE setChapters NOTIFY chaptersChanged FINAL)
    Q_PROPERTY(tarnwick::MediaTime time READ time WRITE setTime NOTIFY timeChanged FINAL)
    // Where posters are kept; the user's cache unless set.
    Q_PROPERTY(
        QString cacheFolder READ cacheFolder WRITE setCacheFolder NOTIFY cacheFolderChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    // The clip whose colour correction the poster shows; none: the frame as recorded.
    Q_PROPERTY(tarnwick::Clip *colourClip READ colourClip WRITE setColourClip NOTIFY
                   colourClipChanged FINAL)

public:
    enum class Status { Null, Loading, Ready, Missing, Failed };
    Q_ENUM(Status)

    // Pixels of the frames made; twice a row's poster, for screens of double density.
    static constexpr QSize kBox{320, 180};

    explicit PosterView(QQuickItem *parent = nullptr);
    ~PosterView() override;

    QStringList chapters() const { return m_chapters; }
    void setChapters(const QStringList &chapters);
    MediaTime time() const { return m_time; }
    void setTime(const MediaTime &time);
    QString cacheFolder() const { return m_cacheFolder; }
    void setCacheFolder(const QString &folder);
    Status status() const { return m_status; }
    Clip *colourClip() const { return m_colourClip; }
    void setColourClip(Clip *clip);

Q_SIGNALS:
    void chaptersChanged();
    void timeChanged();
    void cacheFolderChanged();
    void statusChanged();
    void colourClipChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void request();
    void finished();
    void setStatus(Status status);

    QStringList m_chapters;
    MediaTime m_time = MediaTime::zero();
    QString m_cacheFolder;
    Status m_status = Status::Null;
    QPointer<Clip> m_colourClip;
    colour::Correction m_correction;
    QMetaObject::Connection m_colourFollows;
    QImage m_image;
    bool m_imageChanged = false;
    std::unique_ptr<QFutureWatcher<PosterResult>> m_watcher;
    std::shared_ptr<std::atomic_bool> m_dropped;
};

} // namespace tarnwick::media
