// Films made end to end from a real library: generated footage whose pictures tell their frame
// index and whose sound starts with a tone at a known time, clips trimmed, one with a note, one
// of two chapters with a drawing kept on a marker, one colour-corrected. Each film is read back
// with ffprobe and ffmpeg.

#include "MediaFixtures.h"
#include "OneSessionLibrary.h"
#include "ResultChecks.h"
#include "appsetup/QmlEngineSetup.h"
#include "colour/ColourFormula.h"
#include "export/ExportJob.h"
#include "export/ExportTargets.h"
#include "export/Exporter.h"
#include "export/overlay/QuickOverlayRenderer.h"
#include "model/Drawing.h"
#include "model/Marker.h"
#include "model/PresentableClips.h"
#include "playback/NoteEntries.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::exporting;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 30;
constexpr double kToneStart = 1.5; // in every footage file

// Frame n is flat luma 40 + 3 (n mod 64): inside the legal range, so RGB round trips keep it,
// and apart from a card's black.
int levelOf(int index)
{
    return 40 + 3 * (index % 64);
}

Result<> makeFootage(const QString &path, double seconds)
{
    const QString video = QStringLiteral("nullsrc=s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                         "geq=lum='40+3*mod(N\\,64)':cb=128:cr=128")
                              .arg(kWidth)
                              .arg(kHeight)
                              .arg(kFps)
                              .arg(seconds);
    const QString audio = QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1,"
                                         "volume='if(lt(t\\,%2)\\,0\\,1)':eval=frame")
                              .arg(seconds)
                              .arg(kToneStart);
    QString output;
    const int rc = runProgram(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error",   "-y",        "-f",    "lavfi", "-i",
         video,          "-f",        "lavfi",   "-i",        audio,   "-ac",   "2",
         "-c:v",         "libx264",   "-preset", "ultrafast", "-g",    "1",     "-pix_fmt",
         "yuv420p",      "-c:a",      "aac",     "-ar",       "48000", path},
        &output);
    if (rc != 0)
        return Failure::because(QStringLiteral("ffmpeg failed (%1)").arg(rc), output);
    return {};
}

// A grey pixel of luma `level` after `correction`, as the film's limited-range BT.709 Y, Cb, Cr
// (grey reads the same in any matrix).
std::array<int, 3> correctedGrey(int level, const colour::Correction &correction)
{
    const float v = std::clamp((level - 16) / 219.0f, 0.0f, 1.0f);
    const auto [r, g, b] = colour::correctPixel({v, v, v}, correction);
    return {int(std::lround(16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b))),
            int(std::lround(128 + 224 * (-0.114572 * r - 0.385428 * g + 0.5 * b))),
            int(std::lround(128 + 224 * (0.5 * r - 0.454153 * g - 0.045847 * b)))};
}

struct Film {
    QList<QByteArray> frames; // luma planes
    QList<QByteArray> chroma; // Cb then Cr planes, each a quarter of the luma's size
    QList<qint16> sound;      // mono, 48 kHz
    QJsonObject probe;

    int luma(int frame, int x, int y) const { return quint8(frames[frame][y * kWidth + x]); }
    int cb(int frame, int x, int y) const
    {
        return quint8(chroma[frame][(y / 2) * (kWidth / 2) + x / 2]);
    }
    int cr(int frame, int x, int y) const
    {
        return quint8(chroma[frame][kWidth * kHeight / 4 + (y / 2) * (kWidth / 2) + x / 2]);
    }
    // Pixels of a region clearly red (a red stroke's) over grey footage.
    int reddish(int frame, QRect region) const
    {
        int count = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                count += cr(frame, x, y) > 128 + 40;
        return count;
    }
    // Pixels of a region that differ from `level` by more than 12.
    int differing(int frame, QRect region, int level) const
    {
        int count = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                count += std::abs(luma(frame, x, y) - level) > 12;
        return count;
    }
    // The footage frame index a film frame shows (read in its top-left corner), -1 for none.
    int index(int frame) const
    {
        const int level = luma(frame, 8, 8);
        const int index = int(std::lround((level - 40) / 3.0));
        return index >= 0 && index < 64 && std::abs(level - levelOf(index)) <= 1 ? index : -1;
    }
    // Seconds of the first loud sample at or after `from`; -1 when there is none.
    double onsetAfter(double from) const
    {
        for (qsizetype k = qsizetype(from * 48000); k < sound.size(); ++k)
            if (std::abs(sound[k]) > 1500) // the tone peaks near 2900
                return k / 48000.0;
        return -1;
    }
    bool silentBetween(double from, double to) const
    {
        for (qsizetype k = qsizetype(from * 48000); k < qsizetype(to * 48000) && k < sound.size();
             ++k)
            if (std::abs(sound[k]) > 300)
                return false;
        return true;
    }
    QJsonObject stream(const QString &type) const
    {
        for (const QJsonValue &s : probe.value("streams").toArray())
            if (s.toObject().value("codec_type").toString() == type)
                return s.toObject();
        return {};
    }
};

