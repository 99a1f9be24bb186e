/*
 * Checks how a camera is identified, how it is named for a clip, and which student name is offered
 * from its earlier sessions. The table rows state small libraries as lists of ClipSpec;
 * CameraLibrary builds each one in a temporary store, and the test asks about its first clip. The
 * order within a list therefore matters: the clip in question comes first and the others are its
 * surroundings. Clips with the same day share a session, so the day numbers decide what counts as
 * the same, an earlier or a later session.
 */
#include "model/CameraNames.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;

namespace {

// One clip as a test states it: the day of its session (of March 2025), its camera and its
// student.
struct ClipSpec {
    // Must be a valid day in March. It goes into the session's name without a leading zero, so
    // days from 10 up give the usual date form.
    int day;
    QString model;
    QString firmware;
    QString serial;
    QString student;
};

// A library holding the clips, one session per day; the clip looked at is the first.
class CameraLibrary {
public:
    explicit CameraLibrary(const QList<ClipSpec> &clips)
    {
        auto opened = ModelContainer::open(m_dir.filePath("metadata.sqlite"));
        m_container = std::move(opened).valueOr(nullptr);
        // Leaves the object without a container or clips. Tests must check isValid() first, as
        // context() would use a null pointer and clip(0) would be out of range.
        if (!m_container)
            return;
        QHash<int, Project *> sessions;
        for (const ClipSpec &spec : clips) {
            // A reference into the hash: a new day starts as a null pointer, and the assignment
            // below stores the session for later clips of that day.
            Project *&session = sessions[spec.day];
            if (!session) {
                session = new Project(QDateTime(QDate(2025, 3, spec.day), QTime(9, 0)),
                                      QStringLiteral("2025-03-%1").arg(spec.day));
                context()->insert(session);
            }
            // The clip count is read before setProject() attaches the new clip, so the first clip
            // of a day gets 0 and the second 1.
            auto *clip = new Clip(QString(), spec.student, session->clips().size());
            clip->setProject(session);
            context()->insert(clip);
            // m_clips grows only at the end of the loop, so its size gives each segment its own
            // file name: GX010.MP4, then GX011.MP4.
            auto *segment = new Segment(QStringLiteral("GX01%1.MP4").arg(m_clips.size()), {}, {}, 1,
                                        QStringLiteral("hvc1"), 48000, 2);
            segment->setCameraModel(spec.model);
            segment->setCameraFirmware(spec.firmware);
            segment->setCameraSerial(spec.serial);
            segment->setClip(clip);
            context()->insert(segment);
            m_clips.append(clip);
        }
    }
    ModelContext *context() const { return m_container->mainContext(); }
    bool isValid() const { return m_container != nullptr; }
    Clip *clip(qsizetype i) const { return m_clips.at(i); }

private:
    // Declared before the container so that it is destroyed after it: the store is closed before
    // its directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<ModelContainer> m_container;
    QList<Clip *> m_clips;
};

const QString kHero11 = QStringLiteral("HERO11 Black");
const QString kFirmware = QStringLiteral("H22.01.01.10.00");

} // namespace

// Lets the test tables carry these lists as a column type. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<ClipSpec>)

class TestCameraNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysTellCamerasApart()
    {
        // With equal serials, model and firmware do not count. Without a serial the firmware tells
        // two cameras of one model apart, and with nothing known the key is empty.
        QCOMPARE(cameraKey(kHero11, kFirmware, "C1"), cameraKey("HERO9 Black", "HD9", "C1"));
        QVERIFY(cameraKey(kHero11, kFirmware, "C1") != cameraKey(kHero11, kFirmware, "C2"));
        QVERIFY(cameraKey(kHero11, kFirmware, "") != cameraKey(kHero11, "H22.01.02.01.00", ""));
        QCOMPARE(cameraKey("", "", ""), QString());
    }

    // The first clip's camera as the clip list and the review name it.
    void namesTheCamera_data()
    {
        QTest::addColumn<QList<ClipSpec>>("clips");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no camera named") << QList<ClipSpec>{{14, "", "", "", ""}} << "";
        QTest::newRow("one camera")
            << QList<ClipSpec>{{14, kHero11, kFirmware, "C3461324698034", ""}} << "HERO11 Black";
        // The second camera has the same model but another serial, so the name gets the last four
        // characters: C3461324698034 gives 8034.
        QTest::newRow("another of its model in the session: the serial's end")
            << QList<ClipSpec>{{14, kHero11, kFirmware, "C3461324698034", ""},
                               {14, kHero11, kFirmware, "C3461324691111", ""}}
            << "HERO11 Black …8034";
        // The same two cameras as in the row before, but days 14 and 15 are separate sessions, so
        // the model alone is enough.
        QTest::newRow("another of its model on another day")
            << QList<ClipSpec>{{14, kHero11, kFirmware, "C3461324698034", ""},
                               {15, kHero11, kFirmware, "C3461324691111", ""}}
            << "HERO11 Black";
        QTest::newRow("another model beside it")
            << QList<ClipSpec>{{14, kHero11, kFirmware, "C34", ""},
                               {14, "HERO5 Black", "HD5.02.02.60.00", "", ""}}
            << "HERO11 Black";
        // Two clips with one serial are one camera, so there is nothing to tell apart.
        QTest::newRow("the same camera twice")
            << QList<ClipSpec>{{14, kHero11, kFirmware, "C34", ""},
                               {14, kHero11, kFirmware, "C34", ""}}
            << "HERO11 Black";
        // Firmware alone still counts as a known camera, so the name is not empty as it is in the
        // first row.
        QTest::newRow("no model, only firmware")
            << QList<ClipSpec>{{14, "", "XX9.99", "", ""}} << "GoPro";
    }
    void namesTheCamera()
    {
        QFETCH(QList<ClipSpec>, clips);
        QFETCH(QString, expected);
        CameraLibrary library(clips);
        QVERIFY(library.isValid());
        QCOMPARE(clipCameraName(*library.clip(0)), expected);
    }

    // The name offered for the first clip (day 20 unless stated): the camera's most recent
    // other session not after it, when all its clips there carry one name.
    void remembersTheStudentOfTheCamera_data()
    {
        QTest::addColumn<QList<ClipSpec>>("clips");
        QTest::addColumn<QString>("expected");
        // The clip the name is offered for. It has no student yet and must be first in each list,
        // because the test asks about clip(0).
        const ClipSpec looked{20, kHero11, kFirmware, "C1", ""};
        // Spaces around a name do not count, so " Ana " agrees with "Ana".
        QTest::newRow("every clip one name")
            << QList<ClipSpec>{looked,
                               {14, kHero11, kFirmware, "C1", "Ana"},
                               {14, kHero11, kFirmware, "C1", " Ana "}}
            << "Ana";
        QTest::newRow("two names") << QList<ClipSpec>{looked,
                                                      {14, kHero11, kFirmware, "C1", "Ana"},
                                                      {14, kHero11, kFirmware, "C1", "Ben"}}
                                   << "";
        QTest::newRow("a clip without a name")
            << QList<ClipSpec>{looked,
                               {14, kHero11, kFirmware, "C1", "Ana"},
                               {14, kHero11, kFirmware, "C1", ""}}
            << "";
        // Day 16 is the nearest earlier session and its names differ, so the answer is empty. The
        // search does not go on to day 12, where Ana stands alone.
        QTest::newRow("the most recent session decides")
            << QList<ClipSpec>{looked,
                               {12, kHero11, kFirmware, "C1", "Ana"},
                               {16, kHero11, kFirmware, "C1", "Ben"},
                               {16, kHero11, kFirmware, "C1", "Chris"}}
            << "";
        // Unlike the row above, day 16 holds only camera C2, so it does not end the search and day
        // 12 decides.
        QTest::newRow("a session without that camera is passed over")
            << QList<ClipSpec>{looked,
                               {12, kHero11, kFirmware, "C1", "Ana"},
                               {16, kHero11, kFirmware, "C2", "Ben"}}
            << "Ana";
        QTest::newRow("another camera's clips on the day count for nothing")
            << QList<ClipSpec>{looked,
                               {14, kHero11, kFirmware, "C1", "Ana"},
                               {14, kHero11, kFirmware, "C2", "Ben"}}
            << "Ana";
        QTest::newRow("a later session is not remembered")
            << QList<ClipSpec>{looked, {25, kHero11, kFirmware, "C1", "Ana"}} << "";
        // Both clips are of day 20 and so in one session, which must not supply the name even
        // though another clip there has one.
        QTest::newRow("its own session is not a memory")
            << QList<ClipSpec>{looked, {20, kHero11, kFirmware, "C1", "Ana"}} << "";
        QTest::newRow("no serial: model and firmware must match")
            << QList<ClipSpec>{{20, kHero11, kFirmware, "", ""},
                               {14, kHero11, "H22.01.02.01.00", "", "Ana"}}
            << "";
        QTest::newRow("no serial, same firmware")
            << QList<ClipSpec>{{20, kHero11, kFirmware, "", ""},
                               {14, kHero11, kFirmware, "", "Ana"}}
            << "Ana";
        // Both clips have the empty key, yet two unknown cameras must not be taken for the same
        // one.
        QTest::newRow("a clip without a camera")
            << QList<ClipSpec>{{20, "", "", "", ""}, {14, "", "", "", "Ana"}} << "";
    }
    void remembersTheStudentOfTheCamera()
    {
        QFETCH(QList<ClipSpec>, clips);
        QFETCH(QString, expected);
        CameraLibrary library(clips);
        QVERIFY(library.isValid());
        QCOMPARE(rememberedStudentName(*library.clip(0)), expected);
    }
};

QTEST_GUILESS_MAIN(TestCameraNames)
#include "tst_camera_names.moc"
