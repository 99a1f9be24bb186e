/*
 * Tests that deleting a session takes its copied footage and its rows, and leaves everything else
 * on disk and in the store. entryInsideLibrary, which turns a stored path into a real one or
 * refuses it, is tested alone first. ContentViewState::deleteProject then runs over real folders,
 * links and an SQLite store. Those tests lay out the files, fill and save the store, delete, save
 * again, compare the folder tree with an expected list, and reopen the store to see what was
 * written.
 */
#include "ResultChecks.h"
#include "TestServices.h"
#include "model/Clip.h"
#include "model/LibraryPaths.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"
#include "model/Segment.h"
#include "window/ContentViewState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tarnwick;
using namespace tarnwick::window;

namespace {

// Makes the parent folders first, as QFile does not create them. The result of mkpath is not
// looked at because open fails anyway when the folder is missing. A short write also returns
// false.
bool writeFile(const QString &path, const QByteArray &bytes = "footage")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below a folder, relative to it, links listed as links.
QStringList filesBelow(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    // Hidden and System are asked for so that dot files and links with a missing target are listed
    // too. Sorting by name is case-sensitive, so the expected lists must follow it: "Proxies"
    // comes before "notes.txt".
    for (const QFileInfo &entry : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        // isDir() is also true for a link to a folder. Without the second test the walk would go
        // through "escape" and list the outside files as if they lay in the library.
        if (entry.isDir() && !entry.isSymLink()) {
            // A folder adds only what is in it, so an empty folder leaves no entry in the result.
            for (const QString &inner : filesBelow(entry.filePath()))
                names << entry.fileName() + QLatin1Char('/') + inner;
        } else {
            names << entry.fileName();
        }
    }
    return names;
}

} // namespace

