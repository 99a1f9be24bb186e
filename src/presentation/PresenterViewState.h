#pragma once

#include "model/Delay.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>

Q_MOC_INCLUDE("presentation/PresentationController.h")

namespace tarnwick {
class Clip;
} // namespace tarnwick

namespace tarnwick::presentation {

class PresentationController;

// One note of the clip on stage, for the presenter's list.
struct PresenterNote {
    Q_GADGET
    QML_VALUE_TYPE(presenterNote)
    Q_PROPERTY(QString text MEMBER text FINAL)
    // From the start of the clip's trimmed range, as the timeline counts.
    Q_PROPERTY(QString timeText MEMBER timeText FINAL)
    Q_PROPERTY(double fraction MEMBER fraction FINAL)
    // The note playback reaches next.
    Q_PROPERTY(bool isNext MEMBER isNext FINAL)

public:
    QString text;
    QString timeText;
    double fraction = 0;
    bool isNext = false;
    friend bool operator==(const PresenterNote &, const PresenterNote &) = default;
};

// What the presenter's screen shows beside the debrief: the clip on stage and the one after it,
// this clip's notes with the next one marked, the debrief's elapsed time and the time of day.
// Follows the controller; the picture and the timeline the view takes from the controller.
class PresenterViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the presentation session")
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY clipsChanged FINAL)
    Q_PROPERTY(QString currentStudent READ currentStudent NOTIFY clipsChanged FINAL)
    Q_PROPERTY(bool hasNextClip READ hasNextClip NOTIFY clipsChanged FINAL)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY clipsChanged FINAL)
    Q_PROPERTY(QString nextStudent READ nextStudent NOTIFY clipsChanged FINAL)
    Q_PROPERTY(
        QList<tarnwick::presentation::PresenterNote> notes READ notes NOTIFY notesChanged FINAL)
    // Index into notes; -1 when every note has been passed (or there is none).
    Q_PROPERTY(int nextNoteIndex READ nextNoteIndex NOTIFY notesChanged FINAL)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY timeChanged FINAL)
    Q_PROPERTY(QString clockText READ clockText NOTIFY timeChanged FINAL)

public:
    struct Options {
        // The elapsed time and the time of day move on it; null for the real clock.
        ManualClock *clock = nullptr;
        // The time of day when the debrief started; now when invalid.
        QDateTime startedAt;
        // How often the times are updated.
        std::chrono::milliseconds tick{1000};
    };

    PresenterViewState(PresentationController *controller, Options options,
                       QObject *parent = nullptr);

    QString currentTitle() const { return m_current.title; }
    QString currentStudent() const { return m_current.student; }
    bool hasNextClip() const { return m_hasNext; }
    QString nextTitle() const { return m_next.title; }
    QString nextStudent() const { return m_next.student; }
    QList<PresenterNote> notes() const { return m_notes; }
    int nextNoteIndex() const { return m_nextNote; }
    // Since the debrief started: "m:ss", or "h:mm:ss" from an hour on.
    QString elapsedText() const;
    QString clockText() const;
    std::chrono::milliseconds elapsed() const;

    // "m:ss", or "h:mm:ss" from an hour on.
    static QString formatElapsed(std::chrono::milliseconds elapsed);

Q_SIGNALS:
    void clipsChanged();
    void notesChanged();
    void timeChanged();

private:
    struct Names {
        QString title;
        QString student;
        friend bool operator==(const Names &, const Names &) = default;
    };
    static Names namesOf(const Clip *clip);
    void updateClips();
    void updateNotes();
    void updateNextNote();

    QPointer<PresentationController> m_controller;
    Options m_options;
    QElapsedTimer m_sinceStart;
    std::chrono::milliseconds m_clockAtStart{0};
    Delay m_tick;
    Names m_current;
    Names m_next;
    bool m_hasNext = false;
    QList<PresenterNote> m_notes;
    QList<double> m_noteSeconds;
    int m_nextNote = -1;
};

} // namespace tarnwick::presentation
