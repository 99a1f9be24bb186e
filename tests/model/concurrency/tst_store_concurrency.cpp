/*
 * Runs two writer processes against one SQLite store, then reads the file through StoreProbe to
 * see that no row either of them saved was lost or attached to the wrong parent. start() launches
 * a process, go() releases both through their standard input, and finishedWell() waits for one to
 * exit. One test has both add and update rows in an existing library, the other has both create
 * the library. Both processes must be waiting before go(), or one could be done before the other
 * begins, and the probe opens only after both have ended.
 */
#include "StoreProbe.h"

#include "model/ModelContainer.h"
#include "model/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Two copies of the application writing one library at the same time.
class TestStoreConcurrency : public QObject {
    Q_OBJECT

    static std::unique_ptr<QProcess> start(const QStringList &args)
    {
        // Returns without waiting for the program to run, so callers check waitForStarted(). If a
        // check ends the test early, the QProcess destructor kills a writer that is still running.
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(TW_STORE_WRITER));
        process->setArguments(args);
        process->start();
        return process;
    }

    // Both at once: QProcess writes only from its event loop unless told to now.
    static void go(QProcess &a, QProcess &b)
    {
        a.write("go\n");
        b.write("go\n");
        a.waitForBytesWritten();
        b.waitForBytesWritten();
    }

    static bool finishedWell(QProcess &process)
    {
        if (!process.waitForFinished(120000)) {
            qWarning() << "writer did not finish";
            return false;
        }
        // The exit code means nothing after a crash, so the exit status is tested as well. Code 3
        // is a failed save, 4 an object not found under its identifier.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning() << "writer failed:" << process.exitCode() << process.readAllStandardError();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void twoWritersKeepEveryRow()
    {
        constexpr int kRounds = 25;
        constexpr int kClips = 3;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTemporaryDir dir;
            const QString store = dir.filePath(QStringLiteral("metadata.sqlite"));
            {
                // A library both processes load before either saves: the same next numbers.
                const auto created = tarnwick::ModelContainer::open(store);
                QVERIFY2(created.ok(), qPrintable(created.error()));
            }
            auto a = start(
                {store, QStringLiteral("write"), QStringLiteral("a"), QString::number(kRounds)});
            auto b = start(
                {store, QStringLiteral("write"), QStringLiteral("b"), QString::number(kRounds)});
            // In write mode a writer says "ready" only after opening the store, so past this loop
            // both have it open and neither has saved. A writer that exits early ends the inner
            // loop and fails with its own error output.
            for (QProcess *p : {a.get(), b.get()}) {
                QVERIFY(p->waitForStarted());
                QString said;
                while (!said.contains(QLatin1String("ready")) && p->state() == QProcess::Running) {
                    p->waitForReadyRead(1000);
                    said += QString::fromUtf8(p->readAllStandardOutput());
                }
                QVERIFY2(said.contains(QLatin1String("ready")),
                         p->readAllStandardError().constData());
            }
            go(*a, *b);
            QVERIFY(finishedWell(*a));
            QVERIFY(finishedWell(*b));

            StoreProbe probe(store);
            QCOMPARE(probe.value("PRAGMA integrity_check"), QStringLiteral("ok"));
            QCOMPARE(probe.value("PRAGMA foreign_key_check"), QString());
            // With 25 rounds of 3 clips per writer: 50 sessions, 150 clips, 150 segments and, at
            // two markers a clip, 300 markers.
            QCOMPARE(probe.count("Project"), qint64(2 * kRounds));
            QCOMPARE(probe.count("Clip"), qint64(2 * kRounds * kClips));
            QCOMPARE(probe.count("Segment"), qint64(2 * kRounds * kClips));
            QCOMPARE(probe.count("Marker"), qint64(2 * kRounds * kClips * 2));
            for (const char *name : {"a", "b"}) {
                for (int r = 0; r < kRounds; ++r) {
                    const QString session = QStringLiteral("%1-%2").arg(name).arg(r);
                    // Totals alone would not show a clip attached to the other writer's session,
                    // so the join compares names across the reference. The slash in the pattern
                    // keeps "a-1" from also matching the clips of "a-10".
                    const QByteArray clips =
                        QStringLiteral("SELECT count(*) FROM Clip JOIN Project ON "
                                       "Clip.project = Project.id WHERE libraryPath = '%1' "
                                       "AND title LIKE '%1/%'")
                            .arg(session)
                            .toUtf8();
                    QCOMPARE(probe.value(clips.constData()), QString::number(kClips));
                    // A marker's text starts with its clip's title, as "a-3/0/1" does for clip
                    // "a-3/0", so a marker that points to the wrong clip is not counted.
                    const QByteArray markers =
                        QStringLiteral("SELECT count(*) FROM Marker JOIN Clip ON Marker.clip = "
                                       "Clip.id WHERE noteText LIKE title || '/%' AND title "
                                       "LIKE '%1/%'")
                            .arg(session)
                            .toUtf8();
                    QCOMPARE(probe.value(markers.constData()), QString::number(2 * kClips));
                }
                // Every round renamed the clips of the round before it.
                const QByteArray renamed =
                    QStringLiteral("SELECT count(*) FROM Clip WHERE studentName = title AND "
                                   "title LIKE '%1-%'")
                        .arg(QLatin1String(name))
                        .toUtf8();
                // The last round's clips are never renamed, which leaves 24 * 3 = 72 for each
                // writer.
                QCOMPARE(probe.value(renamed.constData()), QString::number((kRounds - 1) * kClips));
            }
        }
    }

    void twoProcessesCreateOneLibrary_data()
    {
        QTest::addColumn<bool>("emptyFile");
        QTest::newRow("no file") << false;
        QTest::newRow("zero-byte file") << true;
    }
    void twoProcessesCreateOneLibrary()
    {
        QFETCH(bool, emptyFile);
        for (int round = 0; round < 10; ++round) {
            QTemporaryDir dir;
            const QString store = dir.filePath(QStringLiteral("lib/metadata.sqlite"));
            if (emptyFile) {
                // QFile does not create directories. Without the empty file the "lib" directory is
                // missing too, and opening the store has to make it.
                QDir().mkpath(dir.filePath(QStringLiteral("lib")));
                QFile f(store);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            auto a = start({store, QStringLiteral("open"), QStringLiteral("a")});
            auto b = start({store, QStringLiteral("open"), QStringLiteral("b")});
            // Here the writers wait for "go" before they open the store, so being started is
            // enough and there is no "ready" to read.
            QVERIFY(a->waitForStarted());
            QVERIFY(b->waitForStarted());
            go(*a, *b);
            QVERIFY(finishedWell(*a));
            QVERIFY(finishedWell(*b));

            StoreProbe probe(store);
            QCOMPARE(probe.value("PRAGMA integrity_check"), QStringLiteral("ok"));
            QCOMPARE(probe.value("PRAGMA journal_mode"), QStringLiteral("wal"));
            QCOMPARE(probe.column("SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "ORDER BY name"),
                     QStringList({"Clip", "Marker", "Metadata", "Project", "Segment"}));
            // A list of exactly one value: the version row must not be there twice after two
            // processes set up the same store.
            QCOMPARE(probe.column("SELECT value FROM Metadata WHERE key = 'schemaVersion'"),
                     QStringList({QString::fromLatin1(tarnwick::schema::kVersion)}));
            QCOMPARE(probe.column("SELECT libraryPath FROM Project ORDER BY libraryPath"),
                     QStringList({"a", "b"}));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreConcurrency)
#include "tst_store_concurrency.moc"
