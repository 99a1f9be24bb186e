/*
 * Checks how a result carries either a value or a failure message, through two small helpers and
 * through results built directly. The helpers return a plain value, a Failure or empty braces and
 * leave the conversion to the return statement, so the cases also show that callers need no
 * wrapping. Data tables cover wording and fallback values; the plain cases cover results without a
 * value and values that can only be moved.
 */
#include "model/Result.h"

#include <QStringList>
#include <QTest>
#include <memory>

using namespace tarnwick;

namespace {

Result<int> parsed(const QString &text)
{
    // Success comes back through ok, because toInt() returns 0 both for "0" and for text it cannot
    // read.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return Failure::because(QStringLiteral("“%1” is not a number").arg(text),
                                QStringLiteral("invalid digits"));
    return value;
}

Result<> checked(int value)
{
    if (value < 0)
        return Failure{QStringLiteral("negative")};
    return {};
}

} // namespace

class TestResult : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");

        QTest::newRow("a value") << "42" << true << 42 << QString();
        // Zero is a value like any other, not a failure.
        QTest::newRow("a value that is zero") << "0" << true << 0 << QString();
        // A failing row expects -1 because answers() passes -1 to valueOr() as the fallback.
        QTest::newRow("a failure carries its reason")
            << "4x" << false << -1 << QString("“4x” is not a number: invalid digits");
        QTest::newRow("an empty text fails too")
            << "" << false << -1 << QString("“” is not a number: invalid digits");
    }

    void answers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        QFETCH(QString, error);
        const Result<int> result = parsed(text);
        QCOMPARE(result.ok(), ok);
        QCOMPARE(result.error(), error);
        QCOMPARE(result.valueOr(-1), value);
        // value() and * are read only when there is a value; failing rows end with the fallback
        // check.
        if (ok) {
            QCOMPARE(result.value(), value);
            QCOMPARE(*result, value);
        }
    }

    void failureWording_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("with a reason") << "cannot open"
                                       << "No such file"
                                       << "cannot open: No such file";
        QTest::newRow("without one, no dangling colon") << "cannot open"
                                                        << ""
                                                        << "cannot open";
    }

    void failureWording()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        QCOMPARE(Failure::because(what, reason).message, message);
    }

    // A failure with no words is still a failure; done has no error.
    void doneOrFailed()
    {
        QVERIFY(checked(3).ok());
        QVERIFY(checked(3).error().isEmpty());
        QVERIFY(!checked(-3).ok());
        QCOMPARE(checked(-3).error(), QString("negative"));
        const Result<> silent = Failure{};
        QVERIFY(!silent.ok());
        const Result<QString> silentValue = Failure{};
        QVERIFY(!silentValue.ok());
        // A Result<int> built from nothing has no value and counts as failed, unlike Result<>,
        // where checked() returns {} for success.
        QVERIFY(!Result<int>().ok());
        const Result<QString> emptyValue = QString();
        QVERIFY(emptyValue.ok());
    }

    // Values that only move are handed over, not copied.
    void moveOnlyValues()
    {
        Result<std::unique_ptr<int>> result = std::make_unique<int>(7);
        QVERIFY(result.ok());
        QCOMPARE(*result.value(), 7);
        // Calling value() on an rvalue moves the pointer out, so taken owns the 7 from here on.
        std::unique_ptr<int> taken = std::move(result).value();
        QCOMPARE(*taken, 7);
    }
};

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
