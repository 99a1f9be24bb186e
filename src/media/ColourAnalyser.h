#pragma once

#include "media/ColourSampling.h"
#include "model/Clip.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace tarnwick::media {

// Works out clips' colour parameters in the background, one clip at a time on a thread of its
// own, and writes them to the clip on the main thread. Frames come from the proxies where every
// segment has one on disk (the same picture, decoded faster), else from the footage.
class ColourAnalyser : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged FINAL)

public:
    explicit ColourAnalyser(QString libraryRoot, QObject *parent = nullptr);
    // Waits for the clip in hand, whose work ends at its next frame.
    ~ColourAnalyser() override;

    void setSampling(const ColourSampling &sampling) { m_sampling = sampling; }
    // Queued behind the others; a clip already queued is not queued twice, one being analysed
    // is analysed again after.
    Q_INVOKABLE void analyse(tarnwick::Clip *clip);
    // Those of `clips` not analysed yet.
    void analyseMissing(const QList<Clip *> &clips);
    bool isBusy() const { return m_current || !m_queue.isEmpty(); }

    // What a clip's frames are decoded from: its proxies when all are on disk.
    static QStringList sourcesOf(const Clip &clip, const QString &libraryRoot);

Q_SIGNALS:
    void isBusyChanged();
    void clipAnalysed(tarnwick::Clip *clip);
    // The footage could not be decoded; the clip stays unanalysed.
    void clipFailed(tarnwick::Clip *clip, const QString &error);

private:
    void next();
    void finished(const Result<colour::Parameters> &result);

    QString m_libraryRoot;
    ColourSampling m_sampling;
    QList<QPointer<Clip>> m_queue;
    QPointer<Clip> m_current;
    bool m_running = false;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    QThreadPool m_pool;
};

} // namespace tarnwick::media
