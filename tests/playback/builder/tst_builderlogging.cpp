/*
 * Checks what loading a clip prints, by running its own executable again as a child whose logging
 * environment is set by the parent. The parent makes one video, starts the child with a flag, the
 * library path and the file name, and judges the exit code and standard error it collects. A child
 * that could not build an item says so on standard output, which the parent shows as the failure
 * text. The arguments decide the role before the test runner can see them.
 */
#include "BuilderTestSupport.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "playback/ClipCompositionBuilder.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::playback;

namespace {

const char *kChildFlag = "--child";

// The child process: loads of a one-file clip, trimmed (no media read) and untrimmed (its
// duration read from the file). What went wrong goes to standard output.
int buildClips(const QString &root, const QString &file)
{
    ClipMaker clips(root);
    ClipCompositionBuilder builder(root);
    const MediaTime none = MediaTime::invalid();
    for (Clip *clip : {clips.clip({file}, MediaTime::fromSeconds(0.2), MediaTime::fromSeconds(0.8)),
                       clips.clip({file}, MediaTime::zero(), none)}) {
        const auto item = QCoro::waitFor(builder.buildItem(clip, clip->markers()));
        if (!item || !item->item)
            return std::printf("no item for %s\n", qPrintable(file)), 1;
    }
    return 0;
}

struct Run {
    // Stays -1 for a child that did not start, ran out of time or crashed, so none of these passes
    // for success.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Loading a clip is routine: at the default logging it prints nothing; the builder's notes
// are there for whoever turns its debug messages on.
class TestBuilderLogging : public QObject {
    Q_OBJECT

    QTemporaryDir m_library;

    Run build(const QString &rules)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inherited settings could turn messages on or change their prefix, and both checks of
        // standard error depend on the defaults.
        for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN"})
            env.remove(QString::fromLatin1(name));
        if (!rules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildFlag), m_library.path(), QStringLiteral("one.mp4")});
        Run run;
        if (!child.waitForStarted() || !child.waitForFinished(120000)) {
            child.kill();
            // Reaps the killed process before its QProcess goes out of scope.
            child.waitForFinished();
            return run;
        }
        run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        run.out = child.readAllStandardOutput();
        run.err = child.readAllStandardError();
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_library.isValid());
        QVERIFY_OK(makeVideo(m_library.filePath(QStringLiteral("one.mp4")), VideoFixture{}));
    }

    void oneFileClipLoadsQuietly()
    {
        const Run quiet = build({});
        QVERIFY2(quiet.exitCode == 0, quiet.out.constData());
        QVERIFY2(quiet.err.isEmpty(), quiet.err.constData());

        const Run noted = build(QStringLiteral("ClipCompositionBuilder.debug=true"));
        QVERIFY2(noted.exitCode == 0, noted.out.constData());
        // One note per clip, and the child loads two. The category prefix comes from Qt's default
        // message pattern.
        QCOMPARE(noted.err.count("ClipCompositionBuilder: buildItem: 1 segment(s)"), 2);
    }
};

int main(int argc, char *argv[])
{
    // Program name, flag, library root and file name make four.
    if (argc == 4 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return buildClips(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestBuilderLogging test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_builderlogging.moc"
