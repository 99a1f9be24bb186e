#include "ResultChecks.h"
#include "UpdateFixtures.h"

#include "update/InstallFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::update;

namespace {

// The single top folder inside the package; the extra files added in initTestCase must lie under
// it too.
const QString kTop = QStringLiteral("Tarnwick-1.1-Linux");

QStringList entriesIn(const QString &folder)
{
    // Hidden entries have to be listed, because a staging folder's name starts with a dot and
    // would otherwise go unseen.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// The installation killed at every moment that matters, and at random ones: on the next start
// the folder holds either the whole old or the whole new version, it starts, and what the
// installation left beside it is cleared.
class TestUpdateSwap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    SigningKey m_key;
    QString m_package;
    QString m_signature;
    // The two trees nextStart accepts, taken from one reference installation before and after its
    // update.
    QMap<QString, QString> m_oldTree;
    QMap<QString, QString> m_newTree;
    int m_run = 0;

    QString freshInstall()
    {
        // The counter goes up first, so the folders are installs/1/Tarnwick, installs/2/Tarnwick
        // and so on, and no run sees another's remains.
        const QString folder = m_dir.filePath(QStringLiteral("installs/%1/Tarnwick").arg(++m_run));
        writeStandInTree(folder, QStringLiteral("1.0"));
        return folder;
    }

    // The arguments go by position. The last one names the stage at which the installer is to die;
    // "none" lets it run to its end.
    QStringList installerArguments(const QString &folder, const QString &stage) const
    {
        return {m_package,
                m_signature,
                QString::fromLatin1(m_key.publicKey),
                QStringLiteral("1.1"),
                QStringLiteral("1.0"),
                folder,
                stage};
    }

    // What the next start finds, after it has cleared the leftovers.
    QString nextStart(const QString &folder)
    {
        const std::optional<InstallFolder> found = installFolderAt(folder);
        if (!found)
            return QStringLiteral("no install folder");
        // Clearing comes before the look at the parent, so whatever is still there is something
        // the clearing missed.
        removeUpdateLeftovers(*found);
        const QString parent = QFileInfo(folder).absolutePath();
        if (entriesIn(parent) != QStringList{QStringLiteral("Tarnwick")})
            return QStringLiteral("left beside: ") + entriesIn(parent).join(QLatin1Char(' '));
        const auto tree = snapshotTree(folder);
        const QString version = standInVersion(folder);
        // Files and reported version must both match: a new tree that still says 1.0 counts as
        // mixed.
        if (tree == m_oldTree && version == QLatin1String("Tarnwick 1.0"))
            return QStringLiteral("old");
        if (tree == m_newTree && version == QLatin1String("Tarnwick 1.1"))
            return QStringLiteral("new");
        return QStringLiteral("a mixed folder, saying ") + version;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY_TAKE(m_key, SigningKey::make(m_dir.path(), QStringLiteral("release")));
        // Many files, so that unpacking lasts long enough to be hit.
        QList<PackageEntry> entries = standInEntries(kTop, QStringLiteral("1.1"));
        for (int i = 0; i < 400; ++i)
            entries << PackageEntry{PackageEntry::Kind::File,
                                    kTop + QStringLiteral("/share/tarnwick/many/%1.txt").arg(i),
                                    QByteArray(2000, char('a' + i % 26)),
                                    {},
                                    0644};
        m_package = m_dir.filePath(QStringLiteral("Tarnwick-1.1.tar.gz"));
        QVERIFY(writePackage(m_package, entries));
        const Result<QString> signature = m_key.sign(m_package);
        QVERIFY_OK(signature);
        m_signature = *signature;
        QVERIFY(!m_signature.isEmpty());

        const QString reference = freshInstall();
        m_oldTree = snapshotTree(reference);
        QProcess installer;
        installer.start(QStringLiteral(TW_UPDATE_INSTALLER),
                        installerArguments(reference, QStringLiteral("none")));
        QVERIFY(installer.waitForFinished(-1));
        QVERIFY2(installer.exitCode() == 0, installer.readAllStandardError().constData());
        m_newTree = snapshotTree(reference);
        QCOMPARE(m_newTree.size(), m_oldTree.size() + 400 + 1);
        QCOMPARE(nextStart(reference), QStringLiteral("new"));
    }

    // Up to "staged" the installed folder must be untouched, so the old version is expected; from
    // "swapped" on it must be the new one.
    void killedAtAStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("runs");
        QTest::newRow("signature checked") << "verified"
                                           << "old";
        QTest::newRow("unpacked and checked beside") << "staged"
                                                     << "old";
        QTest::newRow("just after the swap") << "swapped"
                                             << "new";
    }
    void killedAtAStage()
    {
        QFETCH(QString, stage);
        QFETCH(QString, runs);
        const QString folder = freshInstall();
        QProcess installer;
        installer.start(QStringLiteral(TW_UPDATE_INSTALLER), installerArguments(folder, stage));
        QVERIFY(installer.waitForFinished(-1));
        // CrashExit means the process died from a signal. An installer that ignored the stage and
        // ended normally would fail here.
        QCOMPARE(installer.exitStatus(), QProcess::CrashExit);
        QCOMPARE(nextStart(folder), runs);
    }

