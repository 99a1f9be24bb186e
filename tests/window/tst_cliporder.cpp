/*
 * Tests moving clips at two levels. movedRows runs on five letters, with the expected string given
 * by each data row. ContentViewState::moveClips then runs on a stored session, and its effect is
 * read back from the clips' order values, the state's clip list and the context's unsaved changes.
 */
#include "ResultChecks.h"
#include "TestServices.h"
#include "window/ClipOrdering.h"
#include "window/ContentViewState.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::window;

class TestClipOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The usual list move: the moved rows keep their order and land before the row that was
    // at the destination, counted in the list as it was.
    void movesRowsLikeAList_data()
    {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("after");
        QTest::newRow("last to the top") << QList<int>{4} << 0 << "EABCD";
        QTest::newRow("first to the end") << QList<int>{0} << 5 << "BCDEA";
        // The 3 is counted with B still in place, so it means "before D". Once B is taken out that
        // gap is index 2, and inserting there gives ACBDE.
        QTest::newRow("down by one") << QList<int>{1} << 3 << "ACBDE";
        QTest::newRow("onto itself") << QList<int>{2} << 2 << "ABCDE";
        QTest::newRow("just below itself") << QList<int>{2} << 3 << "ABCDE";
        // A and E are both taken out and put before C, which leaves B ahead of them: B, A, E, C,
        // D.
        QTest::newRow("two apart, to the middle") << QList<int>{0, 4} << 2 << "BAECD";
        // Offsets act as a set read in list order: {3, 1, 3} moves B and D once each, B first.
        QTest::newRow("offsets in any order, repeated") << QList<int>{3, 1, 3} << 0 << "BDACE";
        QTest::newRow("offset out of range") << QList<int>{7} << 0 << "ABCDE";
        QTest::newRow("destination past the end") << QList<int>{0} << 9 << "BCDEA";
    }
    void movesRowsLikeAList()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(int, destination);
        QFETCH(QString, after);
        const QList<QChar> rows{'A', 'B', 'C', 'D', 'E'};
        const QList<QChar> moved = movedRows(rows, offsets, destination);
        QCOMPARE(QString(moved.constData(), moved.size()), after);
    }

    // A move renumbers every clip of the session, so gaps and repeated orders go at once; the
    // list follows and the change is left to the automatic saving.
    void moveRenumbersTheWholeSession()
    {
        QTemporaryDir dir;
        std::unique_ptr<ModelContainer> container;
        QVERIFY_TAKE(container, ModelContainer::open(dir.filePath("metadata.sqlite")));
        ModelContext *ctx = container->mainContext();
        auto *session = new Project(QDateTime::currentDateTimeUtc(), "2025-03-14");
        ctx->insert(session);
        auto *other = new Project(QDateTime::currentDateTimeUtc(), "2025-03-15");
        ctx->insert(other);
        QList<Clip *> clips;
        // A and B share order 5 and C leaves a gap after them, so the renumbering has both cases
        // to clear. The expected result needs A to list before B despite the tie.
        for (auto [title, order] : {std::pair{"A", 5}, {"B", 5}, {"C", 20}, {"D", 21}}) {
            auto *clip = new Clip(title, "", order);
            clip->setProject(session);
            ctx->insert(clip);
            clips << clip;
        }
        auto *elsewhere = new Clip("X", "", 40);
        elsewhere->setProject(other);
        ctx->insert(elsewhere);
        // Saved here so that the unsaved changes seen after the move come from the move alone.
        QVERIFY(ctx->save().ok());

        auto services = test::makeTestServices(ctx, QUrl::fromLocalFile(dir.path()));
        ContentViewState state(services.get());
        state.setSelectedProject(session);
        state.moveClips({2}, 1);
        QCOMPARE(clips[0]->order(), 0);
        QCOMPARE(clips[2]->order(), 1);
        QCOMPARE(clips[1]->order(), 2);
        QCOMPARE(clips[3]->order(), 3);
        QCOMPARE(elsewhere->order(), 40);
        QStringList listed;
        for (Entity *e : state.clips()->items())
            listed << static_cast<Clip *>(e)->title();
        QCOMPARE(listed, QStringList({"A", "C", "B", "D"}));
        QVERIFY(ctx->hasChanges());
        // The test does not save after the move; this waits, with events running, until something
        // else has.
        QTRY_VERIFY(!ctx->hasChanges());
    }
};

QTEST_GUILESS_MAIN(TestClipOrder)
#include "tst_cliporder.moc"
