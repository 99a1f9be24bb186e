#pragma once

#include "colour/ColourParameters.h"
#include "model/Entity.h"
#include "model/MediaTime.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

// The classes are only forward-declared here, but moc's generated code needs the full types for
// the pointer properties.
Q_MOC_INCLUDE("model/Project.h")
Q_MOC_INCLUDE("model/Segment.h")
Q_MOC_INCLUDE("model/Marker.h")

namespace tarnwick {

class Project;
class Segment;
class Marker;

// One logical recording: one or more chapter files played back to back.
class Clip : public tarnwick::Entity {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged FINAL)
    Q_PROPERTY(
        QString studentName READ studentName WRITE setStudentName NOTIFY studentNameChanged FINAL)
    Q_PROPERTY(qint64 trimInSeconds READ trimInSeconds WRITE setTrimInSeconds NOTIFY
                   trimInSecondsChanged FINAL)
    Q_PROPERTY(qint32 trimInTimescale READ trimInTimescale WRITE setTrimInTimescale NOTIFY
                   trimInTimescaleChanged FINAL)
    Q_PROPERTY(qint64 trimOutSeconds READ trimOutSeconds WRITE setTrimOutSeconds NOTIFY
                   trimOutSecondsChanged FINAL)
    Q_PROPERTY(qint32 trimOutTimescale READ trimOutTimescale WRITE setTrimOutTimescale NOTIFY
                   trimOutTimescaleChanged FINAL)
    Q_PROPERTY(bool watchState READ watchState WRITE setWatchState NOTIFY watchStateChanged FINAL)
    Q_PROPERTY(qint64 order READ order WRITE setOrder NOTIFY orderChanged FINAL)
    Q_PROPERTY(tarnwick::Project *project READ project WRITE setProject NOTIFY projectChanged FINAL)
    Q_PROPERTY(QList<tarnwick::Segment *> segments READ segments NOTIFY segmentsChanged FINAL)
    Q_PROPERTY(QList<tarnwick::Marker *> markers READ markers NOTIFY markersChanged FINAL)
    Q_PROPERTY(tarnwick::MediaTime trimIn READ trimIn WRITE setTrimIn NOTIFY trimInChanged FINAL)
    Q_PROPERTY(
        tarnwick::MediaTime trimOut READ trimOut WRITE setTrimOut NOTIFY trimOutChanged FINAL)
    Q_PROPERTY(
        bool isReadyForPresentation READ isReadyForPresentation NOTIFY readinessChanged FINAL)
    Q_PROPERTY(bool isPresentable READ isPresentable NOTIFY presentableChanged FINAL)
    // "off", "auto" or "on"; see colour::Mode.
    Q_PROPERTY(
        QString colourMode READ colourMode WRITE setColourMode NOTIFY colourModeChanged FINAL)
    Q_PROPERTY(int colourStrength READ colourStrength WRITE setColourStrength NOTIFY
                   colourStrengthChanged FINAL)
    // colour::Parameters::toText(); empty until the clip's footage has been analysed.
    Q_PROPERTY(QString colourParameters READ colourParameters WRITE setColourParameters NOTIFY
                   colourParametersChanged FINAL)
    Q_PROPERTY(bool isColourAnalysed READ isColourAnalysed NOTIFY colourParametersChanged FINAL)
    Q_PROPERTY(bool looksUnderwater READ looksUnderwater NOTIFY colourParametersChanged FINAL)

public:
    // Writes the fields directly, so construction emits no change signals; the clip starts without
    // a project.
    Clip(const QString &title, const QString &studentName, qint64 order, QObject *parent = nullptr);
    ~Clip() override;

    Kind kind() const override { return Kind::Clip; }

    QString title() const { return m_title; }
    // Also emits readinessChanged when the new title flips isReadyForPresentation();
    // setStudentName() does the same.
    void setTitle(const QString &title);
    QString studentName() const { return m_studentName; }
    void setStudentName(const QString &name);
    qint64 trimInSeconds() const { return m_trimInSeconds; }
    // Despite the name, takes the MediaTime value, which means seconds only together with the
    // timescale.
    void setTrimInSeconds(qint64 value);
    qint32 trimInTimescale() const { return m_trimInTimescale; }
    void setTrimInTimescale(qint32 timescale);
    qint64 trimOutSeconds() const { return m_trimOutSeconds; }
    void setTrimOutSeconds(qint64 value);
    qint32 trimOutTimescale() const { return m_trimOutTimescale; }
    void setTrimOutTimescale(qint32 timescale);
    bool watchState() const { return m_watchState; }
    void setWatchState(bool included);
    qint64 order() const { return m_order; }
    void setOrder(qint64 order);

