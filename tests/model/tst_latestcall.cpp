#include "model/LatestCall.h"

#include <QMap>
#include <QStringList>
#include <QTest>
#include <memory>

using namespace tarnwick;

class TestLatestCall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "a" takes ticket a for a new call, "=a" ticket a joins the latest call, "-"
    // supersedes every ticket, "x" ends the owner, "#" ends the counter. `wanted` lists the
    // tickets that still pass at the end.
    void tickets_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("wanted");

        QTest::newRow("the only call is wanted") << QStringList{"a"} << QString("a");
        QTest::newRow("a later call drops the earlier") << QStringList{"a", "b"} << QString("b");
        QTest::newRow("many calls: only the last") << QStringList{"a", "b", "c"} << QString("c");
        QTest::newRow("superseded: none") << QStringList{"a", "-"} << QString();
        QTest::newRow("a call after superseding is wanted")
            << QStringList{"a", "-", "b"} << QString("b");
        QTest::newRow("joining shares the latest call's fate")
            << QStringList{"a", "=b"} << QString("ab");
        QTest::newRow("joining after superseding: wanted until the next")
            << QStringList{"a", "-", "=b"} << QString("b");
        QTest::newRow("a new call drops the joined ones")
            << QStringList{"=a", "=b", "c"} << QString("c");
        QTest::newRow("owner gone: none") << QStringList{"a", "x"} << QString();
        QTest::newRow("counter gone: none") << QStringList{"a", "#"} << QString();
    }

    void tickets()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, wanted);
        auto owner = std::make_unique<QObject>();
        auto calls = std::make_unique<LatestCall>();
        QMap<QChar, LatestCall::Ticket> tickets;
        for (const QString &step : steps) {
            if (step == "-")
                calls->supersede();
            else if (step == "x")
                owner.reset();
            else if (step == "#")
                calls.reset();
            else if (step.startsWith('='))
                tickets[step.at(1)] = calls->current(owner.get());
            else
                tickets[step.at(0)] = calls->next(owner.get());
        }
        QString passing;
        for (auto it = tickets.cbegin(); it != tickets.cend(); ++it) {
            const LatestCall::Ticket &ticket = it.value();
            if (ticket)
                passing += it.key();
            // Passing is exactly both halves.
            QCOMPARE(bool(ticket), ticket.isLatest() && ticket.ownerLives());
            QCOMPARE(ticket.ownerLives(), owner != nullptr);
        }
        QCOMPARE(passing, wanted);
    }

    // The two halves are told apart: a caller may still want to know why.
    void halvesApart()
    {
        auto owner = std::make_unique<QObject>();
        LatestCall calls;
        const LatestCall::Ticket first = calls.next(owner.get());
        const LatestCall::Ticket second = calls.next(owner.get());
        QVERIFY(!first.isLatest());
        QVERIFY(first.ownerLives());
        owner.reset();
        QVERIFY(second.isLatest());
        QVERIFY(!second.ownerLives());
        QVERIFY(!second);

        // A ticket of no call, and one taken with no owner.
        QVERIFY(!LatestCall::Ticket());
        QVERIFY(!LatestCall::Ticket().isLatest());
        const LatestCall::Ticket ownerless = calls.next(nullptr);
        QVERIFY(ownerless.isLatest());
        QVERIFY(!ownerless);
    }
};

QTEST_GUILESS_MAIN(TestLatestCall)
#include "tst_latestcall.moc"