Result<Film> readFilm(const QString &path)
{
    Film film;
    QTemporaryDir scratch;
    const QString yuv = scratch.filePath("film.yuv");
    const QString pcm = scratch.filePath("film.pcm");
    QString output;
    if (runProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo",
                    "-pix_fmt", "yuv420p", yuv, "-f", "s16le", "-ac", "1", "-ar", "48000", pcm},
                   &output) != 0)
        return Failure::because(QStringLiteral("ffmpeg cannot decode %1").arg(path), output);
    QFile video(yuv);
    if (!video.open(QIODevice::ReadOnly))
        return Failure::because(QStringLiteral("cannot read %1").arg(yuv), video.errorString());
    const qsizetype frameBytes = kWidth * kHeight * 3 / 2;
    while (!video.atEnd()) {
        const QByteArray frame = video.read(frameBytes);
        film.frames.append(frame.left(kWidth * kHeight));
        film.chroma.append(frame.mid(kWidth * kHeight));
    }
    QFile sound(pcm);
    if (!sound.open(QIODevice::ReadOnly))
        return Failure::because(QStringLiteral("cannot read %1").arg(pcm), sound.errorString());
    const QByteArray samples = sound.readAll();
    for (qsizetype k = 0; k + 1 < samples.size(); k += 2)
        film.sound.append(qFromLittleEndian<qint16>(samples.constData() + k));
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries",
                            "format=duration:stream=codec_type,codec_name,profile,pix_fmt,"
                            "avg_frame_rate,width,height",
                            "-of", "json", path});
    probe.waitForFinished(60000);
    film.probe = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    if (film.frames.isEmpty())
        return Failure{QStringLiteral("%1 has no pictures").arg(path)};
    return film;
}

