#include "MediaFixtures.h"
#include "PrivateDisplay.h"
#include "ResultChecks.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QString kTitle = QStringLiteral("Giant stride entry, then a slow descent");

// What the typist has said so far: the clip's title after the last key press and after the
// last save it saw.
struct TypistReport {
    int keys = 0;
    QString typed;
    std::optional<QString> saved;
    bool done = false;

    void read(QProcess &process)
    {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).chopped(1);
            const QString word = line.section(QLatin1Char(' '), 0, 0);
            const QString title = line.section(QLatin1Char(' '), 1);
            if (word == QLatin1String("typed")) {
                ++keys;
                typed = title;
            } else if (word == QLatin1String("saved")) {
                saved = title;
            } else if (word == QLatin1String("done")) {
                done = true;
            }
        }
    }
};

} // namespace

// Typing a title into the review screen of an application that is then killed: what automatic
// saving stored before the kill is in the file, and a title typed a second before the kill is
// there whole.
class TestReviewCrash : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_footage;
    QString m_store;
    qint64 m_clipId = 0;

    // A fresh library with one untitled clip over the footage.
    bool makeLibrary()
    {
        m_store = m_dir.filePath(QStringLiteral("library-%1/metadata.sqlite")
                                     .arg(QRandomGenerator::global()->generate()));
        auto opened = ModelContainer::open(m_store);
        auto container = std::move(opened).valueOr(nullptr);
        if (!container)
            return false;
        ModelContext *context = container->mainContext();
        auto *project = new Project(QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC),
                                    QStringLiteral("2025-03-14"));
        context->insert(project);
        auto *clip = new Clip(QString(), QString(), 0);
        clip->setProject(project);
        clip->setTrimOut(MediaTime::fromSeconds(2));
        context->insert(clip);
        const QDateTime start(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        auto *segment =
            new Segment(m_footage, start, start.addSecs(2), 1, QStringLiteral("avc1"), 48000, 2);
        segment->setIsCopied(false);
        segment->setClip(clip);
        context->insert(segment);
        if (!context->save().ok())
            return false;
        m_clipId = clip->persistentId();
        return true;
    }
    QString storedTitle() const
    {
        auto opened = ModelContainer::open(m_store);
        const auto container = std::move(opened).valueOr(nullptr);
        if (!container)
            return QStringLiteral("cannot open: ") + opened.error();
        auto *clip =
            qobject_cast<Clip *>(container->mainContext()->object(Entity::Kind::Clip, m_clipId));
        return clip ? clip->title() : QStringLiteral("no clip");
    }
    void startTypist(QProcess &typist)
    {
        typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        typist.start(QStringLiteral(TW_REVIEW_TYPIST),
                     {m_store, QString::number(m_clipId), kTitle});
    }

public:
    static void initMain() { PrivateDisplay::start(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        VideoFixture footage;
        footage.seconds = 2;
        m_footage = m_dir.filePath(QStringLiteral("GX010001.MP4"));
        QVERIFY_OK(makeVideo(m_footage, footage));
    }

    // Killed a second after the last keystroke: the whole title is in the file.
    void killedASecondAfterTyping()
    {
        QVERIFY(makeLibrary());
        QProcess typist;
        startTypist(typist);
        TypistReport report;
        QTRY_VERIFY_WITH_TIMEOUT((report.read(typist), report.done), 30000);
        QCOMPARE(report.typed, kTitle);
        // The second after typing is the point: automatic saving has had its window.
        QTest::qWait(1000);
        // On a loaded machine the save may come late; it must still come before the kill.
        QTRY_COMPARE_WITH_TIMEOUT((report.read(typist), report.saved.value_or(QString())), kTitle,
                                  10000);
        ::kill(typist.processId(), SIGKILL);
        QVERIFY(typist.waitForFinished(10000));
        QCOMPARE(typist.exitStatus(), QProcess::CrashExit);
        QCOMPARE(storedTitle(), kTitle);
    }

    // Killed at random moments while typing: the file holds a title typed so far, at least as
    // much of it as the last save reported.
    void killedWhileTyping()
    {
        QRandomGenerator random(20251214);
        for (int run = 0; run < 4; ++run) {
            QVERIFY(makeLibrary());
            QProcess typist;
            startTypist(typist);
            TypistReport report;
            const int killAfter = 5 + int(random.bounded(int(kTitle.size()) - 10));
            QTRY_VERIFY_WITH_TIMEOUT((report.read(typist), report.keys >= killAfter), 30000);
            ::kill(typist.processId(), SIGKILL);
            QVERIFY(typist.waitForFinished(10000));
            report.read(typist);

            // Each key press adds to the title: what is stored is one of the titles it had, no
            // older than the last one a save was seen to store.
            const QString stored = storedTitle();
            const QString saved = report.saved.value_or(QString());
            QVERIFY2(report.typed.startsWith(stored) || kTitle.startsWith(stored),
                     qPrintable(stored));
            QVERIFY2(stored.startsWith(saved),
                     qPrintable(QStringLiteral("stored \"%1\", saved \"%2\"").arg(stored, saved)));
        }
    }
};

QTEST_GUILESS_MAIN(TestReviewCrash)
#include "tst_reviewcrash.moc"
