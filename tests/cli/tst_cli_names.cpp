/*
 * Takes file names that are not valid UTF-8 through the group, import and list commands. The
 * set-up makes one short video per name on a card folder, and a table holds for each the bytes on
 * disk, the form the group command prints and the name expected in the library. The grouping and
 * copying cases compare sets of paths built from that table; the last case imports by reference
 * and expects a refusal. The two importing cases write to separate libraries and only read the
 * card, so they depend on the set-up but not on each other.
 */
#include "CliRunner.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

using namespace tarnwick::test;

namespace {

// A file's bytes through its name's bytes, which need not be UTF-8.
QByteArray readBytes(const QByteArray &path)
{
    // A unique_ptr calls its deleter only for a pointer that is not null, so fclose is not reached
    // when fopen failed.
    struct Closer {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.constData(), "rb"));
    QByteArray bytes;
    // A file that cannot be opened gives the same empty result as an empty file. Callers have to
    // rule that out for one side before comparing two results, or two failures would count as
    // equal.
    if (!file)
        return bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, qsizetype(n));
    return bytes;
}

QSet<QString> chapterPaths(const QJsonArray &groups)
{
    // A set, because the order of groups and chapters is not what is tested here; a path that came
    // twice would count once.
    QSet<QString> paths;
    for (const QJsonValue &group : groups)
        for (const QJsonValue &chapter : group[QStringLiteral("chapters")].toArray())
            paths.insert(chapter[QStringLiteral("path")].toString());
    return paths;
}

} // namespace

