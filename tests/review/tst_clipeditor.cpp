/*
 * Puts a clip through edits, undo and redo, and compares its fields, or its whole content as one
 * text, with what they were at each point. The tests take a saved clip from newClip, wrap it in an
 * editor and change it through that editor, or directly on the model while a drag is open. Several
 * then save and read the store file a second time, so that model and file are both checked. A
 * fresh library is made before each test and dropped after it, and the local editors are gone by
 * then, so no history or clip carries over.
 */
#include "OneSessionLibrary.h"
#include "TestTime.h"
#include "model/Clip.h"
#include "model/Drawing.h"
#include "model/Marker.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "review/ClipEditor.h"
#include "review/ClipEditors.h"
#include "review/ClipMarkers.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::review;

namespace {

using tarnwick::test::sec;

// Value and timescale are written as they stand, not as seconds, so 6/2 and 3/1 give different
// texts. An undo that brought back an equal time at another timescale would therefore show as a
// difference.
QString timeText(const MediaTime &t)
{
    return QStringLiteral("%1/%2").arg(t.value).arg(t.timescale);
}

// Everything the edits can change, as one text: equal texts, equal clips.
QString snapshot(const Clip &clip)
{
    QStringList parts{clip.title(), clip.studentName(), timeText(clip.trimIn()),
                      timeText(clip.trimOut())};
    // Sorting by time keeps the text independent of the order in which the clip lists its markers.
    // A marker made again by an undo may be listed elsewhere and must still compare equal.
    for (const Marker *marker : sortedByTime(clip.markers()))
        parts << timeText(marker->timecode()) + QLatin1Char(' ') + marker->noteText() +
                     (marker->isFromCamera() ? QStringLiteral(" (camera)") : QString()) +
                     QLatin1Char(' ') + marker->drawing();
    parts << clip.colourMode() + QLatin1Char(' ') + QString::number(clip.colourStrength());
    return parts.join(QStringLiteral(" | "));
}

// The clip as the store file holds it, read by a second opening of the file.
QString storedSnapshot(const QString &storePath, qint64 clipId)
{
    auto opened = ModelContainer::open(storePath);
    const auto container = std::move(opened).valueOr(nullptr);
    // The failure comes back as text because this helper returns a string: the caller's QCOMPARE
    // then fails and shows it beside the expected snapshot.
    if (!container)
        return QStringLiteral("cannot open: ") + opened.error();
    // qobject_cast passes null through, so an id that finds nothing ends as "no clip". The text is
    // built while the container is still alive, and the clip pointer never leaves this function.
    auto *clip = qobject_cast<Clip *>(container->mainContext()->object(Entity::Kind::Clip, clipId));
    return clip ? snapshot(*clip) : QStringLiteral("no clip");
}

// Picks the branch of the switch in everyEditUndoesAndRedoes. DeleteMarker and
// DeleteMarkerWithDrawing make the same editor call and differ only in the marker's state
// beforehand, so a new value needs a data row, a case and sometimes some setup.
enum class Edit {
    Title,
    Student,
    SetTrim,
    ResetTrim,
    AddMarker,
    MoveMarker,
    Note,
    DeleteMarker,
    KeepDrawing,
    RemoveDrawing,
    AddMarkerWithDrawing,
    DeleteMarkerWithDrawing,
    ColourMode,
    ColourStrength,
};

// The setup and the expected values both call this, so the comparisons rely on the same drawing
// giving the same text each time.
QString arrowText()
{
    return drawingToText(
        {{{DrawingTool::Arrow, DrawingColour::Red, {QPointF(0.2, 0.8), QPointF(0.5, 0.4)}}}});
}

} // namespace

// Lets the data table carry Edit values through Qt's meta-type system. The macro has to stand at
// global scope, which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Edit)

// Every edit of the review screen as an undo step, on clips in a real store.
class TestClipEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<OneSessionLibrary> m_library;

    // The tests rely on these starting values: one marker at 5 s, found with markers().first(),
    // the title "Mask clearing" and the student "Ana". Changing them here breaks the expected
    // values further down.
    Clip *newClip()
    {
        Clip *clip = m_library->addClip(QStringLiteral("Mask clearing"), QStringLiteral("Ana"),
                                        {QStringLiteral("/footage/GX010001.MP4")}, 2, 20, 30,
                                        {{5, QStringLiteral("Eyes up")}});
        // A failed save only warns, since QVERIFY leaves the function with a plain return and so
        // cannot be used in one that returns a pointer.
        if (const Result<> saved = m_library->save(); !saved.ok())
            qWarning() << saved.error();
        return clip;
    }

