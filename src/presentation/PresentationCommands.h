#pragma once

#include <QCoroTask>
#include <QObject>

namespace tarnwick::presentation {

// The commands that keyboard, clicker and mouse input send to a running presentation, and the
// pointer visibility that input writes and the screens read. The presentation controller
// implements the commands; input holds it only through this interface.
class PresentationCommands : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCursorVisible READ isCursorVisible WRITE setIsCursorVisible NOTIFY
                   isCursorVisibleChanged FINAL)

public:
    using QObject::QObject;
    ~PresentationCommands() override;

    // These may suspend while a clip's item is built; callers start them without awaiting.
    virtual QCoro::Task<> playOrPause() = 0;
    virtual QCoro::Task<> goToPreviousClip() = 0;
    virtual QCoro::Task<> nextClip() = 0;
    virtual QCoro::Task<> playOrPauseBackward() = 0;
    virtual QCoro::Task<> previousMarker() = 0;
    virtual QCoro::Task<> nextMarker() = 0;
    virtual QCoro::Task<> seekToStartOrPreviousClip() = 0;

    virtual void seekForward() = 0;
    virtual void seekBack() = 0;
    virtual void stop() = 0;
    // Forward playback's speed: 1×, 0.5×, 0.25×, then 1× again.
    virtual void cycleSpeed() = 0;
    // One frame forward (direction > 0) or back, while a clip is paused.
    virtual void stepFrame(int direction) = 0;
    // Black and silent, paused; the next call brings back what was shown.
    virtual void toggleBlank() = 0;
    // Whether a frame step can be made now: a clip on stage, paused, not blanked.
    virtual bool canStepFrame() const = 0;
    // The strokes drawn on the paused frame: all of them, or the last one.
    virtual void clearDrawing() = 0;
    virtual void undoStroke() = 0;

    bool isCursorVisible() const { return m_isCursorVisible; }
    void setIsCursorVisible(bool visible);

Q_SIGNALS:
    void isCursorVisibleChanged();

private:
    bool m_isCursorVisible = true;
};

} // namespace tarnwick::presentation
