#include "OneSessionLibrary.h"
#include "ResultChecks.h"
#include "WaterFootage.h"
#include "media/ColourAnalyser.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

// The background analysis: clips queued once each, worked through off the main thread, the
// result written to the clip; the proxies decoded where all are on disk; a clip whose footage
// cannot be decoded left unanalysed; an analyser destroyed with work queued.
class TestColourAnalyser : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_water;
    QString m_air;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY_TAKE(m_water, makeWaterFootage(m_dir.path(), QStringLiteral("water.mp4"), true, 2));
        QVERIFY_TAKE(m_air, makeWaterFootage(m_dir.path(), QStringLiteral("air.mp4"), false, 2));
    }

    void analysesQueuedClipsInTheBackground()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        Clip *water = library.addClip(QStringLiteral("Reef"), {m_water}, 0, 2);
        Clip *air = library.addClip(QStringLiteral("Boat"), {m_air}, 0, 0);
        // Its proxy is the water footage: the proxy is what is decoded.
        Clip *proxied = library.addClip(QStringLiteral("Wreck"), {m_air}, 0, 2);
        proxied->segments().first()->setProxyPath(m_water);
        Clip *broken = library.addClip(QStringLiteral("Gone"), {m_dir.filePath("none.mp4")}, 0, 2);

        media::ColourAnalyser analyser(library.rootUrl().toLocalFile());
        QSignalSpy analysed(&analyser, &media::ColourAnalyser::clipAnalysed);
        QSignalSpy failed(&analyser, &media::ColourAnalyser::clipFailed);
        analyser.analyseMissing({water, air, proxied, broken});
        // Asked for again while in hand (its trim changed): analysed again; queued ones once.
        analyser.analyse(water);
        analyser.analyse(air);
        QVERIFY(analyser.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!analyser.isBusy(), 20000);
        QCOMPARE(analysed.size(), 4);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().value<Clip *>(), broken);

        QVERIFY(water->looksUnderwater());
        QVERIFY(water->colourCorrection().isActive());
        QVERIFY(air->isColourAnalysed() && !air->looksUnderwater());
        QVERIFY(!air->colourCorrection().isActive());
        QVERIFY(proxied->looksUnderwater());
        QVERIFY(!broken->isColourAnalysed());
        QCOMPARE(media::ColourAnalyser::sourcesOf(*proxied, library.rootUrl().toLocalFile()),
                 QStringList{m_water});

        // Analysed clips are not queued again by analyseMissing.
        analyser.analyseMissing({water, air});
        QVERIFY(!analyser.isBusy());
    }

    void goesWithWorkQueued()
    {
        OneSessionLibrary library;
        QVERIFY2(library.isValid(), qPrintable(library.error()));
        QList<Clip *> clips;
        for (int i = 0; i < 6; ++i)
            clips << library.addClip(QStringLiteral("Clip %1").arg(i), {m_water}, 0, 2);
        {
            media::ColourAnalyser analyser(library.rootUrl().toLocalFile());
            analyser.analyseMissing(clips);
            QVERIFY(analyser.isBusy());
        }
        // Nothing arrives for the analyser that went.
        QCoreApplication::processEvents();
        QVERIFY(!clips.last()->isColourAnalysed());
    }
};

QTEST_GUILESS_MAIN(TestColourAnalyser)
#include "tst_colouranalyser.moc"
