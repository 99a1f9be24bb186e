#include "review/Debounce.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick;
using namespace std::chrono_literals;

// The wait before a trim's rebuild, on held time: it runs out once, a whole interval after
// the last start, never after a stop; and on the event loop's time when not held.
class TestDebounce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldTime_data()
    {
        // Steps: "start", "stop", "hold", or "+N" (N ms pass); the timeouts seen after each.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("timeouts");
        QTest::newRow("runs out once, a whole interval after the start")
            << QStringList{"hold", "start", "+299", "+1", "+1000"} << QList<int>{0, 0, 0, 1, 1};
        QTest::newRow("a start within the interval waits from itself")
            << QStringList{"hold", "start", "+200", "start", "+200", "+100"}
            << QList<int>{0, 0, 0, 0, 0, 1};
        QTest::newRow("a stop ends the wait")
            << QStringList{"hold", "start", "+100", "stop", "+1000"} << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("started again after running out")
            << QStringList{"hold", "start", "+300", "start", "+300"} << QList<int>{0, 0, 1, 1, 2};
        QTest::newRow("held while running: the wait starts again on held time")
            << QStringList{"start", "hold", "+299", "+1"} << QList<int>{0, 0, 0, 1};
        QTest::newRow("time that passes before a start does not count")
            << QStringList{"hold", "+1000", "start", "+299", "+1"} << QList<int>{0, 0, 0, 0, 1};
    }
    void heldTime()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, timeouts);
        Debounce delay(300ms);
        QSignalSpy ran(&delay, &Debounce::timeout);
        for (int i = 0; i < steps.size(); ++i) {
            const QString &step = steps[i];
            if (step == QLatin1String("start"))
                delay.start();
            else if (step == QLatin1String("stop"))
                delay.stop();
            else if (step == QLatin1String("hold"))
                delay.holdTime();
            else
                delay.advance(std::chrono::milliseconds(step.mid(1).toInt()));
            QVERIFY2(ran.count() == timeouts[i],
                     qPrintable(QStringLiteral("after step %1: %2").arg(i).arg(ran.count())));
        }
        // Pending exactly while started and not yet run out.
        QCOMPARE(delay.isActive(), steps.last() == QLatin1String("start"));
    }

    // Unheld, the event loop's time runs it out.
    void eventLoopTime()
    {
        Debounce delay(1ms);
        QSignalSpy ran(&delay, &Debounce::timeout);
        delay.start();
        QVERIFY(delay.isActive());
        QVERIFY(ran.wait());
        QCOMPARE(ran.count(), 1);
        QVERIFY(!delay.isActive());
    }
};

QTEST_GUILESS_MAIN(TestDebounce)
#include "tst_debounce.moc"