    // Setting the project links both sides and unlinks the previous one.
    Project *project() const { return m_project; }
    // Null only unlinks; passing the current project does nothing.
    void setProject(Project *project);

    // Unordered: sort by Segment::chapterIndex and Marker::timecode where order matters.
    QList<Segment *> segments() const { return m_segments; }
    // Like segments(), returns the list by value, so a caller's copy does not follow later links.
    QList<Marker *> markers() const { return m_markers; }

    // Stored exactly as passed: value and timescale, no conversion.
    MediaTime trimIn() const { return MediaTime::make(m_trimInSeconds, m_trimInTimescale); }
    // Emits all three trim-in signals even if the time is the same, unlike the setters for one
    // half.
    void setTrimIn(const MediaTime &time);
    MediaTime trimOut() const { return MediaTime::make(m_trimOutSeconds, m_trimOutTimescale); }
    void setTrimOut(const MediaTime &time);

    // True when both title and student name have visible text; trims and segments play no part.
    bool isReadyForPresentation() const;
    // Ready and included: the presentation plays it.
    bool isPresentable() const { return m_watchState && isReadyForPresentation(); }

    QString colourMode() const { return colour::modeText(mode()); }
    // Unknown texts are ignored.
    void setColourMode(const QString &mode);
    colour::Mode mode() const
    {
        return colour::modeFromText(m_colourMode).value_or(colour::Mode::Auto);
    }
    void setMode(colour::Mode mode) { setColourMode(colour::modeText(mode)); }
    int colourStrength() const { return int(std::clamp<qint64>(m_colourStrength, 0, 100)); }
    // Held to 0 … 100.
    void setColourStrength(int percent);
    QString colourParameters() const { return m_colourParameters; }
    void setColourParameters(const QString &text);
    void setAnalysedColour(const colour::Parameters &parameters)
    {
        setColourParameters(parameters.toText());
    }
    // nullopt when not analysed (or what is stored cannot be read: analysed again).
    std::optional<colour::Parameters> analysedColour() const
    {
        return colour::Parameters::fromText(m_colourParameters);
    }
    bool isColourAnalysed() const { return analysedColour().has_value(); }
    bool looksUnderwater() const;
    // What the picture is shown with: the choice, the strength, the session's default.
    colour::Correction colourCorrection() const;

Q_SIGNALS:
    void titleChanged();
    void studentNameChanged();
    void trimInSecondsChanged();
    void trimInTimescaleChanged();
    void trimOutSecondsChanged();
    void trimOutTimescaleChanged();
    void watchStateChanged();
    void orderChanged();
    void projectChanged();
    void segmentsChanged();
    void markersChanged();
    void trimInChanged();
    void trimOutChanged();
    void readinessChanged();
    void presentableChanged();
    void colourModeChanged();
    void colourStrengthChanged();
    void colourParametersChanged();
    // Any of the above, or the session's default.
    void colourCorrectionChanged();

private:
    friend class StoreReader;
    friend class EntityTables;
    void unlinkSilently() override;
    friend class Project;
    friend class Segment;
    friend class Marker;
    void attach(Segment *segment);
    void detach(Segment *segment);
    void attach(Marker *marker);
    void detach(Marker *marker);
    // Moves a segment or marker from the clip `owner` names to `to` and points `owner` there;
    // false when it is already there.
    template <typename Part> static bool move(Part *part, Clip *&owner, Clip *to)
    {
        if (owner == to)
            return false;
        if (owner)
            owner->detach(part);
        owner = to;
        if (to)
            to->attach(part);
        return true;
    }

    QString m_title;
    QString m_studentName;
    qint64 m_trimInSeconds = 0;
    qint32 m_trimInTimescale = MediaTime::kPreferredTimescale;
    qint64 m_trimOutSeconds = 0;
    qint32 m_trimOutTimescale = MediaTime::kPreferredTimescale;
    bool m_watchState = true;
    qint64 m_order = 0;
    QString m_colourMode = QStringLiteral("auto");
    qint64 m_colourStrength = 100;
    QString m_colourParameters;
    Project *m_project = nullptr;
    QList<Segment *> m_segments;
    QList<Marker *> m_markers;
};

// True when the text still holds a character once spaces (Unicode Zs) and tabs are trimmed
// from both ends; line breaks count as content.
bool hasVisibleText(QStringView text);

} // namespace tarnwick