// Each data row builds its own temporary folder with the library root "Tarnwick" inside it, so no
// row sees files or links left by another.
class TestSessionDeletion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a stored path may name below the root, and what it must never name.
    void resolvesOnlyInsideTheLibrary_data()
    {
        QTest::addColumn<QString>("stored");
        // Goes with how many parts the path should have: 1 for a session folder, 2 for a file in
        // one. "metadata.sqlite" has one part and is refused at 2, so a segment row cannot name
        // the store.
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("expected"); // relative to the root; "-" for refused
        QTest::newRow("session folder") << "2025-03-14" << 1 << "2025-03-14";
        QTest::newRow("copied chapter")
            << "2025-03-14/GX010042.MP4" << 2 << "2025-03-14/GX010042.MP4";
        QTest::newRow("dot parts")
            << "./2025-03-14/./GX010042.MP4" << 2 << "2025-03-14/GX010042.MP4";
        QTest::newRow("empty") << "" << 1 << "-";
        QTest::newRow("the root itself") << "." << 1 << "-";
        QTest::newRow("slashes only") << "//" << 1 << "-";
        QTest::newRow("absolute") << "/etc" << 1 << "-";
        QTest::newRow("parent") << ".." << 1 << "-";
        // Refused although it would end up inside the root again: a ".." part is enough, wherever
        // it leads.
        QTest::newRow("out and back") << "2025-03-14/../2025-03-14" << 1 << "-";
        QTest::newRow("out of the root") << "../outside/keep.MP4" << 2 << "-";
        QTest::newRow("through a link out") << "escape/keep.MP4" << 2 << "-";
        // The link is an entry of the library and may be named, while anything reached through it
        // may not. The answer is the link's own path, not that of its target.
        QTest::newRow("the link itself") << "escape" << 1 << "escape";
        // This has two parts and its target lies inside the root, so neither counting the parts
        // nor checking where it ends against the root would be enough to refuse it.
        QTest::newRow("through a link to the root") << "loop/metadata.sqlite" << 2 << "-";
        QTest::newRow("store beside the sessions") << "metadata.sqlite" << 2 << "-";
        QTest::newRow("folder that is not there") << "gone/file.MP4" << 2 << "-";
    }
    void resolvesOnlyInsideTheLibrary()
    {
        QFETCH(QString, stored);
        QFETCH(int, depth);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString root = dir.filePath("Tarnwick");
        QVERIFY(writeFile(root + "/2025-03-14/GX010042.MP4"));
        QVERIFY(writeFile(dir.filePath("outside/keep.MP4")));
        // QFile::link takes the target first and the new link's name second.
        QVERIFY(QFile::link(dir.filePath("outside"), root + "/escape"));
        QVERIFY(QFile::link(root, root + "/loop"));

        // The temporary folder may itself be reached through a link. Results are built on the
        // resolved root, so the expected path has to be as well.
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        const QString found = entryInsideLibrary(root, stored, depth);
        // A refusal comes back as an empty string, written "-" in the data so that it stands out
        // from a path.
        if (expected == "-")
            QCOMPARE(found, QString());
        else
            QCOMPARE(found, canonicalRoot + '/' + expected);
    }

    // Deleting a session through the window's state: its copied files and folder go, with
    // the session in the store; nothing outside the library does, whatever the store says.
    void deletesOnlyWhatLiesInTheLibrary_data()
    {
        QTest::addColumn<QString>("libraryPath");
        QTest::addColumn<QStringList>("copiedPaths"); // "@" stands for the outside folder
        QTest::addColumn<QStringList>("libraryAfter");

        // The -shm and -wal files belong in the list because the tree is compared while the store
        // is still open.
        const QStringList untouched{"2025-03-15/GX010050.MP4", "escape", "metadata.sqlite",
                                    "metadata.sqlite-shm", "metadata.sqlite-wal"};
        QTest::newRow("copied session")
            << "2025-03-14" << QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"}
            << untouched;
        // A missing folder does not stop the deletion: the session still has to leave the store.
        // The 2025-03-14 files stay here because this session does not name them.
        QTest::newRow("folder already gone")
            << "2025-03-01" << QStringList{"2025-03-01/GX010001.MP4"}
            << (QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"} + untouched);
        QTest::newRow("absolute paths")
            << "@" << QStringList{"@/keep.MP4", "@/nested/keep.MP4"}
            << (QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"} + untouched);
        // The second path starts in a session folder and climbs out from there, so looking at the
        // first part alone would not catch it.
        QTest::newRow("paths with ..")
            << "../outside"
            << QStringList{"../outside/keep.MP4", "2025-03-14/../../outside/keep.MP4"}
            << (QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"} + untouched);
        // Here the link must survive as well: "escape" is in the untouched list, unlike in the
        // next row, where it is the session's own folder.
        QTest::newRow("through a link out")
            << "escape/nested" << QStringList{"escape/keep.MP4", "escape/nested/keep.MP4"}
            << (QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"} + untouched);
        // The folder is a link out of the library: the link goes, what it points to stays.
        QTest::newRow("folder is a link out")
            << "escape" << QStringList{}
            << QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4",
                           "2025-03-15/GX010050.MP4", "metadata.sqlite",
                           "metadata.sqlite-shm",     "metadata.sqlite-wal"};
        // Taken at its word, "." would remove the whole library, and the two segment paths would
        // remove the open store.
        QTest::newRow("the root and the store")
            << "." << QStringList{"metadata.sqlite", "./metadata.sqlite-wal"}
            << (QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"} + untouched);
        QTest::newRow("empty folder name")
            << "" << QStringList{""}
            << (QStringList{"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"} + untouched);
    }
    void deletesOnlyWhatLiesInTheLibrary()
    {
        QFETCH(QString, libraryPath);
        QFETCH(QStringList, copiedPaths);
        QFETCH(QStringList, libraryAfter);

        QTemporaryDir dir;
        const QString root = dir.filePath("Tarnwick");
        const QString outside = dir.filePath("outside");
        const QStringList outsideFiles{"keep.MP4", "nested/keep.MP4"};
        for (const QString &name : outsideFiles)
            QVERIFY(writeFile(outside + '/' + name));
        const QString card = dir.filePath("card/DCIM/100GOPRO/GX010099.MP4");
        QVERIFY(writeFile(card));
        QVERIFY(writeFile(root + "/2025-03-14/GX010042.MP4"));
        QVERIFY(writeFile(root + "/2025-03-14/GX020042.MP4"));
        QVERIFY(writeFile(root + "/2025-03-15/GX010050.MP4"));
        QVERIFY(QFile::link(outside, root + "/escape"));

        std::unique_ptr<ModelContainer> container;
        QVERIFY_TAKE(container, ModelContainer::open(root + "/metadata.sqlite"));
        ModelContext *ctx = container->mainContext();
        // The outside folder's path is known only at run time, so "@" is filled in here. The copy
        // is needed because replace() changes the string it is called on.
        const QString stored = QString(libraryPath).replace('@', outside);
        auto *doomed = new Project(QDateTime(QDate(2025, 3, 14), QTime(9, 0)), stored);
        ctx->insert(doomed);
        auto *clip = new Clip(QStringLiteral("Descent"), QStringLiteral("Ana"), 0);
        clip->setProject(doomed);
        ctx->insert(clip);
        qint64 chapter = 1;
        // Captures by reference so that chapter counts on from one call to the next, starting at
        // 1.
        auto addSegment = [&](const QString &path, bool copied) {
            auto *s = new Segment(path, {}, {}, chapter++, QStringLiteral("avc1"), 48000, 2);
            s->setIsCopied(copied);
            s->setClip(clip);
            ctx->insert(s);
        };
        for (const QString &path : copiedPaths)
            addSegment(QString(path).replace('@', outside), true);
        addSegment(card, false); // referenced footage stays where it is
        auto *kept = new Project(QDateTime(QDate(2025, 3, 15), QTime(9, 0)), "2025-03-15");
        ctx->insert(kept);
        QVERIFY(ctx->save().ok());

        auto services = test::makeTestServices(ctx, QUrl::fromLocalFile(root));
        ContentViewState state(services.get());
        // Both are selected before the deletion so that the checks below show the state letting go
        // of them.
        state.setSelectedProject(doomed);
        state.setSelectedClip(clip);
        state.deleteProject(doomed);
        QCOMPARE(state.selectedProject(), nullptr);
        QCOMPARE(state.selectedClip(), nullptr);
        // The context's list is already without the session before the save that follows.
        QCOMPARE(ctx->projects(), QList<Project *>{kept});
        QVERIFY(ctx->save().ok());

        for (const QString &name : outsideFiles)
            QVERIFY2(QFile::exists(outside + '/' + name), qPrintable(name));
        QVERIFY(QFile::exists(card));
        // Has to come before the container is closed, since SQLite normally removes the -wal and
        // -shm files when the last connection closes.
        QCOMPARE(filesBelow(root), libraryAfter);

        // The deletion reached the file: a new start finds only the other session.
        container.reset();
        QVERIFY_TAKE(container, ModelContainer::open(root + "/metadata.sqlite"));
        const QList<Project *> after = container->mainContext()->projects();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first()->libraryPath(), QStringLiteral("2025-03-15"));
    }

    // A store edited by hand (or written by an older build) where another session names files
    // of the one deleted, or the deleted one names the other's: whatever another row names
    // stays, with its folder; the rest of the deleted session goes.
    void keepsWhatAnotherSessionNames_data()
    {
        QTest::addColumn<QString>("edit"); // SQL; :A and :B stand for the two sessions' ids
        QTest::addColumn<QStringList>("libraryAfter");
        const QString bFile = "2025-03-15/GX010050.MP4";
        QTest::newRow("nothing shared") << QString() << QStringList{bFile};
        // Chapter 2 of the deleted session is GX020042.MP4, and its row now names the other
        // session's file. That file stays; GX020042.MP4, which no row names any more, goes with
        // the rest of its folder.
        QTest::newRow("a chapter of the deleted session in the other's folder")
            << "UPDATE Segment SET filePath = '2025-03-15/GX010050.MP4' WHERE clip IN "
               "(SELECT id FROM Clip WHERE project = :A) AND chapterIndex = 2"
            << QStringList{bFile};
        // The same file as in the row above with a "./" and a doubled slash, so comparing the
        // stored strings would miss the match.
        QTest::newRow("the same file spelt another way")
            << "UPDATE Segment SET filePath = './2025-03-15//GX010050.MP4' WHERE clip IN "
               "(SELECT id FROM Clip WHERE project = :A) AND chapterIndex = 2"
            << QStringList{bFile};
        // One file named by the other session keeps the folder in place, but not its neighbours:
        // GX010042.MP4 and the proxy still go.
        QTest::newRow("the other names a chapter in the deleted one's folder")
            << "UPDATE Segment SET filePath = '2025-03-14/GX020042.MP4' WHERE clip IN "
               "(SELECT id FROM Clip WHERE project = :B)"
            << QStringList{"2025-03-14/GX020042.MP4", bFile};
        // "@" becomes the library's resolved path. The row is also marked as not copied, and a
        // file named that way must be kept just the same.
        QTest::newRow("by its full path")
            << "UPDATE Segment SET filePath = '@/2025-03-14/GX010042.MP4', isCopied = 0 WHERE "
               "clip IN (SELECT id FROM Clip WHERE project = :B)"
            << QStringList{"2025-03-14/GX010042.MP4", bFile};
        QTest::newRow("its proxy in the deleted one's folder")
            << "UPDATE Segment SET proxyPath = '2025-03-14/Proxies/GL010042.LRV' WHERE clip IN "
               "(SELECT id FROM Clip WHERE project = :B)"
            << QStringList{"2025-03-14/Proxies/GL010042.LRV", bFile};
        // With its project set to NULL the clip cannot be found through any session, yet the file
        // its segment names must stay. This edit is two statements in one string.
        QTest::newRow("a clip of no session")
            << "UPDATE Segment SET filePath = '2025-03-14/GX010042.MP4' WHERE clip IN "
               "(SELECT id FROM Clip WHERE project = :B); "
               "UPDATE Clip SET project = NULL WHERE project = :B"
            << QStringList{"2025-03-14/GX010042.MP4", bFile};
        // When the folder is also the other session's, it is not cleared as a whole. The two
        // chapters named by the deleted session go, while the proxy and notes.txt, which its rows
        // do not name, stay.
        QTest::newRow("one folder for both")
            << "UPDATE Project SET libraryPath = '2025-03-14' WHERE id = :B"
            << QStringList{"2025-03-14/Proxies/GL010042.LRV", "2025-03-14/notes.txt", bFile};
        QTest::newRow("the other's folder inside the deleted one's")
            << "UPDATE Project SET libraryPath = '2025-03-14/Proxies' WHERE id = :B"
            << QStringList{"2025-03-14/Proxies/GL010042.LRV", bFile};
        // The root contains the deleted session's folder, but naming the root does not protect it:
        // 2025-03-14 goes completely.
        QTest::newRow("the other's folder is the root")
            << "UPDATE Project SET libraryPath = '.' WHERE id = :B" << QStringList{bFile};
    }
    void keepsWhatAnotherSessionNames()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, libraryAfter);

        QTemporaryDir dir;
        const QString root = dir.filePath("Tarnwick");
        const QString store = root + "/metadata.sqlite";
        for (const char *name : {"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4",
                                 "2025-03-14/Proxies/GL010042.LRV", "2025-03-15/GX010050.MP4"})
            QVERIFY(writeFile(root + '/' + name, name));
        // The ids are kept outside the block below because the objects they come from do not
        // outlive their container.
        qint64 a = 0;
        qint64 b = 0;
        {
            // Lives only in this block, so the store is closed before it is edited with plain SQL,
            // and the later open reads the edited rows and not objects already in memory.
            std::unique_ptr<ModelContainer> container;
            QVERIFY_TAKE(container, ModelContainer::open(store));
            ModelContext *ctx = container->mainContext();
            auto addSession = [&](const QDate &day, const QStringList &chapters) {
                // The ISO form of the day, such as 2025-03-14, is also the folder name used in the
                // chapter paths.
                auto *p = new Project(QDateTime(day, QTime(9, 0)), day.toString(Qt::ISODate));
                ctx->insert(p);
                auto *clip = new Clip(QStringLiteral("Descent"), QStringLiteral("Ana"), 0);
                clip->setProject(p);
                ctx->insert(clip);
                // Starts again for each session, so "chapterIndex = 2" in the edits means the
                // second path passed in.
                qint64 chapter = 1;
                for (const QString &path : chapters) {
                    auto *s =
                        new Segment(path, {}, {}, chapter++, QStringLiteral("avc1"), 48000, 2);
                    s->setIsCopied(true);
                    s->setClip(clip);
                    ctx->insert(s);
                }
                return p;
            };
            Project *doomed = addSession(QDate(2025, 3, 14),
                                         {"2025-03-14/GX010042.MP4", "2025-03-14/GX020042.MP4"});
            Project *kept = addSession(QDate(2025, 3, 15), {"2025-03-15/GX010050.MP4"});
            QVERIFY(ctx->save().ok());
            // Read after the save, as these ids are used in the SQL and to find the session again.
            a = doomed->persistentId();
            b = kept->persistentId();
        }
        if (!edit.isEmpty()) {
            // Plain text replacement is used because sqlite3_exec takes no bound values. It also
            // runs several statements from one string, which the edit with two updates needs.
            const QString sql = QString(edit)
                                    .replace(":A", QString::number(a))
                                    .replace(":B", QString::number(b))
                                    .replace('@', QFileInfo(root).canonicalFilePath());
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
            char *message = nullptr;
            const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
            // The message is copied before it is freed. It stays null when the statement succeeds,
            // and sqlite3_free accepts null.
            const QString why = message ? QString::fromUtf8(message) : QString();
            sqlite3_free(message);
            sqlite3_close(db);
            // Checked last because a failing QVERIFY2 returns from the function, which would skip
            // the free and the close.
            QVERIFY2(rc == SQLITE_OK, qPrintable(why));
        }
        // A file no row in the store names, written only for the data row that expects it to stay.
        if (libraryAfter.contains("2025-03-14/notes.txt"))
            QVERIFY(writeFile(root + "/2025-03-14/notes.txt"));

        std::unique_ptr<ModelContainer> container;
        QVERIFY_TAKE(container, ModelContainer::open(store));
        ModelContext *ctx = container->mainContext();
        // The pointers from the first container are gone, so the session is looked up again by its
        // id.
        auto *doomed = static_cast<Project *>(ctx->object(Entity::Kind::Project, a));
        QVERIFY(doomed);
        auto services = test::makeTestServices(ctx, QUrl::fromLocalFile(root));
        ContentViewState state(services.get());
        state.deleteProject(doomed);
        QVERIFY(ctx->save().ok());

        QStringList files = filesBelow(root);
        // The store's own files are left out of this comparison, so the expected lists name
        // footage and notes alone.
        files.removeIf([](const QString &f) { return f.startsWith("metadata.sqlite"); });
        QCOMPARE(files, libraryAfter);
        // The other session's rows are as they were, and the footage they name is there.
        container.reset();
        QVERIFY_TAKE(container, ModelContainer::open(store));
        ctx = container->mainContext();
        QCOMPARE(ctx->projects().size(), 1);
        QCOMPARE(ctx->projects().first()->persistentId(), b);
        // Goes through all segments left in the store and not through the session's clips, so
        // those of a clip without a session are checked too.
        for (Entity *e : ctx->objects(Entity::Kind::Segment)) {
            const auto *s = static_cast<Segment *>(e);
            // An edited row may hold a full path, as in "by its full path"; other paths are
            // relative to the root.
            const QString path =
                QDir::isAbsolutePath(s->filePath()) ? s->filePath() : root + '/' + s->filePath();
            QVERIFY2(QFileInfo::exists(path), qPrintable(s->filePath()));
            if (!s->proxyPath().isEmpty())
                QVERIFY2(QFileInfo::exists(root + '/' + s->proxyPath()),
                         qPrintable(s->proxyPath()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSessionDeletion)
#include "tst_sessiondeletion.moc"
