#include "model/Delay.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <memory>

using namespace tarnwick;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

namespace {

// Delays named a, b, c on one manual clock, each logging "name@ms" when it ends.
struct Delays {
    ManualClock clock;
    QStringList ended;
    std::unique_ptr<Delay> a = make("a", 100ms);
    std::unique_ptr<Delay> b = make("b", 200ms);
    std::unique_ptr<Delay> c = make("c", 100ms);

    std::unique_ptr<Delay> make(const QString &name, Ms interval)
    {
        auto delay = std::make_unique<Delay>(interval, &clock);
        QObject::connect(delay.get(), &Delay::elapsed, [this, name] {
            ended << name + '@' + QString::number(clock.now().count());
        });
        return delay;
    }
    Delay &named(QChar name) { return name == 'a' ? *a : name == 'b' ? *b : *c; }
};

} // namespace

class TestDelay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "+N" moves the clock on by N ms, "x" starts delay x (again), "-x" stops it.
    // a and c wait 100 ms, b 200 ms.
    void manualClock_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("ended");
        // The delays still waiting at the end.
        QTest::addColumn<QString>("waiting");

        QTest::newRow("ends at its end, not before")
            << QStringList{"a", "+99"} << QStringList{} << QString("a");
        QTest::newRow("ends once, at its own time")
            << QStringList{"a", "+1000"} << QStringList{"a@100"} << QString();
        QTest::newRow("starting again counts from then")
            << QStringList{"a", "+60", "a", "+60", "+40"} << QStringList{"a@160"} << QString();
        QTest::newRow("started again after it ended, it ends again")
            << QStringList{"a", "+100", "a", "+100"} << QStringList{"a@100", "a@200"} << QString();
        QTest::newRow("time before a start does not count")
            << QStringList{"+1000", "a", "+99", "+1"} << QStringList{"a@1100"} << QString();
        QTest::newRow("stopped, it never ends")
            << QStringList{"a", "+50", "-a", "+1000"} << QStringList{} << QString();
        QTest::newRow("stopped and started again")
            << QStringList{"a", "-a", "+50", "a", "+1000"} << QStringList{"a@150"} << QString();
        QTest::newRow("in the order of their ends")
            << QStringList{"b", "a", "+1000"} << QStringList{"a@100", "b@200"} << QString();
        QTest::newRow("ending together, in the order started")
            << QStringList{"c", "a", "+1000"} << QStringList{"c@100", "a@100"} << QString();
        QTest::newRow("one step past several ends")
            << QStringList{"a", "+50", "b", "c", "+500"} << QStringList{"a@100", "c@150", "b@250"}
            << QString();
        QTest::newRow("part way: the later one still waits")
            << QStringList{"a", "b", "+150"} << QStringList{"a@100"} << QString("b");
        QTest::newRow("a negative step stands still")
            << QStringList{"a", "+-500", "+99"} << QStringList{} << QString("a");
    }

    void manualClock()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, ended);
        QFETCH(QString, waiting);
        Delays delays;
        for (const QString &step : steps) {
            if (step.startsWith('+'))
                delays.clock.advance(Ms(step.mid(1).toInt()));
            else if (step.startsWith('-'))
                delays.named(step.at(1)).stop();
            else
                delays.named(step.at(0)).start();
        }
        QCOMPARE(delays.ended, ended);
        QString active;
        for (const QChar name : {QChar('a'), QChar('b'), QChar('c')})
            if (delays.named(name).isActive())
                active += name;
        QCOMPARE(active, waiting);
        QCOMPARE(delays.clock.waitingCount(),
                 int(delays.a->isActive()) + int(delays.b->isActive()) + int(delays.c->isActive()));
    }

    // What a handler does on the way takes effect within the same step.
    void handlersMayStartStopAndDeleteDelays()
    {
        Delays delays;
        // a starts c (ends 100 ms later), c deletes b before b's end.
        QObject::connect(delays.a.get(), &Delay::elapsed, [&] { delays.c->start(); });
        QObject::connect(delays.c.get(), &Delay::elapsed, [&] { delays.b.reset(); });
        delays.a->start();
        delays.b->start();
        delays.b->setInterval(300ms);
        delays.b->start(); // the new interval from this start
        delays.clock.advance(1s);
        QCOMPARE(delays.ended, QStringList({"a@100", "c@200"}));
        QCOMPARE(delays.clock.now(), 1000ms);
        QCOMPARE(delays.clock.waitingCount(), 0);

        // A delay that deletes itself as it ends, and one whose clock is gone before it.
        auto clock = std::make_unique<ManualClock>();
        auto self = std::make_unique<Delay>(10ms, clock.get());
        QObject::connect(self.get(), &Delay::elapsed, [&] { self.reset(); });
        self->start();
        clock->advance(10ms);
        QVERIFY(!self);
        Delay orphan(10ms, clock.get());
        clock.reset();
        orphan.start(); // time stands still for it
        QVERIFY(orphan.isActive());
        orphan.stop();
        QVERIFY(!orphan.isActive());
    }

    void realClock()
    {
        Delay delay(1ms);
        QSignalSpy ended(&delay, &Delay::elapsed);
        delay.start();
        QVERIFY(delay.isActive());
        QVERIFY(ended.wait());
        QVERIFY(!delay.isActive());
        // Started again while it waits: it still ends once.
        delay.setInterval(20ms);
        delay.start();
        delay.start();
        QVERIFY(ended.wait());
        QCOMPARE(ended.size(), 2);
        delay.stop();
        QVERIFY(!delay.isActive());
    }
};

QTEST_GUILESS_MAIN(TestDelay)
#include "tst_delay.moc"
