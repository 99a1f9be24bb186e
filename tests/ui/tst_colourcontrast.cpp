#include "ui/ColourContrast.h"

#include <QTest>

using namespace tarnwick::ui;

// The contrast between two colours as the accessibility guidelines measure it, with the
// figures their own examples and the common palettes give.
class TestColourContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrast_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same colour") << QColor(0x3d, 0xae, 0xe9) << QColor(0x3d, 0xae, 0xe9) << 1.0;
        // The grey that just passes for body text on white.
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        // Dark channels lie on the straight part of the curve.
        QTest::newRow("#0a0a0a on black") << QColor(0x0a, 0x0a, 0x0a) << QColor(Qt::black) << 1.06;
        QTest::newRow("light text on a dark window")
            << QColor(0xfc, 0xfc, 0xfc) << QColor(0x2a, 0x2e, 0x32) << 13.33;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("pure green on black") << QColor(Qt::green) << QColor(Qt::black) << 15.3;
    }
    void contrast()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(contrastRatio(a, b))));
    }

    void luminanceOfThePrimaries()
    {
        QCOMPARE(relativeLuminance(Qt::black), 0.0);
        QVERIFY(qAbs(relativeLuminance(Qt::white) - 1.0) < 1e-9);
        QVERIFY(qAbs(relativeLuminance(Qt::red) - 0.2126) < 1e-9);
        QVERIFY(qAbs(relativeLuminance(Qt::green) - 0.7152) < 1e-9);
        QVERIFY(qAbs(relativeLuminance(Qt::blue) - 0.0722) < 1e-9);
    }

    // A text drawn at an opacity is seen as its mix with what lies under it.
    void blending_data()
    {
        QTest::addColumn<QColor>("over");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("seen");
        QTest::newRow("opaque") << QColor(Qt::white) << 1.0 << QColor(Qt::black)
                                << QColor(Qt::white);
        QTest::newRow("invisible")
            << QColor(Qt::white) << 0.0 << QColor(Qt::black) << QColor(Qt::black);
        QTest::newRow("half") << QColor(Qt::white) << 0.5 << QColor(Qt::black)
                              << QColor(128, 128, 128);
        QTest::newRow("the colour's own alpha counts")
            << QColor(255, 255, 255, 128) << 1.0 << QColor(Qt::black) << QColor(128, 128, 128);
    }
    void blending()
    {
        QFETCH(QColor, over);
        QFETCH(double, opacity);
        QFETCH(QColor, background);
        QFETCH(QColor, seen);
        const QColor got = blended(over, opacity, background);
        QVERIFY2(qAbs(got.red() - seen.red()) <= 1 && qAbs(got.green() - seen.green()) <= 1 &&
                     qAbs(got.blue() - seen.blue()) <= 1 && got.alpha() == 255,
                 qPrintable(got.name(QColor::HexArgb)));
    }

    // Text on a selection keeps the scheme's colour where it reads, else takes black or white,
    // whichever reads better there.
    void readableText_data()
    {
        QTest::addColumn<QColor>("preferred");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("the scheme's reads")
            << QColor(Qt::white) << QColor(0x1d, 0x4e, 0x89) << QColor(Qt::white);
        QTest::newRow("white on a mid blue falls short")
            << QColor(Qt::white) << QColor(0x30, 0x8c, 0xc6) << QColor(Qt::black);
        QTest::newRow("near white on a light blue")
            << QColor(0xfc, 0xfc, 0xfc) << QColor(0x3d, 0xae, 0xe9) << QColor(Qt::black);
        QTest::newRow("black on a dark red falls short")
            << QColor(Qt::black) << QColor(0x60, 0x10, 0x10) << QColor(Qt::white);
        // #707070 is a shade darker than the middle: white reads 4.7:1, black 4.2:1.
        QTest::newRow("grey on grey")
            << QColor(0x80, 0x80, 0x80) << QColor(0x70, 0x70, 0x70) << QColor(Qt::white);
    }
    void readableText()
    {
        QFETCH(QColor, preferred);
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        const QColor got = readableOn(preferred, background);
        QCOMPARE(got, expected);
        QVERIFY(contrastRatio(got, background) >= 4.5);
    }
};

QTEST_GUILESS_MAIN(TestColourContrast)
#include "tst_colourcontrast.moc"
