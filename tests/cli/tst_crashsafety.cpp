#include "CliRunner.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"
#include "model/Segment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

constexpr int kFiles = 200;
constexpr int kRuns = 20;

struct LibraryState {
    int segments = 0;
    QStringList missing;   // store rows whose file is not there
    QStringList differing; // files under their final name that differ from the source
    QStringList temporary;
};

} // namespace

// An import of 200 files into a library, killed with SIGKILL at random moments: whatever it
// left, no final name holds anything but the complete source, no store row names a missing
// file, and the next import of the day completes the session and clears the leftovers.
class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;

    QStringList importArguments(const QString &library) const
    {
        return {QStringLiteral("import"),    m_card,
                QStringLiteral("--day"),     QStringLiteral("2025-03-14"),
                QStringLiteral("--library"), library};
    }

    LibraryState inspect(const QString &library)
    {
        LibraryState state;
        const QString folder = library + QStringLiteral("/2025-03-14");
        const QStringList names = QDir(folder).entryList(QDir::Files);
        for (const QString &name : names) {
            if (!sameContent(m_card + QLatin1Char('/') + name, folder + QLatin1Char('/') + name))
                state.differing.append(name);
        }
        state.temporary = temporaryFilesIn(folder);
        if (!QFileInfo::exists(ProjectStore::storePath(library)))
            return state;
        auto opened = ModelContainer::open(ProjectStore::storePath(library));
        auto container = std::move(opened).valueOr(nullptr);
        if (!container) {
            state.missing.append(opened.error());
            return state;
        }
        const auto segments = container->mainContext()->objects(Entity::Kind::Segment);
        state.segments = segments.size();
        for (Entity *e : segments) {
            const QString path = static_cast<Segment *>(e)->resolvedPath(library);
            if (!QFileInfo::exists(path))
                state.missing.append(path);
        }
        return state;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        m_card = m_dir.filePath(QStringLiteral("card/DCIM/100GOPRO"));
        const QString base = m_dir.filePath(QStringLiteral("base.mp4"));
        VideoFixture fixture;
        fixture.seconds = 0.5;
        fixture.width = 64;
        fixture.height = 36;
        fixture.creationTime = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
        QVERIFY_OK(makeVideo(base, fixture));
        QFile in(base);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray video = in.readAll();
        QVERIFY(QDir().mkpath(m_card));
        // Each file its own clip with its own bytes: a trailing "free" box that every reader skips.
        for (int i = 1; i <= kFiles; ++i) {
            QByteArray box(16, '\0');
            qToBigEndian<quint32>(16, box.data());
            box.replace(4, 4, "free");
            qToBigEndian<quint64>(quint64(i), box.data() + 8);
            QFile out(m_card + QStringLiteral("/GX01%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write(video + box) == video.size() + box.size());
        }
    }

    void killedImportsLeaveNothingWrong()
    {
        // How long an undisturbed import takes here sets the range of the kill moments.
        const QString reference = m_dir.filePath(QStringLiteral("reference"));
        QElapsedTimer clock;
        clock.start();
        const CliRun full = runCli(importArguments(reference));
        qint64 fullMs = clock.elapsed();
        QVERIFY2(full.exitCode == 0, full.err.constData());
        QCOMPARE(full.json().object()[QStringLiteral("importedClipCount")].toInteger(), kFiles);
        qInfo() << "an undisturbed import of" << kFiles << "files takes" << fullMs << "ms";

        QRandomGenerator random(20250314);
        int killed = 0, leftTemporary = 0, leftComplete = 0;
        // Until enough imports were really cut short, on a machine of any speed.
        int libraries = 0;
        for (int l = 0; killed < kRuns && l < 4 * kRuns; ++l, ++libraries) {
            const QString library = m_dir.filePath(QStringLiteral("library%1").arg(l));
            // Two kills in a row, the second one finding what the first left.
            for (int attempt = 0; attempt < 2; ++attempt) {
                QProcess p;
                p.setProcessEnvironment(cliEnvironment(QStringLiteral("UTC")));
                QElapsedTimer run;
                run.start();
                p.start(cliPath(), importArguments(library));
                QVERIFY(p.waitForStarted());
                const int delay = int(random.bounded(quint32(std::max<qint64>(fullMs, 20))));
                if (!p.waitForFinished(delay) && p.state() != QProcess::NotRunning) {
                    ::kill(pid_t(p.processId()), SIGKILL);
                    QVERIFY(p.waitForFinished(60000));
                    ++killed;
                } else if (attempt == 0 && p.exitStatus() == QProcess::NormalExit &&
                           p.exitCode() == 0) {
                    // A whole import into a new library that was quicker than the first one
                    // measured (a machine whose load fell since): kill moments follow it.
                    fullMs = std::min(fullMs, run.elapsed());
                }
                const LibraryState s = inspect(library);
                QVERIFY2(s.differing.isEmpty(), qPrintable(s.differing.join(QLatin1Char(' '))));
                QVERIFY2(s.missing.isEmpty(), qPrintable(s.missing.join(QLatin1Char(' '))));
                // The import is saved whole or not at all.
                QVERIFY2(s.segments == 0 || s.segments == kFiles,
                         qPrintable(QString::number(s.segments)));
                leftTemporary += s.temporary.isEmpty() ? 0 : 1;
                leftComplete +=
                    s.segments == 0 &&
                    !QDir(library + QStringLiteral("/2025-03-14")).entryList(QDir::Files).isEmpty();
            }

            // The next import of the day completes the session and clears the leftovers.
            const CliRun r = runCli(importArguments(library));
            QVERIFY2(r.exitCode == 0, r.err.constData());
            const LibraryState s = inspect(library);
            QCOMPARE(s.segments, kFiles);
            QVERIFY(s.missing.isEmpty() && s.differing.isEmpty());
            QCOMPARE(s.temporary, QStringList());
            QCOMPARE(QDir(library + QStringLiteral("/2025-03-14")).entryList(QDir::Files).size(),
                     kFiles);
        }
        qInfo() << killed << "of" << 2 * libraries << "imports killed before they ended;"
                << leftTemporary << "left temporary files," << leftComplete
                << "left copies the store did not know";
        QVERIFY(killed >= kRuns);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
