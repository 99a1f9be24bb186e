/*
 * Checks that edits reach the store without an explicit save, both in this process and in an
 * editor process that quits or is ended by a signal. Each test takes a new store from
 * freshStore(), and the tests with a separate process launch it with startEditor() and read the
 * file back after it has exited. The SIGKILL tests allow for kSaveWindowMs: only edits older than
 * that at the kill must be in the file. The editor stamps its edits with the same monotonic clock
 * that the test reads, so the times of the two processes can be compared.
 */
#include "MonotonicClock.h"
#include "ResultChecks.h"
#include "StoreProbe.h"

#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>

using namespace tarnwick;

namespace {

// How long an edit may be pending: the autosave interval plus room for a loaded machine.
constexpr qint64 kSaveWindowMs = ModelContext::kDefaultAutosaveDelayMs + 500;

// Reads the title through a newly opened container, so it comes from the file and not from objects
// in memory. A store without a session or clip gives an empty string, which the burst test turns
// into 0.
QString storedTitle(const QString &store)
{
    auto opened = ModelContainer::open(store);
    auto c = std::move(opened).valueOr(nullptr);
    if (!c)
        return QStringLiteral("<%1>").arg(opened.error());
    const auto projects = c->mainContext()->projects();
    if (projects.isEmpty() || projects.first()->clips().isEmpty())
        return QString();
    return projects.first()->clips().first()->title();
}

} // namespace

class TestAutosave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // All tests share m_dir, so the running number keeps their stores apart: lib1, lib2 and so on.
    // The directory is only named here, not created.
    int m_run = 0;
    QString freshStore()
    {
        return m_dir.filePath(QStringLiteral("lib%1/metadata.sqlite").arg(++m_run));
    }

    // QVERIFY returns from the function it stands in, which is why this helper has to be void.
    void startEditor(QProcess &p, const QStringList &args)
    {
        p.start(QStringLiteral(TW_STORE_EDITOR), args);
        QVERIFY(p.waitForStarted());
    }