// A card whose names are in another encoding (Latin-1 "ä" is the byte 0xE4, no UTF-8): every
// file is grouped and imported with the same bytes, or named on the error line.
class TestCliNames : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The card's path as bytes, so that names can be appended to it without passing through a
    // QString, which could not give back a lone 0xE4.
    QByteArray m_card;

    // One file in its spellings. The bytes "a\xE4.mp4" are printed by group with a backslash, an x
    // and E4 in place of the byte, and become "aä.mp4" in the library.
    struct Footage {
        QByteArray relative;  // below the card, as bytes
        QString shown;        // how the group command writes it
        QString inLibrary;    // its name in the session folder
        const char *recorded; // UTC
    };
    QList<Footage> m_footage;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
        m_card = QFile::encodeName(m_dir.filePath(QStringLiteral("card")));
        // A name can mix both kinds: in "b\xFC\xC3\xBC.mp4" the byte FC stands alone and is
        // escaped, while C3 BC is a valid UTF-8 "ü" and is kept. In a new entry, mind that a hex
        // escape takes in all hex digits that follow it; here a full stop, an "n" or a backslash
        // ends each one.
        m_footage = {
            {"GX010007.MP4", QStringLiteral("GX010007.MP4"), QStringLiteral("GX010007.MP4"),
             "2025-03-14T10:00:00.000Z"},
            {"a\xE4.mp4", QStringLiteral("a\\xE4.mp4"), QStringLiteral("a\u00E4.mp4"),
             "2025-03-14T10:10:00.000Z"},
            {"\xC3\xBC.mp4", QStringLiteral("\u00FC.mp4"), QStringLiteral("\u00FC.mp4"),
             "2025-03-14T10:20:00.000Z"},
            {"Tauchg\xE4nge/b\xFC\xC3\xBC.mp4", QStringLiteral("Tauchg\\xE4nge/b\\xFC\u00FC.mp4"),
             QStringLiteral("b\u00FC\u00FC.mp4"), "2025-03-14T10:30:00.000Z"},
            {"Tauchg\xE4nge/dive.mp4", QStringLiteral("Tauchg\\xE4nge/dive.mp4"),
             QStringLiteral("dive.mp4"), "2025-03-14T10:40:00.000Z"},
        };
        QVERIFY(QDir().mkpath(QFile::decodeName(m_card)));
        // Made with the system call, since QDir would take the name as a QString. The folder has
        // to exist before the loop renames two of the files into it.
        QVERIFY(::mkdir(QByteArray(m_card + "/Tauchg\xE4nge").constData(), 0755) == 0);
        int n = 0;
        for (const Footage &f : std::as_const(m_footage)) {
            VideoFixture fixture;
            fixture.creationTime =
                QDateTime::fromString(QString::fromLatin1(f.recorded), Qt::ISODateWithMs);
            // ffmpeg takes its output name as text: made under a plain name, then renamed.
            const QString plain = m_dir.filePath(QStringLiteral("made%1.mp4").arg(n++));
            QVERIFY_OK(makeVideo(plain, fixture));
            // Both paths lie in the one temporary directory, so the rename stays within a file
            // system, as it must to succeed.
            QVERIFY(::rename(QFile::encodeName(plain).constData(),
                             QByteArray(m_card + '/' + f.relative).constData()) == 0);
        }
    }

    void groupFindsEveryName()
    {
        const CliRun r = runCli({QStringLiteral("group"), QFile::decodeName(m_card)});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QSet<QString> expected;
        // The card's own path is plain text and appears unchanged; only the part below it is
        // escaped.
        for (const Footage &f : std::as_const(m_footage))
            expected.insert(QFile::decodeName(m_card) + QLatin1Char('/') + f.shown);
        QCOMPARE(chapterPaths(r.json().array()), expected);
    }

    void importCopiesEveryFileByteForByte()
    {
        const QString library = m_dir.filePath(QStringLiteral("library"));
        CliRun r =
            runCli({QStringLiteral("import"), QFile::decodeName(m_card), QStringLiteral("--day"),
                    QStringLiteral("2025-03-14"), QStringLiteral("--library"), library});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The recordings begin ten minutes apart and are expected as a clip each, so the number of
        // clips equals the number of files.
        QCOMPARE(r.json()[QStringLiteral("importedClipCount")].toInteger(), m_footage.size());

        QSet<QString> stored;
        for (const Footage &f : std::as_const(m_footage)) {
            const QByteArray copy =
                QFile::encodeName(library + QStringLiteral("/2025-03-14/") + f.inLibrary);
            const QByteArray original = readBytes(m_card + '/' + f.relative);
            // readBytes returns nothing for a file it cannot open; without this check, an
            // unreadable original and a missing copy would pass as equal.
            QVERIFY2(!original.isEmpty(), f.relative.constData());
            QVERIFY2(readBytes(copy) == original, copy.constData());
            // The card's subfolder is not kept: "Tauchg\xE4nge/dive.mp4" is expected as
            // "2025-03-14/dive.mp4", a path relative to the library.
            stored.insert(QStringLiteral("2025-03-14/") + f.inLibrary);
        }

        r = runCli({QStringLiteral("list"), QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 0);
        QSet<QString> listed;
        const QJsonArray sessions = r.json()[QStringLiteral("sessions")].toArray();
        for (const QJsonValue &session : sessions)
            for (const QJsonValue &clip : session[QStringLiteral("clips")].toArray())
                for (const QJsonValue &segment : clip[QStringLiteral("segments")].toArray())
                    listed.insert(segment[QStringLiteral("filePath")].toString());
        QCOMPARE(listed, stored);
    }

    // A referenced file keeps its place and so its name, which the library cannot store.
    void referencingReportsTheNameItCannotKeep()
    {
        const QString library = m_dir.filePath(QStringLiteral("referenced"));
        const CliRun r =
            runCli({QStringLiteral("import"), QFile::decodeName(m_card), QStringLiteral("--day"),
                    QStringLiteral("2025-03-14"), QStringLiteral("--reference"),
                    QStringLiteral("--library"), library});
        QCOMPARE(r.exitCode, 1);
        // The doubled backslash is one in the output: the message has to show the escaped form,
        // not the raw byte.
        QVERIFY2(r.err.contains("a\\xE4.mp4"), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCliNames)
#include "tst_cli_names.moc"
