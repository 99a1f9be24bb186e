/*
 * Keeps the presenter's texts and notes in step with the controller. A state change rebuilds names
 * and notes, a new duration rebuilds the notes, and progress only moves the mark of the next note.
 * The times are not stored: a repeating tick announces them and the getters compute them when
 * read. m_notes and m_noteSeconds are filled together and share their indexes.
 */
#include "presentation/PresenterViewState.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "playback/NoteEntries.h"
#include "presentation/PresentationController.h"

#include <QLocale>

namespace tarnwick::presentation {

// m_tick is built from m_options, not from the moved-from argument, so m_options must stay
// declared before m_tick.
PresenterViewState::PresenterViewState(PresentationController *controller, Options options,
                                       QObject *parent)
    : QObject(parent), m_controller(controller), m_options(std::move(options)),
      m_tick(m_options.tick, m_options.clock)
{
    if (!m_options.startedAt.isValid())
        m_options.startedAt = QDateTime::currentDateTime();
    // A manual clock need not start at zero, so its first reading is kept and subtracted in
    // elapsed().
    if (m_options.clock)
        m_clockAtStart = m_options.clock->now();
    m_sinceStart.start();
    connect(&m_tick, &Delay::elapsed, this, [this] {
        Q_EMIT timeChanged();
        // Started again after each tick; otherwise the times would be announced once.
        m_tick.start();
    });
    m_tick.start();
    // Without a controller the times still run, while names and notes stay empty.
    if (!controller)
        return;
    connect(controller, &PresentationController::stateChanged, this, [this] {
        updateClips();
        updateNotes();
    });
    connect(controller, &PresentationController::currentClipIndexChanged, this,
            &PresenterViewState::updateClips);
    connect(controller, &PresentationController::playbackProgressChanged, this,
            &PresenterViewState::updateNextNote);
    connect(controller, &PresentationController::playbackDurationChanged, this,
            &PresenterViewState::updateNotes);
    // Picks up whatever the controller already holds, for which no signal will come.
    updateClips();
    updateNotes();
}

std::chrono::milliseconds PresenterViewState::elapsed() const
{
    if (m_options.clock)
        return m_options.clock->now() - m_clockAtStart;
    return std::chrono::milliseconds(m_sinceStart.elapsed());
}

QString PresenterViewState::formatElapsed(std::chrono::milliseconds elapsed)
{
    // Part seconds are cut off and negative times become 0. For example 3,725,000 ms is 3725 s,
    // shown as "1:02:05", and 65,000 ms as "1:05".
    const qint64 total = std::max<qint64>(0, elapsed.count() / 1000);
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString PresenterViewState::elapsedText() const
{
    return formatElapsed(elapsed());
}

QString PresenterViewState::clockText() const
{
    // Derived from the start time plus elapsed(), so a manual clock moves the time of day as well.
    const QDateTime now = m_options.startedAt.addMSecs(elapsed().count());
    return QLocale().toString(now.time(), QLocale::ShortFormat);
}

PresenterViewState::Names PresenterViewState::namesOf(const Clip *clip)
{
    if (!clip)
        return {};
    return {clip->title(), clip->studentName()};
}

void PresenterViewState::updateClips()
{
    Names current;
    Names next;
    bool hasNext = false;
    if (m_controller) {
        const PresentationStateKind state = m_controller->stateKind();
        // In None and Ended both names are cleared and no next clip is given.
        const bool onClip =
            state == PresentationStateKind::TitleCard || state == PresentationStateKind::Playing;
        if (onClip) {
            current = namesOf(m_controller->currentClip());
            const QList<Clip *> clips = m_controller->clips();
            const int index = m_controller->currentClipIndex() + 1;
            if (index >= 0 && index < clips.size()) {
                next = namesOf(clips[index]);
                hasNext = true;
            }
        }
    }
    // hasNext is compared too, because a next clip with empty names would otherwise look the same
    // as none.
    if (current == m_current && next == m_next && hasNext == m_hasNext)
        return;
    m_current = current;
    m_next = next;
    m_hasNext = hasNext;
    Q_EMIT clipsChanged();
}

void PresenterViewState::updateNotes()
{
    QList<PresenterNote> notes;
    QList<double> seconds;
    const Clip *clip = m_controller ? m_controller->currentClip() : nullptr;
    const double duration = m_controller ? m_controller->playbackDuration() : 0;
    if (clip && clip->trimIn().isNumeric()) {
        const double start = clip->trimIn().seconds();
        for (const Marker *marker : playback::markersInTrimRange(*clip)) {
            // With a trim start of 10 s, a marker at 12.5 s lies at 2.5 s and reads "0:02"; in a
            // 20 s clip its fraction is 0.125.
            const double at = marker->timecode().seconds() - start;
            PresenterNote note;
            note.text = marker->noteText();
            note.timeText = formatElapsed(std::chrono::milliseconds(qint64(at * 1000)));
            // While the duration is still 0 the fraction stays 0, which avoids dividing by it.
            note.fraction = duration > 0 ? at / duration : 0;
            notes.append(note);
            seconds.append(at);
        }
    }
    m_noteSeconds = seconds;
    m_notes = notes;
    // updateNextNote can yield -1 or an index but not -2, so notesChanged goes out even if a new
    // list has the same next index.
    m_nextNote = -2; // told below, whatever it is
    updateNextNote();
}

void PresenterViewState::updateNextNote()
{
    // Progress is a share of the duration: 0.25 of 40 s is 10 s. Outside Playing the position
    // counts as 0.
    const double position =
        m_controller && m_controller->stateKind() == PresentationStateKind::Playing
            ? m_controller->playbackProgress() * m_controller->playbackDuration()
            : 0;
    // A note shows once playback reaches it; until then it is the next.
    int next = -1;
    // Takes the first later entry, which relies on the seconds being in ascending order.
    for (qsizetype k = 0; k < m_noteSeconds.size(); ++k) {
        // The 1 ms margin absorbs rounding: at 2.4995 s a note at 2.5 s already counts as reached.
        if (m_noteSeconds[k] > position + 1e-3) {
            next = int(k);
            break;
        }
    }
    const bool told = m_nextNote != -2;
    if (told && next == m_nextNote)
        return;
    m_nextNote = next;
    // With next at -1 this clears the mark from every note.
    for (qsizetype k = 0; k < m_notes.size(); ++k)
        m_notes[k].isNext = k == next;
    Q_EMIT notesChanged();
}

} // namespace tarnwick::presentation
