/*
 * Puts two short videos and a thumbnail for each on one card folder, then runs import and check on
 * it through the command-line program, once per data row. Each row imports into its own library
 * folder, so the rows share nothing but the card. A row first expects check to pass, then plants a
 * stray thumbnail and expects check to fail on that file alone; the stray has to come second, or
 * the first check would fail too.
 */
#include "CliRunner.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

namespace {

// Has to stay the date of both fixtures' creationTime: it is the --day imported and the name of
// the session folder.
const QString kDay = QStringLiteral("2025-03-14");

} // namespace

// The camera's thumbnails through the command line: the import copies them beside the
// footage (or leaves them where they are), and check counts them as the chapters' own.
class TestCliThumbnails : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_card = m_dir.filePath(QStringLiteral("card"));
        VideoFixture fixture;
        fixture.creationTime = QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
        QVERIFY_OK(makeVideo(m_card + QStringLiteral("/GX010001.MP4"), fixture));
        fixture.creationTime = fixture.creationTime.addSecs(3600);
        QVERIFY_OK(makeVideo(m_card + QStringLiteral("/GX010002.MP4"), fixture));
        QVERIFY(writeRandomFile(m_card + QStringLiteral("/GX010001.THM"), 4000, 1));
        // Lower case beside GX010002.MP4: the copy is expected as GX010002.thm, with the video's
        // stem and the thumbnail's own suffix.
        QVERIFY(writeRandomFile(m_card + QStringLiteral("/gx010002.thm"), 5000, 2));
    }

    void importAndCheck_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("sessionFiles");
        const QStringList copied{"GX010001.MP4", "GX010001.THM", "GX010002.MP4", "GX010002.thm"};
        QTest::newRow("copied") << QStringList{} << copied;
        QTest::newRow("copied without proxies") << QStringList{"--no-proxies"} << copied;
        // entryList is empty for a missing folder as well, so this row passes whether or not
        // import makes one.
        QTest::newRow("referenced") << QStringList{"--reference"} << QStringList{};
    }
    void importAndCheck()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, sessionFiles);
        const QString library = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const QString session = library + u'/' + kDay;
        CliRun r = runCli(QStringList{QStringLiteral("import"), m_card, QStringLiteral("--day"),
                                      kDay, QStringLiteral("--library"), library} +
                          options);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Hidden files count, so a leftover dot file fails the row; subfolders are not listed.
        QCOMPARE(QDir(session).entryList(QDir::Files | QDir::Hidden), sessionFiles);
        if (!sessionFiles.isEmpty()) {
            QVERIFY(sameContent(m_card + "/GX010001.THM", session + "/GX010001.THM"));
            QVERIFY(sameContent(m_card + "/gx010002.thm", session + "/GX010002.thm"));
        }
        r = runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, QByteArray(r.out + r.err).constData());

        // A thumbnail of no chapter in the library is a file no row names.
        QVERIFY(QDir().mkpath(session));
        QVERIFY(writeRandomFile(session + QStringLiteral("/GX010009.THM"), 3000, 9));
        r = runCli({QStringLiteral("check"), QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 1);
        const QJsonArray orphans = r.json()[QStringLiteral("orphanFiles")].toArray();
        // Exactly one, so the copied thumbnails themselves are not reported.
        QCOMPARE(orphans.size(), 1);
        QCOMPARE(orphans[0][QStringLiteral("path")].toString(), kDay + "/GX010009.THM");
    }
};

QTEST_GUILESS_MAIN(TestCliThumbnails)
#include "tst_cli_thumbnails.moc"