private Q_SLOTS:
    void writesAChangeWithoutBeingAsked()
    {
        const QString store = freshStore();
        std::unique_ptr<ModelContainer> c;
        QVERIFY_TAKE(c, ModelContainer::open(store));
        auto *ctx = c->mainContext();
        auto *p = new Project(QDateTime::currentDateTimeUtc(), QStringLiteral("2025-03-14"));
        ctx->insert(p);
        auto *clip = new Clip(QString(), QString(), 0);
        clip->setProject(p);
        ctx->insert(clip);
        // The QTRY macro keeps the event loop running while it waits, which lets timers in this
        // process fire, and it opens a new probe for each try.
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe(store).count("Clip"), qint64(1), 1500);
        // The clip is in the file by now, so this tests an update of a saved row where the first
        // wait tested an insert.
        clip->setStudentName(QStringLiteral("Ana"));
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe(store).value("SELECT studentName FROM Clip"),
                                  QStringLiteral("Ana"), 1500);
        QVERIFY(!ctx->hasChanges());
    }

    void keepsAChangeAcrossEveryWayOfEnding_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("quit at once") << "quit";
        QTest::newRow("SIGTERM at once") << "term";
        QTest::newRow("SIGINT at once") << "int";
        QTest::newRow("SIGKILL after the save window") << "kill";
    }
    void keepsAChangeAcrossEveryWayOfEnding()
    {
        QFETCH(QString, ending);
        const QString store = freshStore();
        QProcess editor;
        startEditor(editor, {store, QStringLiteral("set-title"), QStringLiteral("Ana's descent"),
                             ending == QLatin1String("quit") ? QStringLiteral("quit")
                                                             : QStringLiteral("wait")});
        if (ending != QLatin1String("quit")) {
            // Also stops waiting when the editor has exited, so a failed start shows at once as a
            // wrong line and not as a timeout.
            QTRY_VERIFY(editor.canReadLine() || editor.state() == QProcess::NotRunning);
            QCOMPARE(editor.readLine().trimmed(), QByteArray("ready"));
            const int signal = ending == QLatin1String("term")  ? SIGTERM
                               : ending == QLatin1String("int") ? SIGINT
                                                                : SIGKILL;
            // SIGKILL cannot be caught, so the edit must already be in the file when it arrives.
            // The other two signals are sent at once and leave the editor to save on its way out.
            if (signal == SIGKILL)
                QTest::qWait(int(kSaveWindowMs));
            ::kill(editor.processId(), signal);
        }
        QVERIFY(editor.waitForFinished(10000));
        if (ending != QLatin1String("kill")) {
            // A process that dies of an unhandled signal reports CrashExit, so SIGTERM and SIGINT
            // must lead to an orderly exit with code 0.
            QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
            QCOMPARE(editor.exitCode(), 0);
        }
        QCOMPARE(storedTitle(store), QStringLiteral("Ana's descent"));
    }

    // Bursts of edits killed at random moments: the file stays sound and holds every edit
    // made more than one save window before the kill, as one consistent snapshot.
    void survivesSigkillAtRandomMoments()
    {
        QRandomGenerator random(20261220);
        const int runs = 50;
        int checked = 0;
        for (int run = 0; run < runs; ++run) {
            const QString store = freshStore();
            QProcess editor;
            startEditor(editor, {store, QStringLiteral("burst"), QString::number(run + 1)});
            // Waits for the first edit line, so the random delay of 600 to 1999 ms does not
            // include the editor's start.
            QTRY_VERIFY(editor.canReadLine());
            QTest::qWait(600 + int(random.bounded(1400)));
            // Read before the kill: the real end comes slightly later, which can only give the
            // editor more time than is assumed.
            const qint64 killedAt = monotonicMs();
            ::kill(editor.processId(), SIGKILL);
            QVERIFY(editor.waitForFinished(10000));

            // The highest edit number that was old enough at the kill. If the window were 1500 ms
            // and the kill came at 9000, edits stamped 7500 or earlier would count. The empty
            // piece after the last line break has one field and is skipped.
            qint64 mustHave = 0;
            const QList<QByteArray> lines = editor.readAllStandardOutput().split('\n');
            for (const QByteArray &line : lines) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() == 3 && f[0] == "edit" &&
                    f[2].toLongLong() <= killedAt - kSaveWindowMs)
                    mustHave = std::max(mustHave, f[1].toLongLong());
            }

            {
                // Done with plain SQLite before storedTitle() opens the store through the model,
                // so the verdict does not depend on anything the model does on opening.
                sqlite3 *db = nullptr;
                QCOMPARE(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
                sqlite3_stmt *stmt = nullptr;
                sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
                QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
                // The text belongs to the statement and must be copied before it is finalized, and
                // the statement must be finalized before sqlite3_close() can succeed.
                const QString verdict =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                sqlite3_finalize(stmt);
                sqlite3_close(db);
                QCOMPARE(verdict, QStringLiteral("ok"));
            }
            const QString title = storedTitle(store);
            const qint64 stored = title.toLongLong();
            QVERIFY2(stored >= mustHave, qPrintable(QStringLiteral("run %1: stored %2, needed %3")
                                                        .arg(run)
                                                        .arg(stored)
                                                        .arg(mustHave)));
            // Title and notes come from one save: as many notes as the title says.
            QCOMPARE(StoreProbe(store).count("Marker"), stored);
            // A run with no edit old enough asks nothing of the stored title, so it is not
            // counted. At least 50 / 3 = 16 runs must count.
            checked += mustHave > 0 ? 1 : 0;
        }
        // Most runs must have lived long enough to prove something.
        QVERIFY2(checked >= runs / 3, qPrintable(QString::number(checked)));
        qInfo("%d of %d runs had edits older than the save window", checked, runs);
    }
};

QTEST_GUILESS_MAIN(TestAutosave)
#include "tst_autosave.moc"