private Q_SLOTS:
    // Runs before every test function and every data row. When a check fails here, Qt Test does
    // not run the test itself, so no test works on a library that could not be set up.
    void init()
    {
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
    }
    void cleanup() { m_library.reset(); }

    void keystrokesInOneFieldMergeIntoOneStep()
    {
        Clip *clip = newClip();
        ClipEditor editor(clip);
        // No endTyping comes between these calls, so they share one step that leads from "Mask
        // clearing" straight to "Mask".
        for (const QString &typed : {QStringLiteral("M"), QStringLiteral("Ma"),
                                     QStringLiteral("Mas"), QStringLiteral("Mask")})
            editor.setTitle(typed);
        QCOMPARE(clip->title(), QStringLiteral("Mask"));
        QCOMPARE(editor.undoStack().count(), 1);

        // Leaving the field ends the step; so does a step of another kind.
        editor.endTyping();
        editor.setTitle(QStringLiteral("Mask!"));
        editor.setStudentName(QStringLiteral("Ben"));
        editor.setStudentName(QStringLiteral("Benny"));
        // The title is typed again after the student's name, so it cannot join the earlier title
        // step. The four steps are now "Mask", "Mask!", "Benny" and "Mask!?".
        editor.setTitle(QStringLiteral("Mask!?"));
        QCOMPARE(editor.undoStack().count(), 4);

        // The undos run backwards through those four: the title returns to "Mask!", the name goes
        // from "Benny" to "Ana" in one go, and two more title steps lead back to the start.
        editor.undo();
        QCOMPARE(clip->title(), QStringLiteral("Mask!"));
        editor.undo();
        QCOMPARE(clip->studentName(), QStringLiteral("Ana"));
        editor.undo();
        editor.undo();
        QCOMPARE(clip->title(), QStringLiteral("Mask clearing"));
        QVERIFY(!editor.canUndo());
        editor.redo();
        QCOMPARE(clip->title(), QStringLiteral("Mask"));

        // Typed and taken back again: no step at all (the steps that were undone are gone).
        editor.endTyping();
        // The index is taken, not the count: after four undos and one redo it is 1 while the stack
        // still holds 4 steps. The next edit drops the 3 undone ones, and once the typing cancels
        // itself out only that 1 is left.
        const int steps = editor.undoStack().index();
        editor.setTitle(QStringLiteral("Mask?"));
        editor.setTitle(QStringLiteral("Mask"));
        QCOMPARE(editor.undoStack().count(), steps);
        QVERIFY(!editor.canRedo());
    }

    void everyEditUndoesAndRedoes_data()
    {
        QTest::addColumn<Edit>("edit");
        // The clip's marker came from the camera's HiLight button.
        QTest::addColumn<bool>("fromCamera");
        QTest::newRow("title") << Edit::Title << false;
        QTest::newRow("student") << Edit::Student << false;
        QTest::newRow("trim points") << Edit::SetTrim << false;
        QTest::newRow("trim reset") << Edit::ResetTrim << false;
        QTest::newRow("marker added") << Edit::AddMarker << false;
        QTest::newRow("marker moved") << Edit::MoveMarker << false;
        QTest::newRow("note") << Edit::Note << false;
        QTest::newRow("marker deleted") << Edit::DeleteMarker << false;
        QTest::newRow("camera marker moved") << Edit::MoveMarker << true;
        QTest::newRow("camera marker's note") << Edit::Note << true;
        QTest::newRow("camera marker deleted, its mark back with it") << Edit::DeleteMarker << true;
        QTest::newRow("drawing kept") << Edit::KeepDrawing << false;
        QTest::newRow("drawing removed") << Edit::RemoveDrawing << false;
        QTest::newRow("marker added with a drawing") << Edit::AddMarkerWithDrawing << false;
        QTest::newRow("marker with a drawing deleted") << Edit::DeleteMarkerWithDrawing << false;
        QTest::newRow("colour mode") << Edit::ColourMode << false;
        QTest::newRow("colour strength dragged") << Edit::ColourStrength << false;
    }
    // Each row takes the same path: snapshot, edit, exactly one step, undo, redo, undo, then a
    // save and a look at the store file. The edits differ, but the checks after the switch hold
    // for all of them.
    void everyEditUndoesAndRedoes()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, fromCamera);
        Clip *clip = newClip();
        ClipEditor editor(clip);
        Marker *marker = clip->markers().first();
        if (fromCamera) {
            // Set on the marker itself and not through the editor, so it adds no step. It happens
            // before the first snapshot, so the undo has to bring the camera flag back too.
            marker->setIsFromCamera(true);
            const Result<> saved = m_library->save();
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }
        // Kept without an edit of its own: the state the removals start from.
        if (edit == Edit::RemoveDrawing || edit == Edit::DeleteMarkerWithDrawing)
            marker->setDrawing(arrowText());
        // Taken after all the setup, since this is the state that both undos and the store file
        // are compared with.
        const QString before = snapshot(*clip);
        switch (edit) {
        case Edit::Title:
            editor.setTitle(QStringLiteral("Ascent"));
            break;
        case Edit::Student:
            editor.setStudentName(QString());
            break;
        case Edit::SetTrim:
            editor.setTrim(sec(3), sec(12), QStringLiteral("Set In"));
            break;
        case Edit::ResetTrim:
            // The timescale is checked as well as the value, because a zero can be written at any
            // timescale and the snapshot tells them apart.
            editor.resetTrim();
            QCOMPARE(clip->trimIn(), MediaTime::zero());
            QCOMPARE(clip->trimIn().timescale, 1);
            break;
        case Edit::AddMarker:
            QVERIFY(editor.addMarker(sec(14.5)));
            break;
        case Edit::MoveMarker:
            editor.beginDrag(marker);
            // While a drag is open the marker is written directly, here eight times from 5.5 to 9
            // s. endDrag turns the whole movement into one step that leads back to 5 s.
            for (double t = 5.5; t <= 9; t += 0.5)
                setMarkerTime(*marker, sec(t));
            editor.endDrag();
            break;
        case Edit::Note:
            editor.setNoteText(marker, QStringLiteral("Eyes up, exhale"));
            break;
        case Edit::DeleteMarker:
        case Edit::DeleteMarkerWithDrawing:
            editor.deleteMarker(marker);
            break;
        case Edit::KeepDrawing:
            editor.setMarkerDrawing(marker, arrowText());
            QCOMPARE(editor.undoText(), QStringLiteral("Keep Drawing"));
            break;
        case Edit::RemoveDrawing:
            editor.setMarkerDrawing(marker, QString());
            QCOMPARE(editor.undoText(), QStringLiteral("Remove Drawing"));
            break;
        case Edit::AddMarkerWithDrawing:
            // Marker and drawing arrive in a single step, which takes the name of the drawing. Two
            // steps would fail the count below, and one undo would leave a bare marker behind.
            QCOMPARE(editor.addMarker(sec(14.5), arrowText())->drawing(), arrowText());
            QCOMPARE(editor.undoText(), QStringLiteral("Keep Drawing"));
            break;
        case Edit::ColourMode:
            // Two modes chosen in a row also make one step, so its undo goes back past "off" to
            // the mode the clip had at first.
            editor.setColourMode(QStringLiteral("off"));
            editor.setColourMode(QStringLiteral("sepia"));
            break;
        case Edit::ColourStrength:
            // Six writes from 90 down to 40 belong to one drag, marked by true. The closing call
            // with false repeats the 40: it ends the drag and must not add a second step.
            for (int percent = 90; percent >= 40; percent -= 10)
                editor.setColourStrength(percent, true);
            editor.setColourStrength(40, false);
            break;
        }
        const QString after = snapshot(*clip);
        // Without this an edit that did nothing would pass, since the comparisons after undo and
        // redo would all see the same text.
        QVERIFY(after != before);
        QCOMPARE(editor.undoStack().count(), 1);

        editor.undo();
        QCOMPARE(snapshot(*clip), before);
        editor.redo();
        QCOMPARE(snapshot(*clip), after);
        // The second undo shows that a redone step can be undone again, and it leaves the clip in
        // its first state for the comparison with the file.
        editor.undo();
        QCOMPARE(snapshot(*clip), before);

        // What the clip holds after the undo is what the store file holds.
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(storedSnapshot(m_library->storePath(), clip->persistentId()), before);
    }

    // A drag of the strength slider is one step, the next drag another; a mode chosen between
    // them is a step of its own.
    void colourStepsFollowTheSlider()
    {
        Clip *clip = newClip();
        ClipEditor editor(clip);
        // The calls with true keep a step open and the one with false closes it: 80, 60 and 50
        // make one step, the two 30s the next. The mode and the lone 70 add one each, which gives
        // 4.
        editor.setColourStrength(80, true);
        editor.setColourStrength(60, true);
        editor.setColourStrength(50, false);
        editor.setColourStrength(30, true);
        editor.setColourStrength(30, false);
        editor.setColourMode(QStringLiteral("on"));
        editor.setColourStrength(70, false);
        QCOMPARE(editor.undoStack().count(), 4);
        QCOMPARE(editor.undoText(), QStringLiteral("Colour Strength"));
        // The state expected after each undo, newest step first. The last pair, "auto" and 100, is
        // what a new clip starts with.
        const QList<QPair<QString, int>> undone{
            {"on", 30}, {"auto", 30}, {"auto", 50}, {"auto", 100}};
        for (const auto &[mode, strength] : undone) {
            editor.undo();
            QCOMPARE(clip->colourMode(), mode);
            QCOMPARE(clip->colourStrength(), strength);
        }
        QVERIFY(!editor.canUndo());
    }

    // Undoing a deletion makes the marker anew; the steps before and after it act on the new
    // object.
    void aMarkerMadeAgainKeepsItsHistory()
    {
        Clip *clip = newClip();
        ClipEditor editor(clip);
        Marker *added = editor.addMarker(sec(12));
        QVERIFY(added);
        QVERIFY(added->isInserted());
        // The two notes merge, so a single undo further down goes from "Fin kick" to no text at
        // all.
        editor.setNoteText(added, QStringLiteral("Fin"));
        editor.setNoteText(added, QStringLiteral("Fin kick"));
        const QPointer<Marker> watched(added);
        editor.deleteMarker(added);
        // The object may be destroyed only once the event loop runs, so the check is repeated
        // until the QPointer turns null. From here on the old pointer must not be used.
        QTRY_VERIFY(!watched); // deleted, not only unlinked
        QCOMPARE(clip->markers().size(), 1);

        editor.undo(); // the deletion
        QCOMPARE(clip->markers().size(), 2);
        // The marker is looked up again because the undo made another object. It sorts last, as
        // its 12 s lie after the first marker's 5 s.
        Marker *again = sortedByTime(clip->markers()).last();
        QCOMPARE(again->noteText(), QStringLiteral("Fin kick"));
        QCOMPARE(again->timecode(), sec(12));
        QVERIFY(again->isInserted());

        editor.undo(); // the note
        QCOMPARE(again->noteText(), QString());
        editor.undo(); // the marker itself
        QCOMPARE(clip->markers().size(), 1);
        // The two redos bring back the marker and then its note. The marker is a new object once
        // more, so it is fetched again instead of using the earlier pointer.
        editor.redo();
        editor.redo();
        Marker *third = sortedByTime(clip->markers()).last();
        QCOMPARE(third->noteText(), QStringLiteral("Fin kick"));
        // A new note on it merges with nothing before the deletion.
        editor.setNoteText(third, QStringLiteral("Fin kick!"));
        // The undo has to stop at "Fin kick"; had the new text joined the old note step, it would
        // lead back to the empty note.
        editor.undo();
        QCOMPARE(third->noteText(), QStringLiteral("Fin kick"));

        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(storedSnapshot(m_library->storePath(), clip->persistentId()), snapshot(*clip));
    }

    // A drag writes as it goes and is one step; a drag that ends where it began is none.
    void aDragIsOneStep()
    {
        Clip *clip = newClip();
        ClipEditor editor(clip);
        const QString before = snapshot(*clip);
        // Without a marker as argument the drag covers the trim points. The 22 writes to the in
        // point and the one to the out point all end up in the same step.
        editor.beginDrag();
        for (double t = 2.5; t < 8; t += 0.25)
            clip->setTrimIn(sec(t));
        clip->setTrimOut(sec(18));
        // Undo waits while the pointer is down.
        editor.undo();
        QCOMPARE(clip->trimOut(), sec(18));
        editor.endDrag();
        QCOMPARE(editor.undoStack().count(), 1);
        QCOMPARE(editor.undoText(), QStringLiteral("Trim"));
        editor.undo();
        QCOMPARE(snapshot(*clip), before);

        editor.beginDrag(clip->markers().first());
        setMarkerTime(*clip->markers().first(), sec(9));
        // Back at the 5 s where the marker began, so endDrag finds nothing to record even though
        // the marker was written twice.
        setMarkerTime(*clip->markers().first(), sec(5));
        editor.endDrag();
        QVERIFY(!editor.canUndo());
        QCOMPARE(editor.undoStack().count(), 1); // the trim drag, undone
    }

    void editsReachTheStoreFileByAutomaticSaving()
    {
        Clip *clip = newClip();
        ClipEditor editor(clip);
        // Made after newClip has saved, so the spy sees only saves that follow the edits. The test
        // itself never calls save.
        QSignalSpy saved(m_library->context(), &ModelContext::saved);
        editor.setTitle(QStringLiteral("Buoyancy"));
        editor.addMarker(sec(7));
        QVERIFY(saved.wait(5000));
        // The signal alone does not show that both edits were written, so the file is read only
        // once the context has no changes left.
        QTRY_VERIFY(!m_library->context()->hasChanges());
        QCOMPARE(storedSnapshot(m_library->storePath(), clip->persistentId()), snapshot(*clip));
    }

    // A clip deleted while its screen is open leaves steps that do nothing.
    void aDeletedClipLeavesHarmlessSteps()
    {
        Clip *clip = newClip();
        ClipEditor editor(clip);
        editor.setTitle(QStringLiteral("Gone"));
        editor.addMarker(sec(3));
        const QPointer<Clip> watched(clip);
        m_library->context()->remove(clip);
        // Waits until the clip object is really gone; before that the steps would still find a
        // live clip and the calls below would prove nothing.
        QTRY_VERIFY(!watched);
        editor.undo();
        editor.undo();
        editor.redo();
        // With no clip to put it on, addMarker returns null, so callers have to check its result.
        // The other calls pass simply by returning.
        QVERIFY(!editor.addMarker(sec(4)));
        editor.setTitle(QStringLiteral("Still gone"));
    }

    // A window's histories: one per clip for as long as the clip lives, whichever screen asks.
    void eachClipKeepsOneHistoryInTheWindow()
    {
        Clip *first = newClip();
        Clip *second = newClip();
        ClipEditors editors;
        QCOMPARE(editors.editorFor(nullptr), nullptr);
        ClipEditor *editor = editors.editorFor(first);
        QVERIFY(editor);
        QVERIFY(editors.editorFor(second) != editor);
        editor->setTitle(QStringLiteral("Wreck"));
        // A later screen of the same clip undoes what an earlier one typed.
        QCOMPARE(editors.editorFor(first), editor);
        QVERIFY(editors.editorFor(first)->canUndo());
        QVERIFY(!editors.editorFor(second)->canUndo());
        editors.editorFor(first)->undo();
        QCOMPARE(first->title(), QStringLiteral("Mask clearing"));

        // The clip's going takes its history along.
        const QPointer<ClipEditor> watched(editor);
        m_library->context()->remove(first);
        // The editor goes with its clip, perhaps only once the event loop runs, hence the repeated
        // check. One editor remains, that of the second clip.
        QTRY_VERIFY(!watched);
        QCOMPARE(editors.count(), 1);
    }
};

// Gives the tests a QCoreApplication without a GUI; its event loop is what the waits for deletions
// and automatic saves run on.
QTEST_GUILESS_MAIN(TestClipEditor)
#include "tst_clipeditor.moc"
