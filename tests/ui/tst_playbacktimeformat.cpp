/*
 * Feeds formatTime a table of second counts and compares each result with the exact text expected,
 * on a test main that creates no application object.
 */
#include "ui/PlaybackTimeFormat.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace tarnwick::ui;

class TestPlaybackTimeFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsMinutesAndSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("truncated, not rounded") << 65.9 << "1:05";
        // Rounding would push this row over to the next minute; cutting off the fraction keeps it
        // at 59 seconds.
        QTest::newRow("just below a minute") << 59.999 << "0:59";
        // Minutes run on past 59: 3725 = 62 * 60 + 5.
        QTest::newRow("no hours") << 3725.0 << "62:05";
        QTest::newRow("half of 125.4 s") << 125.4 * 0.5 << "1:02";
        QTest::newRow("125.4 s") << 125.4 << "2:05";
        QTest::newRow("negative") << -0.5 << "0:00";
        QTest::newRow("not a number") << std::nan("") << "0:00";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0:00";
    }
    void formatsMinutesAndSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatTime(seconds), text);
    }
};

QTEST_APPLESS_MAIN(TestPlaybackTimeFormat)
#include "tst_playbacktimeformat.moc"
