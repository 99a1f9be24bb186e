#pragma once

#include "media/Asset.h"
#include "model/MediaTime.h"
#include "model/Result.h"
#include "playback/ClipPlaybackItem.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace tarnwick {
class Clip;
class Marker;
} // namespace tarnwick

namespace tarnwick::media {
class Composition;
class CompositionTrack;
class Player;
struct TimeRange;
} // namespace tarnwick::media

namespace tarnwick::playback {

Q_DECLARE_LOGGING_CATEGORY(lcClipCompositionBuilder)

// Turns a clip's segments, trim range and markers into one ClipPlaybackItem, and maps
// between clip time and player time for the three shapes it makes. Keeps no state but the
// library root: every build opens fresh assets and makes fresh items, and builds running at
// the same time share nothing.
class ClipCompositionBuilder : public QObject {
    Q_OBJECT

public:
    explicit ClipCompositionBuilder(const QUrl &libraryRoot, QObject *parent = nullptr);
    explicit ClipCompositionBuilder(const QString &libraryRoot, QObject *parent = nullptr);
    ~ClipCompositionBuilder() override;

    QUrl libraryRoot() const { return m_libraryRoot; }

    // The clip's playable item, or none when it cannot be played (logged). Pass the clip's
    // own markers, in any order. Never throws; runs on the calling thread.
    QCoro::Task<std::optional<ClipPlaybackItem>> buildItem(Clip *clip, QList<Marker *> markers);

    // Seeks a review player to clip time `time` (exactly). Returns at once; the seek runs as
    // a task of its own. In the queue shape a time outside the chapter now playing is
    // ignored.
    static void seekInPlayer(media::Player *player, const ClipPlaybackItem &item,
                             const MediaTime &time, const MediaTime &trimIn);
    // The player's position as clip time.
    static MediaTime currentClipTime(const media::Player &player, const ClipPlaybackItem &item,
                                     const MediaTime &trimIn);

protected:
    // One insert into a composition track.
    virtual Result<> insertTimeRange(media::CompositionTrack &track, const media::TimeRange &range,
                                     const media::Asset &asset,
                                     const media::AssetTrack &sourceTrack, const MediaTime &at);

private:
    // What a build needs of a segment, read before the first suspension.
    struct SegmentInfo {
        QString path;
        QString fileName;
        qint64 chapterIndex = 0;
        QDateTime recordingStart;
        QDateTime recordingEnd;
    };
    struct LoadedChapter {
        std::shared_ptr<media::Asset> asset;
        double cumulativeStart = 0;
        double chapterDuration = 0;
        media::AssetTrack videoTrack;
        std::optional<media::AssetTrack> audioTrack;
        std::optional<media::FormatDescription> videoFormat;
        std::optional<media::FormatDescription> audioFormat;
    };

    QCoro::Task<std::optional<ClipPlaybackItem>>
    buildSingleSegmentItem(SegmentInfo segment, MediaTime trimIn, std::optional<MediaTime> trimOut,
                           QList<MediaTime> markers);
    QCoro::Task<std::optional<ClipPlaybackItem>>
    buildMultiSegmentItem(QList<SegmentInfo> segments, MediaTime trimIn,
                          std::optional<MediaTime> trimOut, QList<MediaTime> markers);
    std::shared_ptr<media::Composition> assembleComposition(const QList<LoadedChapter> &chapters,
                                                            double trimInSec, double trimOutSec,
                                                            bool perFormatDescription);
    std::optional<ClipPlaybackItem> buildQueuePlayerItem(const QList<LoadedChapter> &chapters,
                                                         double trimInSec, double trimOutSec,
                                                         const QList<MediaTime> &markers);

    QUrl m_libraryRoot;
};

} // namespace tarnwick::playback
