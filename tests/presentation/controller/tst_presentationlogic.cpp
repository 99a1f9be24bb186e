/*
 * Checks the rules that turn a navigation command into a step, without a controller, player or
 * media. One table gives a command, the state, the clip index and whether the clip is prepared,
 * and each row's result from navigationStep is compared with the expected step. A separate test
 * covers restartGoesToPreviousClip, which settles by time what the table leaves open for a playing
 * clip.
 */
#include "TestTime.h"
#include "presentation/PresentationNavigation.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::presentation;

namespace {

using tarnwick::test::sec;

// Builds a time from whole ticks, so a test can sit exactly on a limit and one tick below it.
MediaTime units(qint64 value)
{
    return MediaTime::make(value, MediaTime::kPreferredTimescale);
}

} // namespace

Q_DECLARE_METATYPE(NavigationCommand)
Q_DECLARE_METATYPE(PresentationStateKind)
Q_DECLARE_METATYPE(NavigationStep)

class TestPresentationLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandsByState_data()
    {
        using C = NavigationCommand;
        using S = PresentationStateKind;
        using K = NavigationStep::Kind;
        QTest::addColumn<NavigationCommand>("command");
        QTest::addColumn<PresentationStateKind>("state");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<NavigationStep>("step");
        // A default step stands for "do nothing", so these rows also depend on the default kind
        // and index of NavigationStep.
        const NavigationStep nothing;
        auto enter = [](int i) { return NavigationStep{K::EnterTitleCard, i}; };

        for (S s : {S::None, S::TitleCard, S::Playing, S::Ended})
            QTest::addRow("start %d", int(s)) << C::Start << s << 2 << true << enter(0);
        QTest::newRow("advance, card")
            << C::Advance << S::TitleCard << 2 << true << NavigationStep{K::StartPlaying};
        // Unprepared, the card at 2 has nothing to play, so the command moves on to 3 instead of
        // starting it.
        QTest::newRow("advance, skipped card")
            << C::Advance << S::TitleCard << 2 << false << enter(3);
        QTest::newRow("advance, playing") << C::Advance << S::Playing << 2 << true << enter(3);
        QTest::newRow("advance, ended") << C::Advance << S::Ended << 2 << true << nothing;
        QTest::newRow("advance, none") << C::Advance << S::None << 0 << false << nothing;
        QTest::newRow("play, card")
            << C::PlayOrPause << S::TitleCard << 1 << true << NavigationStep{K::StartPlaying};
        QTest::newRow("play, skipped card")
            << C::PlayOrPause << S::TitleCard << 1 << false << enter(2);
        QTest::newRow("play, playing")
            << C::PlayOrPause << S::Playing << 1 << true << NavigationStep{K::TogglePause};
        QTest::newRow("play, ended") << C::PlayOrPause << S::Ended << 1 << true << nothing;
        QTest::newRow("play, none") << C::PlayOrPause << S::None << 0 << false << nothing;
        // navigationStep gets no clip count, so index + 1 may lie past the last clip; whoever
        // carries out the step has to handle that. Only the lower end is checked here: previous at
        // 0 does nothing.
        for (S s : {S::None, S::TitleCard, S::Playing, S::Ended}) {
            QTest::addRow("next %d", int(s)) << C::NextClip << s << 2 << true << enter(3);
            QTest::addRow("previous %d", int(s)) << C::PreviousClip << s << 2 << true << enter(1);
            QTest::addRow("previous at 0, %d", int(s))
                << C::PreviousClip << s << 0 << true << nothing;
        }
        QTest::newRow("go back, card")
            << C::GoToPreviousClip << S::TitleCard << 2 << true << enter(1);
        QTest::newRow("go back, first card")
            << C::GoToPreviousClip << S::TitleCard << 0 << true << nothing;
        QTest::newRow("go back, playing")
            << C::GoToPreviousClip << S::Playing << 2 << true << enter(1);
        // After the end, going back means the clip that just ended, so the index stays at 2 and
        // even index 0 gives a step.
        QTest::newRow("go back, ended") << C::GoToPreviousClip << S::Ended << 2 << true << enter(2);
        QTest::newRow("go back, ended, one clip")
            << C::GoToPreviousClip << S::Ended << 0 << true << enter(0);
        QTest::newRow("go back, none") << C::GoToPreviousClip << S::None << 2 << true << enter(1);
        QTest::newRow("restart, card")
            << C::SeekToStartOrPreviousClip << S::TitleCard << 2 << true << enter(1);
        QTest::newRow("restart, first card")
            << C::SeekToStartOrPreviousClip << S::TitleCard << 0 << true << nothing;
        // The step stays undecided because navigationStep is not told the playback position.
        QTest::newRow("restart, playing") << C::SeekToStartOrPreviousClip << S::Playing << 2 << true
                                          << NavigationStep{K::RestartOrPrevious};
        QTest::newRow("restart, ended")
            << C::SeekToStartOrPreviousClip << S::Ended << 2 << true << enter(2);
        // Unlike GoToPreviousClip, which enters 1 from this same state, this command does nothing
        // here.
        QTest::newRow("restart, none")
            << C::SeekToStartOrPreviousClip << S::None << 2 << true << nothing;
    }

    void commandsByState()
    {
        QFETCH(NavigationCommand, command);
        QFETCH(PresentationStateKind, state);
        QFETCH(int, index);
        QFETCH(bool, prepared);
        QFETCH(NavigationStep, step);
        const NavigationStep got = navigationStep(command, state, index, prepared);
        // The index is compared for every kind, so steps without a target must keep the default
        // index.
        QCOMPARE(int(got.kind), int(step.kind));
        QCOMPARE(got.index, step.index);
    }

    void restartWithinThreeSecondsGoesBack()
    {
        QVERIFY(restartGoesToPreviousClip(sec(2), 3));
        QVERIFY(!restartGoesToPreviousClip(sec(2), 0));
        QVERIFY(!restartGoesToPreviousClip(sec(5), 3));
        // The limit itself is already too late: 1800 ticks restarts the clip, 1799 still goes
        // back.
        QVERIFY(!restartGoesToPreviousClip(units(1800), 3));
        QVERIFY(restartGoesToPreviousClip(units(1799), 3));
    }
};

QTEST_GUILESS_MAIN(TestPresentationLogic)
#include "tst_presentationlogic.moc"
