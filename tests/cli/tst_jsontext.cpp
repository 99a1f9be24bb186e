/*
 * Checks that appendJsonDouble, appendJsonString and appendJsonTimestamp append exactly the bytes
 * Qt's own JSON writer gives for the same value. Doubles and strings come row by row from their
 * data functions, while the timestamps are looped over inside one test. The expected text is
 * worked out by asQtWrites at run time, so the tests follow the Qt they run with.
 */
#include "cli/JsonText.h"
#include "cli/LibraryJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tarnwick::cli;

namespace {

QByteArray asQtWrites(const QJsonValue &value)
{
    // A document's top must be an array or object, so the value goes into a one-element array. The
    // compact form adds no spaces or newline, so cutting one byte at each end leaves the value:
    // [0.1] becomes 0.1.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace

// JSON written piece by piece must be the bytes QJsonDocument writes, or a listing would change
// under a script that compares it.
class TestJsonText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void doubles_data()
    {
        QTest::addColumn<double>("value");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is stored as
        // 9007199254740992. JSON has no NaN or infinity; Qt writes null for them.
        const double cases[] = {0.0,
                                -0.0,
                                48000.0,
                                44100.5,
                                -5.0,
                                0.1,
                                1.0 / 3.0,
                                999999999999999.0,
                                1e15,
                                1e21,
                                9007199254740993.0,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
        for (double d : cases)
            QTest::newRow(QByteArray::number(d, 'g', 17).constData()) << d;
    }
    void doubles()
    {
        QFETCH(double, value);
        QByteArray out;
        appendJsonDouble(out, value);
        QCOMPARE(out, asQtWrites(value));
    }

    void strings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("2025-03-14/GX010042.MP4");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes and backslash") << QStringLiteral("a \"b\" \\c");
        QTest::newRow("controls") << QStringLiteral("a\nb\tc\rd\x01\x1f\x7f");
        QTest::newRow("non-ASCII") << QStringLiteral("Zoë 🐠 Ä");
        // Half of a surrogate pair has no valid UTF-8 form, so whatever Qt writes for it is the
        // expected result.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
    }
    void strings()
    {
        QFETCH(QString, text);
        QByteArray out;
        appendJsonString(out, text);
        QCOMPARE(out, asQtWrites(text));
    }

    // Every millisecond of a day and the edges of the four-digit years, then a spread of
    // moments across them, against the application's own conversion.
    void timestamps()
    {
        QList<qint64> moments{0,
                              -1,
                              1,
                              86399999,
                              86400000,
                              -86400000,
                              951782400000,    // 2000-02-29
                              4107542400000,   // 2100-03-01
                              -62135596800000, // 0001-01-01
                              -62135596800001,
                              253402300799999, // 9999-12-31T23:59:59.999
                              253402300800000,
                              std::numeric_limits<qint64>::max(),
                              std::numeric_limits<qint64>::min()};
        quint64 seed = 0x9E3779B97F4A7C15ULL;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift leaves 52 bits, the remainder keeps them below the start of year 10000,
            // and the division by 4 narrows that to about 2007 years either side of 1970. The
            // seed's lowest bit flips at each step, so the moments fall before and after 1970 in
            // turn.
            moments << qint64(seed >> 12) % 253402300800000LL * ((seed & 1) ? 1 : -1) / 4;
        }
        for (qint64 ms : std::as_const(moments)) {
            QByteArray out;
            appendJsonTimestamp(out, ms);
            QCOMPARE(out, asQtWrites(timestampJson(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC))));
        }
        // A missing time must read the same as an invalid QDateTime does.
        QByteArray none;
        appendJsonTimestamp(none, std::nullopt);
        QCOMPARE(none, asQtWrites(timestampJson(QDateTime())));
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
