/*
 * Takes file names as raw bytes, turns a path holding each one into a file URL and back, and
 * demands the same bytes at the end, even where they are not valid UTF-8. A table row supplies the
 * bytes, whether Qt alone would keep them, and two texts: a readable one in which stray bytes
 * appear as Latin-1 characters, and an escaped one that spells out stray bytes, control bytes and
 * backslashes.
 */
#include "import/NativeNames.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::importing;

// Paths as bytes through file URLs, and the names a library and a message give them.
class TestNativeNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("keptByQt");
        QTest::addColumn<QString>("readable");
        QTest::addColumn<QString>("escaped");

        QTest::newRow("ascii") << QByteArray("GX010042.MP4") << true
                               << QStringLiteral("GX010042.MP4") << QStringLiteral("GX010042.MP4");
        QTest::newRow("utf-8") << QByteArray("\xC3\xBC.mp4") << true << QStringLiteral("\u00FC.mp4")
                               << QStringLiteral("\u00FC.mp4");
        QTest::newRow("latin-1") << QByteArray("a\xE4.mp4") << false
                                 << QStringLiteral("a\u00E4.mp4") << QStringLiteral("a\\xE4.mp4");
        // C3 BC decodes as one character, while the lone FC is not UTF-8 and is read as Latin-1.
        // Both come out as the same letter in the readable name, so only the escaped name tells
        // them apart.
        QTest::newRow("both in one name")
            << QByteArray("\xC3\xBC\xFC.mp4") << false << QStringLiteral("\u00FC\u00FC.mp4")
            << QStringLiteral("\u00FC\\xFC.mp4");
        // C0 AF is an overlong form of "/". Decoding it leniently would put a path separator
        // inside a file name.
        QTest::newRow("overlong slash")
            << QByteArray("a\xC0\xAF.mp4") << false << QStringLiteral("a\u00C0\u00AF.mp4")
            << QStringLiteral("a\\xC0\\xAF.mp4");
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80.mp4") << false << QStringLiteral("\u00ED\u00A0\u0080.mp4")
            << QStringLiteral("\\xED\\xA0\\x80.mp4");
        QTest::newRow("cut sequence")
            << QByteArray("x\xE2\x82") << false << QStringLiteral("x\u00E2\u0082")
            << QStringLiteral("x\\xE2\\x82");
        // The backslash is escaped too, so a literal one cannot be mistaken for the start of an
        // escape.
        QTest::newRow("url characters")
            << QByteArray("a%20#?b\\.mp4") << true << QStringLiteral("a%20#?b\\.mp4")
            << QStringLiteral("a%20#?b\\x5C.mp4");
        QTest::newRow("control byte")
            << QByteArray("a\nb.mp4") << true << QStringLiteral("a\nb.mp4")
            << QStringLiteral("a\\x0Ab.mp4");
    }

    void names()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, keptByQt);
        QFETCH(QString, readable);
        QFETCH(QString, escaped);

        const QByteArray path = "/card/DCIM/" + name;
        QCOMPARE(isKeptByQt(path), keptByQt);
        const QUrl url = urlFromNativePath(path);
        QVERIFY(url.isValid());
        QVERIFY(url.isLocalFile());
        QCOMPARE(nativePathOf(url), path);
        // Through text and back, as URLs travel in signals and settings.
        QCOMPARE(nativePathOf(QUrl(url.toString(QUrl::FullyEncoded))), path);
        // For other rows fromUtf8 would put replacement characters in place of the stray bytes, so
        // Qt's own URL is no reference there.
        if (keptByQt)
            QCOMPARE(url, QUrl::fromLocalFile(QString::fromUtf8(path)));
        QCOMPARE(readableName(name), readable);
        QCOMPARE(libraryFileName(url), readable);
        QCOMPARE(escapedName(name), escaped);
    }
};

QTEST_GUILESS_MAIN(TestNativeNames)
#include "tst_native_names.moc"
