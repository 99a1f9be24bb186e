#pragma once

#include "media/Player.h"
#include "model/Clip.h"
#include "model/MediaTime.h"
#include "playback/ClipPlaybackItem.h"
#include "review/CoalescedSeek.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnwick::media {
class PlaybackSettings;
} // namespace tarnwick::media

namespace tarnwick::playback {
class ClipCompositionBuilder;
} // namespace tarnwick::playback

namespace tarnwick::review {

// The picture under a dragged handle or marker. The review player plays only the trimmed
// range, so a handle dragged outside it has no frame there: this is a second, silent player
// over the clip's whole length, made the first time a drag begins and kept for the screen's
// life. While a drag runs it seeks exactly to the dragged time, coalesced to the latest
// position; the screen draws it over the review player once it shows the first of them.
// Where every segment has its proxy on disk, it plays the proxies (same clip times); the
// review player keeps the full-resolution files.
class ScrubPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clip detail")
    Q_PROPERTY(tarnwick::media::Player *player READ player NOTIFY playerChanged FINAL)
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged FINAL)

public:
    struct Options {
        media::PlaybackSettings *playbackSettings = nullptr;
        media::VideoOutput videoOutput = media::VideoOutput::Render;
    };

    explicit ScrubPreview(QObject *parent = nullptr);
    ScrubPreview(Clip *clip, std::shared_ptr<playback::ClipCompositionBuilder> builder,
                 Options options, QObject *parent = nullptr);
    ~ScrubPreview() override;

    // Given before the first drag.
    void setSource(Clip *clip, std::shared_ptr<playback::ClipCompositionBuilder> builder,
                   Options options);

    // Null until the first drag has made it.
    media::Player *player() const { return m_player; }
    // A drag runs and the frame at one of its positions is on screen.
    bool isShowing() const { return m_isShowing; }
    const CoalescedSeek &seeks() const { return m_seeks; }

    // Makes the player over the whole clip if there is none yet; a press that may turn into a
    // drag calls it early.
    void prepare();
    // Shows the frame at clip time `time`.
    void show(const MediaTime &time);
    // The drag is over: the review player shows again.
    void end();

Q_SIGNALS:
    void playerChanged();
    void isShowingChanged();
    // The frame at clip time `time` is on screen.
    void frameShown(const tarnwick::MediaTime &time);

private:
    QCoro::Task<> build();
    void seekToTarget();
    void setIsShowing(bool showing);

    QPointer<Clip> m_clip;
    std::shared_ptr<playback::ClipCompositionBuilder> m_builder;
    Options m_options;
    playback::ClipPlaybackItemPtr m_item;
    QPointer<media::Player> m_player;
    bool m_building = false;
    bool m_active = false;
    bool m_isShowing = false;
    MediaTime m_target;
    // Where the chapter of the sought frame starts on the clip's timeline.
    MediaTime m_sought;
    CoalescedSeek m_seeks;
};

} // namespace tarnwick::review
