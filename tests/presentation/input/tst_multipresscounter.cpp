/*
 * Checks how presses close together in time are gathered into single, double or triple decisions,
 * on a clock moved by hand so that no test sleeps. In the table-driven test, replay() couples a
 * counter to a Delay on that clock, feeds it the press times and returns a log that is compared
 * with the expected strings. The second test calls the counter directly, with neither clock nor
 * wait.
 */
#include "model/Delay.h"
#include "presentation/MultiPressCounter.h"

#include <QList>
#include <QStringList>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::presentation;
using Outcome = MultiPressCounter::Outcome;

namespace {

QString nameOf(Outcome outcome)
{
    // Without a default, compilers that check enum switches can point out an enumerator added
    // later; a value outside these four gives an empty name.
    switch (outcome) {
    case Outcome::None:
        return QStringLiteral("none");
    case Outcome::SinglePress:
        return QStringLiteral("single");
    case Outcome::DoublePress:
        return QStringLiteral("double");
    case Outcome::TriplePress:
        return QStringLiteral("triple");
    }
    return {};
}

// Replays presses at the given times (ms) on a manual clock, running the wait as its owner
// does: cancelled on every press and started again while a decision is pending. Gives each
// decision as "outcome@ms".
QStringList replay(const QList<int> &pressTimes)
{
    ManualClock clock;
    MultiPressCounter counter;
    Delay wait(MultiPressCounter::window, &clock);
    QStringList decisions;
    // Stamps the decision with the clock's time at the call. The table expects single@280 although
    // the clock is moved on by an hour, so the clock must read the due time while the wait
    // elapses.
    const auto decide = [&](Outcome outcome) {
        decisions << nameOf(outcome) + '@' + QString::number(clock.now().count());
    };
    QObject::connect(&wait, &Delay::elapsed, [&] { decide(counter.windowElapsed()); });
    for (int at : pressTimes) {
        // Time moves before stop(), so a wait that falls due on the way decides first: with
        // presses at 0 and 281, single@280 is logged before the second press counts.
        clock.advance(std::chrono::milliseconds(at) - clock.now());
        wait.stop();
        const Outcome outcome = counter.press();
        if (outcome != Outcome::None)
            decide(outcome);
        if (counter.isPending())
            wait.start();
    }
    // Outlasts the window, so a sequence still open after the last press is decided before the log
    // is returned.
    clock.advance(std::chrono::hours(1));
    return decisions;
}

} // namespace

class TestMultiPressCounter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decidesByPressTimes_data()
    {
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QStringList>("decisions");

        QTest::newRow("one press") << QList<int>{0} << QStringList{"single@280"};
        QTest::newRow("two presses 0.2 s apart") << QList<int>{0, 200} << QStringList{"double@480"};
        QTest::newRow("three presses: at once, nothing for the first two")
            << QList<int>{0, 200, 400} << QStringList{"triple@400"};
        QTest::newRow("window measured from the latest press")
            << QList<int>{0, 270, 540} << QStringList{"triple@540"};
        // The third press decides at 200; the fourth opens a new sequence that ends at 300 + 280 =
        // 580.
        QTest::newRow("fourth press starts a new sequence")
            << QList<int>{0, 100, 200, 300} << QStringList{"triple@200", "single@580"};
        QTest::newRow("five presses")
            << QList<int>{0, 100, 200, 300, 400} << QStringList{"triple@200", "double@680"};
        QTest::newRow("six presses")
            << QList<int>{0, 100, 200, 300, 400, 500} << QStringList{"triple@200", "triple@500"};
        QTest::newRow("just inside the window") << QList<int>{0, 279} << QStringList{"double@559"};
        QTest::newRow("just outside the window")
            << QList<int>{0, 281} << QStringList{"single@280", "single@561"};
        QTest::newRow("a pause splits the sequence")
            << QList<int>{0, 200, 500} << QStringList{"double@480", "single@780"};
        QTest::newRow("no presses") << QList<int>{} << QStringList{};
    }

    void decidesByPressTimes()
    {
        QFETCH(QList<int>, presses);
        QFETCH(QStringList, decisions);
        QCOMPARE(replay(presses), decisions);
    }

    void strayOrResetWaitDecidesNothing()
    {
        MultiPressCounter counter;
        QCOMPARE(counter.windowElapsed(), Outcome::None);

        QCOMPARE(counter.press(), Outcome::None);
        QCOMPARE(counter.press(), Outcome::None);
        QVERIFY(counter.isPending());
        counter.reset();
        QVERIFY(!counter.isPending());
        QCOMPARE(counter.windowElapsed(), Outcome::None);
        // A reset sequence does not count towards the next one.
        QCOMPARE(counter.press(), Outcome::None);
        // One, not three: the two presses before reset() are gone.
        QCOMPARE(counter.count(), 1);
        QCOMPARE(counter.windowElapsed(), Outcome::SinglePress);
        QCOMPARE(counter.count(), 0);
    }
};

QTEST_APPLESS_MAIN(TestMultiPressCounter)
#include "tst_multipresscounter.moc"
