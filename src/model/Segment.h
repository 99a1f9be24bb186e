/*
 * Describes one recorded file as an observable object whose properties can be read, written and
 * bound to. The stored paths mean nothing by themselves: isCopied decides whether filePath and
 * proxyPath are joined to a library root, so code that opens the files should go through the
 * resolved functions. The segment and its clip refer to each other, and setClip is the public way
 * to change that link.
 */
#pragma once

#include "model/Entity.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

// The clip property needs the full type in the generated meta-object code, while this header only
// declares the class and so avoids including it.
Q_MOC_INCLUDE("model/Clip.h")

namespace tarnwick {

class Clip;

// One chapter file of a clip.
class Segment : public tarnwick::Entity {
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged FINAL)
    Q_PROPERTY(QDateTime recordingStart READ recordingStart WRITE setRecordingStart NOTIFY
                   recordingStartChanged FINAL)
    Q_PROPERTY(QDateTime recordingEnd READ recordingEnd WRITE setRecordingEnd NOTIFY
                   recordingEndChanged FINAL)
    Q_PROPERTY(qint64 chapterIndex READ chapterIndex WRITE setChapterIndex NOTIFY
                   chapterIndexChanged FINAL)
    Q_PROPERTY(QString videoCodecType READ videoCodecType WRITE setVideoCodecType NOTIFY
                   videoCodecTypeChanged FINAL)
    Q_PROPERTY(double audioSampleRate READ audioSampleRate WRITE setAudioSampleRate NOTIFY
                   audioSampleRateChanged FINAL)
    Q_PROPERTY(qint64 audioChannelCount READ audioChannelCount WRITE setAudioChannelCount NOTIFY
                   audioChannelCountChanged FINAL)
    Q_PROPERTY(bool isCopied READ isCopied WRITE setIsCopied NOTIFY isCopiedChanged FINAL)
    Q_PROPERTY(QString proxyPath READ proxyPath WRITE setProxyPath NOTIFY proxyPathChanged FINAL)
    Q_PROPERTY(
        QString cameraModel READ cameraModel WRITE setCameraModel NOTIFY cameraModelChanged FINAL)
    Q_PROPERTY(QString cameraFirmware READ cameraFirmware WRITE setCameraFirmware NOTIFY
                   cameraFirmwareChanged FINAL)
    Q_PROPERTY(QString cameraSerial READ cameraSerial WRITE setCameraSerial NOTIFY
                   cameraSerialChanged FINAL)
    Q_PROPERTY(tarnwick::Clip *clip READ clip WRITE setClip NOTIFY clipChanged FINAL)

public:
    // Both times are converted to UTC. The new segment has no clip, proxy or camera details and
    // counts as copied until setIsCopied says otherwise.
    Segment(const QString &filePath, const QDateTime &recordingStart, const QDateTime &recordingEnd,
            qint64 chapterIndex, const QString &videoCodecType, double audioSampleRate,
            qint64 audioChannelCount, QObject *parent = nullptr);
    ~Segment() override;

    Kind kind() const override { return Kind::Segment; }

    QString filePath() const { return m_filePath; }
    // Changes only the stored text; no file is moved or renamed.
    void setFilePath(const QString &path);
    QDateTime recordingStart() const { return m_recordingStart; }
    // Takes a time in any zone and keeps it in UTC, which is what the getter returns. It is not
    // compared with the recording's end.
    void setRecordingStart(const QDateTime &start);
    QDateTime recordingEnd() const { return m_recordingEnd; }
    void setRecordingEnd(const QDateTime &end);
    qint64 chapterIndex() const { return m_chapterIndex; }
    void setChapterIndex(qint64 index);
    QString videoCodecType() const { return m_videoCodecType; }
    void setVideoCodecType(const QString &type);
    double audioSampleRate() const { return m_audioSampleRate; }
    void setAudioSampleRate(double rate);
    qint64 audioChannelCount() const { return m_audioChannelCount; }
    void setAudioChannelCount(qint64 count);
    bool isCopied() const { return m_isCopied; }
    // Switches how both stored paths are read but does not rewrite them, so a caller that changes
    // it must also set paths of the matching form.
    void setIsCopied(bool copied);
    // The camera's low-resolution copy, stored like filePath; empty when there is none.
    QString proxyPath() const { return m_proxyPath; }
    void setProxyPath(const QString &path);
    // The camera that recorded the file, as its header names it; empty where it does not.
    QString cameraModel() const { return m_cameraModel; }
    void setCameraModel(const QString &model);
    QString cameraFirmware() const { return m_cameraFirmware; }
    void setCameraFirmware(const QString &firmware);
    QString cameraSerial() const { return m_cameraSerial; }
    void setCameraSerial(const QString &serial);

    Clip *clip() const { return m_clip; }
    // Moves the segment between clips through Clip::move; clipChanged follows only when that
    // reports a change.
    void setClip(Clip *clip);

    // A copied file lies below the library root; a referenced one is at its absolute path.
    Q_INVOKABLE QUrl resolvedURL(const QString &libraryRoot) const;
    QString resolvedPath(const QString &libraryRoot) const;
    // The proxy's path by the same rule; empty without a proxy.
    QString resolvedProxyPath(const QString &libraryRoot) const;

Q_SIGNALS:
    // Carries the path held before the change, since filePath() already returns the new one when
    // this is emitted.
    void filePathChanged(const QString &previous);
    void recordingStartChanged();
    void recordingEndChanged();
    void chapterIndexChanged();
    void videoCodecTypeChanged();
    void audioSampleRateChanged();
    void audioChannelCountChanged();
    void isCopiedChanged();
    void proxyPathChanged();
    void cameraModelChanged();
    void cameraFirmwareChanged();
    void cameraSerialChanged();
    // Emitted by setClip, but not when unlinkSilently clears the link.
    void clipChanged();

private:
    friend class StoreReader;
    friend class EntityTables;
    // Takes the segment out of its clip's list and clears the link without emitting a signal from
    // here; does nothing to the list when there is no clip.
    void unlinkSilently() override;
    friend class Clip;
    // Relative to the library root when m_isCopied is true, otherwise the file's own absolute
    // path.
    QString m_filePath;
    QDateTime m_recordingStart;
    QDateTime m_recordingEnd;
    qint64 m_chapterIndex = 0;
    QString m_videoCodecType;
    double m_audioSampleRate = 0;
    qint64 m_audioChannelCount = 0;
    // True by default, so a segment for referenced footage must have this turned off before its
    // path is resolved.
    bool m_isCopied = true;
    QString m_proxyPath;
    QString m_cameraModel;
    QString m_cameraFirmware;
    QString m_cameraSerial;
    // Null while the segment belongs to no clip; the destructor uses it to detach from the clip.
    Clip *m_clip = nullptr;
};

} // namespace tarnwick
