/*
 * Declares a note whose position is stored as two integers and combined into a MediaTime on
 * request, so there is no third copy to keep in step. Its property changes are announced by
 * signals, and its clip is a plain pointer that setClip() changes and unlinkSilently() clears.
 */
#pragma once

#include "model/Entity.h"
#include "model/MediaTime.h"

#include <QString>

// Lets the generated meta-object code see the whole Clip type for the clip property, while this
// header only declares it forward.
Q_MOC_INCLUDE("model/Clip.h")

namespace tarnwick {

class Clip;

// A timed note on a clip's own timeline.
class Marker : public tarnwick::Entity {
    Q_OBJECT
    Q_PROPERTY(qint64 timecodeSeconds READ timecodeSeconds WRITE setTimecodeSeconds NOTIFY
                   timecodeSecondsChanged FINAL)
    Q_PROPERTY(qint32 timecodeTimescale READ timecodeTimescale WRITE setTimecodeTimescale NOTIFY
                   timecodeTimescaleChanged FINAL)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged FINAL)
    // Made from a press of the camera's HiLight button at import.
    Q_PROPERTY(
        bool isFromCamera READ isFromCamera WRITE setIsFromCamera NOTIFY isFromCameraChanged FINAL)
    // The drawing kept on the marker's frame as drawingToText writes it; empty for none. The
    // debrief stops there to show it with the note.
    Q_PROPERTY(QString drawing READ drawing WRITE setDrawing NOTIFY drawingChanged FINAL)
    Q_PROPERTY(bool hasDrawing READ hasDrawing NOTIFY drawingChanged FINAL)
    Q_PROPERTY(tarnwick::Clip *clip READ clip WRITE setClip NOTIFY clipChanged FINAL)
    Q_PROPERTY(tarnwick::MediaTime timecode READ timecode NOTIFY timecodeChanged FINAL)

public:
    // A new marker belongs to no clip until setClip(). A position of 900 at timescale 600 lies 1.5
    // seconds in.
    Marker(qint64 timecodeSeconds, qint32 timecodeTimescale, const QString &noteText,
           QObject *parent = nullptr);
    ~Marker() override;

    // Must match the class: ModelContext casts an Entity to Marker on the strength of this value
    // alone.
    Kind kind() const override { return Kind::Marker; }

    qint64 timecodeSeconds() const { return m_timecodeSeconds; }
    void setTimecodeSeconds(qint64 value);
    qint32 timecodeTimescale() const { return m_timecodeTimescale; }
    void setTimecodeTimescale(qint32 timescale);
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    bool isFromCamera() const { return m_isFromCamera; }
    void setIsFromCamera(bool fromCamera);
    QString drawing() const { return m_drawing; }
    void setDrawing(const QString &text);
    bool hasDrawing() const { return !m_drawing.isEmpty(); }

    Clip *clip() const { return m_clip; }
    void setClip(Clip *clip);

    MediaTime timecode() const { return MediaTime::make(m_timecodeSeconds, m_timecodeTimescale); }

Q_SIGNALS:
    void timecodeSecondsChanged();
    void timecodeTimescaleChanged();
    void noteTextChanged();
    void isFromCameraChanged();
    // Serves hasDrawing as well, which is derived from the same text.
    void drawingChanged();
    void clipChanged();
    // Follows a change of either part, so changing both emits it twice, the first time with only
    // one part updated.
    void timecodeChanged();

private:
    friend class StoreReader;
    friend class EntityTables;
    // Called through Entity when the context is destroyed.
    void unlinkSilently() override;
    friend class Clip;
    qint64 m_timecodeSeconds = 0;
    qint32 m_timecodeTimescale = MediaTime::kPreferredTimescale;
    QString m_noteText;
    bool m_isFromCamera = false;
    QString m_drawing;
    Clip *m_clip = nullptr;
};

} // namespace tarnwick
