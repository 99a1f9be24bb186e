#include "LibraryChecks.h"
#include "LibraryLeftovers.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

} // namespace

// An import whose copies fit on the disk but whose save does not: the command fails, the
// files it copied are gone and the store is as it was.
class TestImportSaveFailure : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void failedSaveRemovesTheCopies()
    {
        QVERIFY(m_dir.isValid());
        const QString point = m_dir.filePath(QStringLiteral("small"));
        ScratchMount mount(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), point,
                           QStringLiteral("size=2m"));
        if (!mount.isMounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs: ") + mount.error()));
        const QString library = point + QStringLiteral("/library");
        const QString card = m_dir.filePath(QStringLiteral("card"));
        const QDate day(2025, 3, 14);
        QVERIFY_OK(makeDayCard(card + QStringLiteral("/a"), day));
        QVERIFY_OK(makeDayCard(card + QStringLiteral("/b"), day));
        QVERIFY(QFile::rename(card + QStringLiteral("/b/GX010001.MP4"),
                              card + QStringLiteral("/b/GX010002.MP4")));
        qint64 footagePages = 0;
        for (const QString &f :
             {QStringLiteral("/a/GX010001.MP4"), QStringLiteral("/b/GX010002.MP4")})
            footagePages += (QFileInfo(card + f).size() + kPage - 1) / kPage;

        // A store to grow, made before the disk fills (an import of a day without footage
        // is refused and makes none).
        QVERIFY(QDir().mkpath(library));
        {
            QVERIFY_OK(ModelContainer::open(ProjectStore::storePath(library)));
        }
        const QString filler = point + QStringLiteral("/filler");
        const QString folder = library + QStringLiteral("/2025-03-14");

        // From no room for the footage up to room for everything: each import either fails
        // in a copy, fails in the save, or succeeds; whichever, it leaves nothing half done.
        int saveFailures = 0;
        bool succeeded = false;
        for (qint64 room = footagePages; room < footagePages + 128 && !succeeded; ++room) {
            QVERIFY(reserve(filler, 0));
            const qint64 available = freePages(point);
            QVERIFY(available > room);
            QVERIFY(reserve(filler, (available - room) * kPage));
            const QByteArray before = storeDigest(library);

            const CliRun r = runCli(importArguments(card, day, library));
            if (r.exitCode == 0) {
                succeeded = true;
                break;
            }
            QCOMPARE(r.exitCode, 1);
            if (!r.err.contains("could not be copied"))
                ++saveFailures;
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList());
            QCOMPARE(storeDigest(library), before);
            const LibraryContents c = libraryContents(library);
            QCOMPARE(c.sessions, QStringList());
            QCOMPARE(c.segments, 0);
        }
        qInfo() << saveFailures << "imports failed in the save";
        QVERIFY(saveFailures > 0);
        QVERIFY(succeeded);
        QVERIFY(reserve(filler, 0));
        const LibraryContents c = libraryContents(library);
        QCOMPARE(c.segments, 2);
        QCOMPARE(c.filesWithoutRow, QStringList());
        QCOMPARE(integrityCheck(ProjectStore::storePath(library)), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestImportSaveFailure)
#include "tst_importsavefailure.moc"