// The order of the file's top-level boxes.
QStringList topLevelBoxes(const QString &path)
{
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 at = 0;
    while (at + 8 <= file.size()) {
        file.seek(at);
        const QByteArray header = file.read(16);
        quint64 size = qFromBigEndian<quint32>(header.constData());
        if (size == 1)
            size = qFromBigEndian<quint64>(header.constData() + 8);
        boxes << QString::fromLatin1(header.mid(4, 4));
        if (size < 8)
            break;
        at += qint64(size);
    }
    return boxes;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OneSessionLibrary> m_library;
    QTemporaryDir m_footage;
    QList<Clip *> m_presentable;
    QuickOverlayRenderer m_renderer;
    ExportSettings m_settings;
    const QDate m_date{2025, 3, 14};
    colour::Correction m_benCorrection;
    // Frames Ann's Ascent holds its frame 39 for: the note's time and its fade out.
    int holdFrames() const
    {
        const double shown = std::chrono::duration<double>(playback::kNoteShownFor).count();
        return int(std::lround((shown + m_renderer.fadeSeconds()) * kFps));
    }

    QString footage(const QString &name) const { return m_footage.filePath(name); }

    ExportTarget target(const QString &student) const
    {
        return studentTarget(m_presentable, student, m_date);
    }

    // Runs whole exports through the Exporter, as the window does.
    struct Run {
        QStringList paths;
        QStringList failures;
    };
    Run exportAll(const QList<ExportTarget> &targets, const QString &folder,
                  const ExportSettings &settings)
    {
        Exporter exporter(m_library->rootUrl(), &m_renderer);
        Run run;
        connect(&exporter, &Exporter::fileFinished, this,
                [&](int, const QString &path) { run.paths << path; });
        connect(&exporter, &Exporter::fileFailed, this,
                [&](int, const QString &reason, bool) { run.failures << reason; });
        QSignalSpy finished(&exporter, &Exporter::finished);
        exporter.start(targets, folder, settings);
        // A film that fails before anything is awaited (its footage missing) is over before
        // start() returns.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 240000); }();
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_library = std::make_unique<OneSessionLibrary>();
        QVERIFY2(m_library->isValid(), qPrintable(m_library->error()));
        for (const auto &[name, seconds] : QList<QPair<QString, double>>{
                 {"a.mp4", 4}, {"b.mp4", 4}, {"c1.mp4", 2}, {"c2.mp4", 2}}) {
            QVERIFY_OK(makeFootage(footage(name), seconds));
        }
        m_library->addClip("Descent", "Ann", {footage("a.mp4")}, 1.0, 3.0, 4, {{1.5, "Fin kick"}});
        Clip *buoyancy = m_library->addClip("Buoyancy", "Ben", {footage("b.mp4")}, 0.5, 2.5, 4);
        // Red stretched alone: grey footage turns red, which also tells red from blue.
        colour::Parameters cast;
        cast.low = {0.1f, 0, 0};
        cast.high = {0.7f, 1, 1};
        buoyancy->setAnalysedColour(cast);
        buoyancy->setMode(colour::Mode::On);
        buoyancy->setColourStrength(100);
        m_benCorrection = buoyancy->colourCorrection();
        QVERIFY(m_benCorrection.isActive());
        Clip *ascent = m_library->addClip("Ascent", "Ann", {footage("c1.mp4"), footage("c2.mp4")},
                                          1.0, 3.0, 2, {{1.3, "Look up"}});
        // A red line across the upper part of the picture, clear of the note.
        const Drawing line{{{DrawingTool::Line, DrawingColour::Red, {{0.1, 0.2}, {0.9, 0.2}}}}};
        QCOMPARE(ascent->markers().size(), 1);
        ascent->markers().first()->setDrawing(drawingToText(line));
        const Result<> saved = m_library->save();
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        m_presentable = presentableClips(m_library->project()->clips());
        QCOMPARE(m_presentable.size(), 3);
        m_settings.cardSeconds = 1.0;
    }

    void studentsAreListedWithTheirClips()
    {
        const QList<StudentClips> students = studentsOf(m_presentable);
        QCOMPARE(students, (QList<StudentClips>{{"Ann", 2}, {"Ben", 1}}));
        QCOMPARE(target("Ann").clips.size(), 2);
        QCOMPARE(wholeSessionTarget(m_presentable, m_date).clips.size(), 3);
    }

    // Ann's film: card, Descent 1–3 s with its note at 1.5 s, card, Ascent 1–3 s across its
    // two chapters, held at its marker's frame for the note with the drawing. Ben's: his
    // colour-corrected clip.
    void studentFilmHasCardsTrimsNoteAndSound()
    {
        QTemporaryDir out;
        const QByteArray store = m_library->storeDigest();
        const Run run = exportAll({target("Ann"), target("Ben")}, out.path(), m_settings);
        QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join("; ")));
        QCOMPARE(filesIn(out.path()), (QStringList{"2025-03-14 Ann.mp4", "2025-03-14 Ben.mp4"}));
        QCOMPARE(m_library->storeDigest(), store);

        const QString ann = out.filePath("2025-03-14 Ann.mp4");
        const int kHold = holdFrames();
        const double hold = double(kHold) / kFps;
        QVERIFY(kHold >= 4 * kFps);
        const Result<Film> filmRead = readFilm(ann);
        QVERIFY_OK(filmRead);
        const Film &film = *filmRead;
        // Within a frame: the container's length includes the last sound frame's padding.
        const double duration =
            film.probe.value("format").toObject().value("duration").toString().toDouble();
        QVERIFY2(std::abs(duration - (6.0 + hold)) < 1.0 / kFps,
                 qPrintable(QString::number(duration)));
        QCOMPARE(film.frames.size(), 180 + kHold);
        QCOMPARE(film.stream("video").value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(film.stream("video").value("profile").toString(), QStringLiteral("High"));
        QCOMPARE(film.stream("video").value("pix_fmt").toString(), QStringLiteral("yuv420p"));
        QCOMPARE(film.stream("video").value("avg_frame_rate").toString(), QStringLiteral("30/1"));
        QCOMPARE(film.stream("audio").value("codec_name").toString(), QStringLiteral("aac"));
        const QStringList boxes = topLevelBoxes(ann);
        QVERIFY2(boxes.indexOf("moov") >= 0 && boxes.indexOf("moov") < boxes.indexOf("mdat"),
                 qPrintable(boxes.join(' ')));

        // Pictures: which footage frame each film frame shows.
        QList<int> expected;
        for (int k = 0; k < 30; ++k)
            expected << -1; // card
        for (int k = 30; k < 90; ++k)
            expected << k % 64; // Descent from frame 30
        for (int k = 0; k < 30; ++k)
            expected << -1;
        for (int k = 30; k < 39; ++k)
            expected << k; // Ascent, first chapter from 1 s
        for (int k = 0; k < kHold; ++k)
            expected << 39; // held at the marker's frame (1.3 s)
        for (int k = 39; k < 60; ++k)
            expected << k;
        for (int k = 0; k < 30; ++k)
            expected << k; // second chapter from its start
        const int frames = 180 + kHold;
        for (int f = 0; f < frames; ++f)
            QVERIFY2(film.index(f) == expected[f],
                     qPrintable(QStringLiteral("film frame %1 shows %2, not %3")
                                    .arg(f)
                                    .arg(film.index(f))
                                    .arg(expected[f])));

        // The cards: black with the title text in their middle.
        const QRect middle(20, 50, kWidth - 40, 80);
        for (int f : {0, 29, 90, 119}) {
            QVERIFY2(film.differing(f, middle, 16) > 40, qPrintable(QString::number(f)));
            QCOMPARE(film.differing(f, QRect(0, 0, kWidth, 10), 16), 0);
        }

        // The note from 0.5 s into Descent (film frame 45), faded in after 0.3 s, to its end.
        const QRect noteArea(60, 140, 200, 36);
        for (int f = 30; f < 90; ++f) {
            const int level = levelOf(expected[f]);
            const int changed = film.differing(f, noteArea, level);
            if (f <= 45)
                QVERIFY2(changed == 0, qPrintable(QStringLiteral("note at frame %1").arg(f)));
            else if (f >= 55 && level >= 60)
                QVERIFY2(changed > 100, qPrintable(QStringLiteral("no note at frame %1").arg(f)));
        }
        // Ascent's note and drawing over the held frame (from film frame 129, faded in after
        // 0.3 s and out by the hold's end), nothing of them while the footage plays.
        const QRect lineArea(40, 28, 240, 16);
        const int holdStart = 129;
        for (int f = 0; f < frames; ++f) {
            const bool played = f < holdStart || f >= holdStart + kHold;
            const int changed =
                expected[f] < 0 ? 0 : film.differing(f, noteArea, levelOf(expected[f]));
            const int red = film.reddish(f, lineArea);
            if (played && f >= 120)
                QVERIFY2(changed == 0, qPrintable(QStringLiteral("note at frame %1").arg(f)));
            if (played)
                QVERIFY2(red == 0, qPrintable(QStringLiteral("drawing at frame %1").arg(f)));
            else if (f >= holdStart + 10 && f < holdStart + kHold - 10)
                QVERIFY2(changed > 100 && red > 200,
                         qPrintable(QStringLiteral("no note or drawing at frame %1: %2, %3")
                                        .arg(f)
                                        .arg(changed)
                                        .arg(red)));
        }

        // Sound: each clip's tone where its footage has it, silence on the cards.
        QVERIFY(film.sound.size() >= (6 + hold) * 48000 - 1024);
        QVERIFY(film.silentBetween(0.0, 1.45));
        QVERIFY2(std::abs(film.onsetAfter(0.0) - 1.5) < 0.02,
                 qPrintable(QString::number(film.onsetAfter(0.0))));
        // Ascent's tone at 0.5 s into it comes after the hold at 0.3 s: the sound pauses with
        // the picture.
        QVERIFY(film.silentBetween(3.05, 4.45 + hold));
        QVERIFY2(std::abs(film.onsetAfter(3.05) - (4.5 + hold)) < 0.02,
                 qPrintable(QString::number(film.onsetAfter(3.05))));
        QVERIFY(film.silentBetween(5.05 + hold, 5.95 + hold));

        // Ann's clips are not corrected: grey stays grey.
        for (int f : {30, 89, 120, frames - 1})
            QVERIFY2(std::abs(film.cb(f, 8, 8) - 128) <= 2 && std::abs(film.cr(f, 8, 8) - 128) <= 2,
                     qPrintable(QString::number(f)));

        // Ben's: his one clip, 0.5–2.5 s, its tone at 1 s into it, each picture its source
        // pixel corrected.
        const Result<Film> benRead = readFilm(out.filePath("2025-03-14 Ben.mp4"));
        QVERIFY_OK(benRead);
        const Film &ben = *benRead;
        QCOMPARE(ben.frames.size(), 90);
        for (int f = 30; f < 90; ++f) {
            const std::array<int, 3> want =
                correctedGrey(levelOf((f - 30 + 15) % 64), m_benCorrection);
            const std::array<int, 3> got{ben.luma(f, 8, 8), ben.cb(f, 8, 8), ben.cr(f, 8, 8)};
            for (int c = 0; c < 3; ++c)
                QVERIFY2(std::abs(got[c] - want[c]) <= 2,
                         qPrintable(QStringLiteral("frame %1 channel %2: %3, not %4")
                                        .arg(f)
                                        .arg(c)
                                        .arg(got[c])
                                        .arg(want[c])));
        }
        // The card before it is not corrected: still black.
        QCOMPARE(ben.differing(0, QRect(0, 0, kWidth, 10), 16), 0);
        QVERIFY2(std::abs(ben.onsetAfter(0.0) - 2.0) < 0.02,
                 qPrintable(QString::number(ben.onsetAfter(0.0))));
    }

    // A drawing lies on the footage where the film letterboxes or pillarboxes it, not on the
    // whole film: a red line from 10 % to 90 % across, at a fifth of the picture's height.
    void drawingLiesOnTheFittedPicture_data()
    {
        QTest::addColumn<QRect>("picture");
        QTest::newRow("whole film") << QRect(0, 0, 320, 180);
        QTest::newRow("pillarboxed") << QRect(80, 0, 160, 180);
        QTest::newRow("letterboxed") << QRect(0, 45, 320, 90);
    }
    void drawingLiesOnTheFittedPicture()
    {
        QFETCH(QRect, picture);
        const Drawing line{{{DrawingTool::Line, DrawingColour::Red, {{0.1, 0.2}, {0.9, 0.2}}}}};
        const QImage image = m_renderer.renderNote({QString(), line, picture}, QSize(320, 180));
        QVERIFY2(!image.isNull(), qPrintable(m_renderer.error()));
        QRect red;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) > 200 && qRed(px) > 180 && qGreen(px) < 100)
                    red |= QRect(x, y, 1, 1);
            }
        const QPointF from(picture.x() + 0.1 * picture.width(),
                           picture.y() + 0.2 * picture.height());
        const QPointF to(picture.x() + 0.9 * picture.width(), from.y());
        QVERIFY2(std::abs(red.left() - from.x()) <= 3 && std::abs(red.right() - to.x()) <= 3,
                 qPrintable(QStringLiteral("%1 … %2").arg(red.left()).arg(red.right())));
        QVERIFY2(std::abs(red.center().y() - from.y()) <= 2 && red.height() <= 12,
                 qPrintable(QStringLiteral("%1, %2 high").arg(red.center().y()).arg(red.height())));
    }

    // A second export beside the first takes the next free name and leaves the first as it was.
    void exportingAgainNeverOverwrites()
    {
        QTemporaryDir out;
        QFile existing(out.filePath("2025-03-14 Ben.mp4"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the instructor's own file");
        existing.close();
        const Run run = exportAll({target("Ben")}, out.path(), m_settings);
        QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join("; ")));
        QCOMPARE(run.paths, QStringList{out.filePath("2025-03-14 Ben (2).mp4")});
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("the instructor's own file"));
    }

    void wholeSessionHasEveryClip()
    {
        QTemporaryDir out;
        ExportSettings settings = m_settings;
        settings.maxHeight = 720;
        const Run run =
            exportAll({wholeSessionTarget(m_presentable, m_date)}, out.path(), settings);
        QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join("; ")));
        QCOMPARE(filesIn(out.path()), QStringList{"2025-03-14 Whole Session.mp4"});
        const Result<Film> filmRead = readFilm(out.filePath("2025-03-14 Whole Session.mp4"));
        QVERIFY_OK(filmRead);
        const Film &film = *filmRead;
        QCOMPARE(film.frames.size(), 270 + holdFrames());
    }

    // Asked for VAAPI where there is none, the film is made with libx264 all the same.
    void hardwareEncoderFallsBack()
    {
        QTemporaryDir out;
        ExportSettings settings = m_settings;
        settings.useHardwareEncoder = true;
        settings.vaapiDevice = out.filePath("no-render-node");
        const Run run = exportAll({target("Ben")}, out.path(), settings);
        QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join("; ")));
        const Result<Film> filmRead = readFilm(run.paths.value(0));
        QVERIFY_OK(filmRead);
        const Film &film = *filmRead;
        QCOMPARE(film.stream("video").value("profile").toString(), QStringLiteral("High"));
        QCOMPARE(film.frames.size(), 90);
    }

    // Cancelled half way: no file, partial or finished, and the reason.
    void cancelLeavesNothing()
    {
        QTemporaryDir out;
        const QByteArray store = m_library->storeDigest();
        Exporter exporter(m_library->rootUrl(), &m_renderer);
        auto prepare = exporter.prepare(target("Ann"), out.path(), m_settings);
        const Result<PreparedFilm> film = QCoro::waitFor(prepare);
        QVERIFY2(film.ok(), qPrintable(film.error()));
        std::atomic_bool cancel{false};
        bool sawPartial = false;
        const FilmOutcome outcome =
            makeFilm(film->request, film->shape, cancel, [&](qint64 done, qint64 total) {
                if (done >= total / 2 && !cancel) {
                    sawPartial = filesIn(out.path()).size() == 1;
                    cancel = true;
                }
            });
        QVERIFY(sawPartial);
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains("cancelled"), qPrintable(outcome.error));
        QCOMPARE(filesIn(out.path()), QStringList{});
        QCOMPARE(m_library->storeDigest(), store);
    }

    void missingFootageIsNamed()
    {
        QTemporaryDir out;
        QTemporaryDir moved;
        const QByteArray store = m_library->storeDigest();
        QVERIFY(QFile::rename(footage("c2.mp4"), moved.filePath("c2.mp4")));
        const Run run = exportAll({target("Ann")}, out.path(), m_settings);
        QVERIFY(QFile::rename(moved.filePath("c2.mp4"), footage("c2.mp4")));
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures.first().contains("c2.mp4") || run.failures.first().contains("Ascent"),
                 qPrintable(run.failures.first()));
        QCOMPARE(filesIn(out.path()), QStringList{});
        QCOMPARE(m_library->storeDigest(), store);
    }

    // A full disk: a small tmpfs, where the machine lets this process mount one.
    void fullDiskLeavesNothing()
    {
        QTemporaryDir mountPoint;
        QString output;
        if (runProgram("mount", {"-t", "tmpfs", "-o", "size=8k", "tmpfs", mountPoint.path()},
                       &output) != 0)
            QSKIP(qPrintable("cannot mount a tmpfs here: " + output.trimmed()));
        const auto unmount = qScopeGuard([&] { runProgram("umount", {mountPoint.path()}); });
        const QByteArray store = m_library->storeDigest();
        const Run run = exportAll({target("Ann")}, mountPoint.path(), m_settings);
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures.first().contains("disk is full"), qPrintable(run.failures.first()));
        QCOMPARE(filesIn(mountPoint.path()), QStringList{});
        QCOMPARE(m_library->storeDigest(), store);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    tarnwick::appsetup::prepareApplication(app);
    ExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_export.moc"