    // SIGKILL at random moments across a whole installation's length.
    void killedAtRandom()
    {
        QElapsedTimer timer;
        const QString timed = freshInstall();
        QProcess full;
        timer.start();
        full.start(QStringLiteral(TW_UPDATE_INSTALLER),
                   installerArguments(timed, QStringLiteral("none")));
        QVERIFY(full.waitForFinished(-1));
        const qint64 length = std::max<qint64>(timer.elapsed(), 5);

        QRandomGenerator random(2024);
        QMap<QString, int> outcomes;
        for (int i = 0; i < 12; ++i) {
            const QString folder = freshInstall();
            QProcess installer;
            installer.start(QStringLiteral(TW_UPDATE_INSTALLER),
                            installerArguments(folder, QStringLiteral("none")));
            QVERIFY(installer.waitForStarted(-1));
            // Sleeping in the child's place: the kill lands where the installation is then.
            QTest::qSleep(int(random.bounded(length + 1)));
            ::kill(pid_t(installer.processId()), SIGKILL);
            QVERIFY(installer.waitForFinished(-1));
            // Killed while starting the new version's probe, the installer leaves a child that
            // holds a copy of the lock until it has started the probe; a start then keeps
            // clear of the folder, as it must while an update runs.
            const std::optional<InstallFolder> install = installFolderAt(folder);
            QVERIFY(install);
            QTRY_VERIFY_WITH_TIMEOUT(UpdateLock(*install).isHeld(), 30000);
            const QString found = nextStart(folder);
            QVERIFY2(found == QLatin1String("old") || found == QLatin1String("new"),
                     qPrintable(found));
            ++outcomes[found];
        }
        qInfo() << "after kills over" << length << "ms:" << outcomes;
    }

    // Another running update keeps its staging folder from a start's clearing.
    void clearingWaitsForARunningUpdate()
    {
        const QString folder = freshInstall();
        const std::optional<InstallFolder> found = installFolderAt(folder);
        QVERIFY(found);
        const QString staging = found->parent + QStringLiteral("/.Tarnwick.update-running");
        // The subfolder makes the staging folder non-empty, so clearing it takes a recursive
        // removal.
        QVERIFY(QDir().mkpath(staging + QStringLiteral("/bin")));
        {
            const UpdateLock held(*found);
            QVERIFY(held.isHeld());
            // The result is the number of folders removed: 0 while the lock is held, 1 once the
            // scope's end has released it.
            QCOMPARE(removeUpdateLeftovers(*found), 0);
            QVERIFY(QFileInfo::exists(staging));
            // A second lock on the same folder is refused even within one process.
            QVERIFY(!UpdateLock(*found).isHeld());
        }
        QCOMPARE(removeUpdateLeftovers(*found), 1);
        QVERIFY(!QFileInfo::exists(staging));
        // Only its own leftovers: other hidden folders beside it stay.
        QVERIFY(QDir().mkpath(found->parent + QStringLiteral("/.Tarnwick-notes")));
        QCOMPARE(removeUpdateLeftovers(*found), 0);
    }
};

// Runs without a GUI, so no display is needed. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestUpdateSwap)
#include "tst_updateswap.moc"
