/*
 * Tests which clips can be presented and how the window's state keeps up with them.
 * presentableClips is first run on loose clips that belong to no store. ContentViewState is then
 * run over an opened store, where edits made through the model's own setters must show in
 * canPresent at once, with no save or event loop between. The remaining tests cover leaving the
 * presentation phase and the import source labels.
 */
#include "ResultChecks.h"
#include "TestServices.h"
#include "model/PresentableClips.h"
#include "window/ContentViewState.h"

#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::window;

class TestPresentableClips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsReadyIncludedClipsByStableOrder()
    {
        struct Row {
            const char *title;
            const char *student;
            bool included;
            qint64 order;
        };
        // A clip stays if it is included and both its title and student have more than white
        // space, and a no-break space counts as white space. That leaves orders 5, 3, 1 and 3,
        // listed as First (1), Tie A (3), Tie B (3), Late (5); the two ties keep the order they
        // came in.
        const Row rows[] = {
            {"Late", "Ana", true, 5},  {"Blank title", "  ", true, 1},
            {"   ", "Ben", true, 0},   {"Excluded", "Cai", false, 2},
            {"Tie A", "Dee", true, 3}, {"First", "Eve", true, 1},
            {"Tie B", "Fox", true, 3}, {"Nbsp", "\u00a0", true, 4},
        };
        QList<Clip *> clips;
        // Owns the clips while the list above holds plain pointers. Each clip is its own
        // allocation, so those pointers stay valid when the vector grows.
        std::vector<std::unique_ptr<Clip>> owned;
        for (const Row &r : rows) {
            owned.push_back(std::make_unique<Clip>(QString::fromUtf8(r.title),
                                                   QString::fromUtf8(r.student), r.order));
            owned.back()->setWatchState(r.included);
            clips << owned.back().get();
        }
        QStringList titles;
        for (Clip *c : presentableClips(clips))
            titles << c->title();
        QCOMPARE(titles, QStringList({"First", "Tie A", "Tie B", "Late"}));
        QVERIFY(presentableClips({}).isEmpty());
    }

    void stateFollowsEditsOfTheSelectedSession()
    {
        QTemporaryDir dir;
        std::unique_ptr<ModelContainer> container;
        QVERIFY_TAKE(container, ModelContainer::open(dir.filePath("metadata.sqlite")));
        ModelContext *ctx = container->mainContext();
        auto *project = new Project(QDateTime::currentDateTimeUtc(), QStringLiteral("2025-03-14"));
        ctx->insert(project);
        // Starts with no student name, so selecting the session is not yet enough to present.
        auto *clip = new Clip(QStringLiteral("Descent"), QString(), 0);
        clip->setProject(project);
        ctx->insert(clip);

        auto services = test::makeTestServices(ctx, QUrl::fromLocalFile(dir.path()));
        ContentViewState state(services.get());
        QCOMPARE(state.appPhase(), AppPhase::Review);
        QCOMPARE(state.importSource(), ImportSource::Card);
        QVERIFY(!state.canPresent());
        QSignalSpy changed(&state, &ContentViewState::presentableClipsChanged);
        state.setSelectedProject(project);
        QVERIFY(!state.canPresent());
        clip->setStudentName(QStringLiteral("Ana"));
        // The state is asked right after the setter, so it has to follow the edit directly and not
        // through a queued event.
        QVERIFY(state.canPresent());
        QVERIFY(project->hasPresentableClips());
        clip->setWatchState(false);
        QVERIFY(!state.canPresent());
        QVERIFY(!project->hasPresentableClips());
        // Selecting, naming and excluding are the three steps since the spy was made. The count is
        // a lower bound, so extra signals do not fail the test.
        QVERIFY(changed.count() >= 3);

        // A clip added later is watched too.
        auto *second = new Clip(QStringLiteral("Ascent"), QStringLiteral("Ben"), 1);
        second->setProject(project);
        ctx->insert(second);
        // The first clip is still excluded, so the new one stands alone in the list.
        QCOMPARE(state.presentableClips(), QList<Clip *>{second});

        // Deleting the selected session clears both selections.
        state.setSelectedClip(second);
        // Removed through the context and not through the state, so the state has to notice by
        // itself that what it has selected is going.
        ctx->remove(project);
        QCOMPARE(state.selectedProject(), nullptr);
        QCOMPARE(state.selectedClip(), nullptr);
        QVERIFY(state.presentableClips().isEmpty());
    }

    // The presentation's late "back to review" (its screen going away) must not pull the
    // window out of a phase chosen since.
    void returnToReviewLeavesOnlyThePresentation_data()
    {
        QTest::addColumn<AppPhase>("phase");
        QTest::addColumn<AppPhase>("after");
        QTest::newRow("present") << AppPhase::Present << AppPhase::Review;
        QTest::newRow("import") << AppPhase::Import << AppPhase::Import;
        QTest::newRow("review") << AppPhase::Review << AppPhase::Review;
    }
    void returnToReviewLeavesOnlyThePresentation()
    {
        QFETCH(AppPhase, phase);
        QFETCH(AppPhase, after);
        // The order of these locals matters: they are destroyed in reverse, so the state goes
        // before the services it points to, and the store is closed before its folder is removed.
        QTemporaryDir dir;
        std::unique_ptr<ModelContainer> container;
        QVERIFY_TAKE(container, ModelContainer::open(dir.filePath("metadata.sqlite")));
        auto services =
            test::makeTestServices(container->mainContext(), QUrl::fromLocalFile(dir.path()));
        ContentViewState state(services.get());
        QCOMPARE(state.services(), services.get());
        state.setAppPhase(phase);
        state.returnToReview();
        QCOMPARE(state.appPhase(), after);
    }

    void importSourceLabels()
    {
        QCOMPARE(Phases::importSourceLabel(ImportSource::Card), QStringLiteral("SD Card"));
        QCOMPARE(Phases::importSourceLabel(ImportSource::Folder), QStringLiteral("Folder"));
    }
};

QTEST_GUILESS_MAIN(TestPresentableClips)
#include "tst_presentableclips.moc"
