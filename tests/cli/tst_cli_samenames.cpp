/*
 * Imports footage from two cameras that used the same file names and checks that neither is lost
 * or mixed up with the other. The set-up builds one folder with a subfolder per camera; one test
 * looks at how the group command divides the four files into clips, the other imports them and
 * compares contents with the originals. Both only read the footage, so their order does not
 * matter.
 */
#include "CliRunner.h"
#include "FootageTree.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

namespace {

// The start of the first recording; the other three are given as seconds after it.
const QDateTime kMorning(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);

} // namespace

// Two cameras' cards in one folder, both with GX010001.MP4 and GX020001.MP4: two clips in the
// grouping, both imported.
class TestCliSameNames : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_day;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_day = m_dir.filePath(QStringLiteral("day"));
        // Within a camera the second file starts just when the first ends: 0 + 1 = 1 second for
        // camA, 600 + 2 = 602 for camB. The cameras lie ten minutes apart.
        QVERIFY_OK(makeFootageTree(m_day, {{"camA/GX010001.MP4", kMorning, 1.0},
                                           {"camA/GX020001.MP4", kMorning.addSecs(1), 1.0},
                                           {"camB/GX010001.MP4", kMorning.addSecs(600), 2.0},
                                           {"camB/GX020001.MP4", kMorning.addSecs(602), 1.0}}));
    }

    void groupsOneClipPerCamera()
    {
        const CliRun r = runCli({QStringLiteral("group"), m_day});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(r.err.isEmpty());
        QStringList layout;
        // Writes each clip as one line, "1: 1:1 camA/GX010001.MP4, ...": the clip's number, then
        // for each chapter its own clip number, its index and its path. A chapter numbered for the
        // wrong clip would thus be seen.
        for (const QJsonValue &clip : r.json().array()) {
            QStringList chapters;
            for (const QJsonValue &chapter : clip[QStringLiteral("chapters")].toArray())
                chapters << QStringLiteral("%1:%2 %3")
                                .arg(chapter[QStringLiteral("clipNumber")].toInteger())
                                .arg(chapter[QStringLiteral("chapterIndex")].toInteger())
                                .arg(QDir(m_day).relativeFilePath(
                                    chapter[QStringLiteral("path")].toString()));
            layout << QStringLiteral("%1: %2")
                          .arg(clip[QStringLiteral("clipNumber")].toInteger())
                          .arg(chapters.join(QStringLiteral(", ")));
        }
        QCOMPARE(layout, (QStringList{"1: 1:1 camA/GX010001.MP4, 1:2 camA/GX020001.MP4",
                                      "2: 2:1 camB/GX010001.MP4, 2:2 camB/GX020001.MP4"}));
    }

    void importsBoth()
    {
        const QString library = m_dir.filePath(QStringLiteral("library"));
        const CliRun r =
            runCli({QStringLiteral("import"), m_day, QStringLiteral("--day"),
                    QStringLiteral("2025-03-14"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.json()[QStringLiteral("importedClipCount")].toInteger(), 2);
        const QString session = library + QStringLiteral("/2025-03-14/");
        // The earlier recording, from camA, keeps its name, and camB's file of the same name gets
        // "-2" before the extension. The two first chapters last 1 and 2 seconds, so their
        // contents differ and a mix-up would fail here.
        QVERIFY(sameContent(m_day + QStringLiteral("/camA/GX010001.MP4"),
                            session + QStringLiteral("GX010001.MP4")));
        QVERIFY(sameContent(m_day + QStringLiteral("/camB/GX010001.MP4"),
                            session + QStringLiteral("GX010001-2.MP4")));
        QVERIFY(sameContent(m_day + QStringLiteral("/camB/GX020001.MP4"),
                            session + QStringLiteral("GX020001-2.MP4")));
        // The renamed copies have to agree with what the store records; check would report a file
        // that is missing under its recorded name.
        const CliRun check =
            runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QVERIFY2(check.exitCode == 0, check.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliSameNames)
#include "tst_cli_samenames.moc"
