#include "CliRunner.h"
#include "SmallLibrary.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::test;

// tarnwick-cli list: what it writes of a library, byte for byte.
class TestCliList : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void listingIsByteForByteAsBefore()
    {
        const QString library = m_dir.filePath(QStringLiteral("small"));
        const QString failure = writeSmallLibrary(library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const CliRun r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.out, smallLibraryListing(library));
    }
};

QTEST_GUILESS_MAIN(TestCliList)
#include "tst_cli_list.moc"
