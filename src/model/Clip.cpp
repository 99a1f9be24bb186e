/*
 * Keeps a clip's values, its links to session, segments and markers, and the signals that follow
 * from them. A setter of one plain value writes through assign and emits only when that returns
 * true. The constructor chains signals on, so a title that completes the clip leads to
 * readinessChanged and from there to presentableChanged. The links are raw pointers held on both
 * sides, so whatever ends one has to clear both ends.
 */
#include "model/Clip.h"

#include "model/Marker.h"
#include "model/Project.h"
#include "model/Segment.h"

namespace tarnwick {

namespace {
bool isTrimmed(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
} // namespace

bool hasVisibleText(QStringView text)
{
    // Stopping at the first character that would not be trimmed gives the same answer as trimming
    // both ends, without making a copy.
    for (QChar c : text) {
        if (!isTrimmed(c))
            return true;
    }
    return false;
}

Clip::Clip(const QString &title, const QString &studentName, qint64 order, QObject *parent)
    : Entity(parent), m_title(title), m_studentName(studentName), m_order(order)
{
    connect(this, &Clip::readinessChanged, this, &Clip::presentableChanged);
    for (auto changed :
         {&Clip::colourModeChanged, &Clip::colourStrengthChanged, &Clip::colourParametersChanged})
        connect(this, changed, this, &Clip::colourCorrectionChanged);
    // Inclusion makes no difference to isPresentable while the clip is not ready, so nothing is
    // announced then.
    connect(this, &Clip::watchStateChanged, this, [this] {
        if (isReadyForPresentation())
            Q_EMIT presentableChanged();
    });
}

Clip::~Clip()
{
    if (m_project)
        m_project->detach(this);
    // The parts' pointers are cleared directly: a segment or marker that lives on must not point
    // at a clip that is gone.
    for (Segment *s : std::as_const(m_segments))
        s->m_clip = nullptr;
    for (Marker *m : std::as_const(m_markers))
        m->m_clip = nullptr;
}

// Takes both ends of every link apart by hand, with no signal and no markChanged from here.
void Clip::unlinkSilently()
{
    if (m_project)
        m_project->m_clips.removeOne(this);
    m_project = nullptr;
    for (Segment *s : std::as_const(m_segments))
        s->m_clip = nullptr;
    for (Marker *m : std::as_const(m_markers))
        m->m_clip = nullptr;
    m_segments.clear();
    m_markers.clear();
}

void Clip::setTitle(const QString &title)
{
    // Taken before the write, so that readinessChanged follows only a real flip: with a student
    // name set, "" to "Reef" emits it, "Reef" to "Wall" does not.
    const bool wasReady = isReadyForPresentation();
    if (!assign(m_title, title))
        return;
    Q_EMIT titleChanged();
    if (wasReady != isReadyForPresentation())
        Q_EMIT readinessChanged();
}

void Clip::setStudentName(const QString &name)
{
    const bool wasReady = isReadyForPresentation();
    if (!assign(m_studentName, name))
        return;
    Q_EMIT studentNameChanged();
    if (wasReady != isReadyForPresentation())
        Q_EMIT readinessChanged();
}

void Clip::setColourMode(const QString &mode)
{
    if (colour::modeFromText(mode) && assign(m_colourMode, mode))
        Q_EMIT colourModeChanged();
}

void Clip::setColourStrength(int percent)
{
    if (assign(m_colourStrength, qint64(std::clamp(percent, 0, 100))))
        Q_EMIT colourStrengthChanged();
}

void Clip::setColourParameters(const QString &text)
{
    if (assign(m_colourParameters, text))
        Q_EMIT colourParametersChanged();
}

bool Clip::looksUnderwater() const
{
    const std::optional<colour::Parameters> p = analysedColour();
    return p && p->underwater;
}

colour::Correction Clip::colourCorrection() const
{
    // A clip in no session is treated as if its session corrected colour.
    return colour::effectiveCorrection(mode(), colourStrength(),
                                       !m_project || m_project->correctsColour(), analysedColour());
}

void Clip::setTrimInSeconds(qint64 value)
{
    // Setting the two fields one after the other passes through a mixed time: going from 600/600
    // to 48000/48000, value first, reads as 48000/600, or 80 s, in between. setTrimIn writes both
    // before it notifies.
    if (assign(m_trimInSeconds, value)) {
        Q_EMIT trimInSecondsChanged();
        Q_EMIT trimInChanged();
    }
}

void Clip::setTrimInTimescale(qint32 timescale)
{
    if (assign(m_trimInTimescale, timescale)) {
        Q_EMIT trimInTimescaleChanged();
        Q_EMIT trimInChanged();
    }
}

void Clip::setTrimOutSeconds(qint64 value)
{
    if (assign(m_trimOutSeconds, value)) {
        Q_EMIT trimOutSecondsChanged();
        Q_EMIT trimOutChanged();
    }
}

void Clip::setTrimOutTimescale(qint32 timescale)
{
    if (assign(m_trimOutTimescale, timescale)) {
        Q_EMIT trimOutTimescaleChanged();
        Q_EMIT trimOutChanged();
    }
}

void Clip::setTrimIn(const MediaTime &time)
{
    // Both fields of the pair notify on every write, as a whole-time assignment.
    const bool changed = m_trimInSeconds != time.value || m_trimInTimescale != time.timescale;
    m_trimInSeconds = time.value;
    m_trimInTimescale = time.timescale;
    if (changed)
        markChanged();
    Q_EMIT trimInSecondsChanged();
    Q_EMIT trimInTimescaleChanged();
    Q_EMIT trimInChanged();
}

void Clip::setTrimOut(const MediaTime &time)
{
    const bool changed = m_trimOutSeconds != time.value || m_trimOutTimescale != time.timescale;
    m_trimOutSeconds = time.value;
    m_trimOutTimescale = time.timescale;
    if (changed)
        markChanged();
    Q_EMIT trimOutSecondsChanged();
    Q_EMIT trimOutTimescaleChanged();
    Q_EMIT trimOutChanged();
}

void Clip::setWatchState(bool included)
{
    if (assign(m_watchState, included))
        Q_EMIT watchStateChanged();
}

void Clip::setOrder(qint64 order)
{
    if (assign(m_order, order))
        Q_EMIT orderChanged();
}

void Clip::setProject(Project *project)
{
    if (m_project == project)
        return;
    if (m_project)
        m_project->detach(this);
    // Set between detach and attach, so that m_project already names the new project when it takes
    // the clip in.
    m_project = project;
    if (project)
        project->attach(this);
    markChanged();
    Q_EMIT projectChanged();
}

bool Clip::isReadyForPresentation() const
{
    return hasVisibleText(m_title) && hasVisibleText(m_studentName);
}

void Clip::attach(Segment *segment)
{
    // Changes only the clip's own list; move() sets the part's pointer back to the clip. A repeat
    // neither lists the segment twice nor signals.
    if (m_segments.contains(segment))
        return;
    m_segments.append(segment);
    Q_EMIT segmentsChanged();
}

void Clip::detach(Segment *segment)
{
    if (m_segments.removeOne(segment))
        Q_EMIT segmentsChanged();
}

void Clip::attach(Marker *marker)
{
    if (m_markers.contains(marker))
        return;
    m_markers.append(marker);
    Q_EMIT markersChanged();
}

void Clip::detach(Marker *marker)
{
    if (m_markers.removeOne(marker))
        Q_EMIT markersChanged();
}

} // namespace tarnwick
