/*
 * Drives checkPackageSignature and unpackPackage with good, damaged and hostile packages held in
 * memory, and checks the message each refusal gives. initTestCase builds one signed package and
 * two key pairs; the tests after it work on copies of those bytes or write archives of their own
 * from lists of entries. The tests with a _data partner run once per table row, and a row's name
 * often becomes part of its folder or file name. Everything is created under one temporary folder,
 * so a test can compare that folder before and after an unpacking to see whether anything landed
 * elsewhere.
 */
#include "ResultChecks.h"
#include "ScratchFiles.h"
#include "UpdateFixtures.h"

#include "update/PackageSignature.h"
#include "update/PackageUnpacker.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::update;

namespace {

// Top folder of the hand-built archives. Unpacking drops it: an entry kTop/bin/helper is looked
// for at destination/bin/helper.
const QString kTop = QStringLiteral("Tarnwick-1.1-Linux");

// A file that can't be opened gives the same empty array as an empty file, so callers that depend
// on the content have to check the size or the later result.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixed seed yields the same bytes on every run. Random data hardly compresses, so an archive
// holding it stays about as large as the data.
QByteArray randomBytes(int size)
{
    // The array starts with undefined content, so the loop has to write every byte before anything
    // reads it.
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(11);
    for (char &c : data)
        c = char(generator.generate());
    return data;
}

} // namespace

// Lets addColumn and QFETCH carry lists of entries. The macro specializes a Qt template, so it has
// to stand outside any namespace and ahead of the first table that uses the type.
Q_DECLARE_METATYPE(QList<tarnwick::test::PackageEntry>)

// The package as the installer meets it: its signature is checked over the very bytes that
// are then unpacked, and unpacking refuses whatever could reach outside the staging folder.
class TestUpdatePackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    SigningKey m_key;
    // Its signatures are well formed but don't match m_key's public key, which is what the "other
    // key" row needs.
    SigningKey m_otherKey;
    // Signing takes the package by path, while checking and unpacking take the bytes read from it.
    QString m_package;
    // Filled once in initTestCase. Tests that alter the package change a copy, which detaches on
    // the first write, so later rows still see the whole package.
    QByteArray m_packageBytes;

    // Only creates the folder; the caller does the unpacking. An existing folder is reused with
    // its content, so each test and row needs a name of its own.
    QString unpackInto(const QString &name)
    {
        const QString destination = m_dir.filePath(name);
        QDir().mkpath(destination);
        return destination;
    }

private Q_SLOTS:
    // Qt Test runs this before the other tests and their _data functions, which is why a table may
    // already cut pieces from m_packageBytes. If it fails, the other tests don't run.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY_TAKE(m_key, SigningKey::make(m_dir.path(), QStringLiteral("release")));
        QVERIFY_TAKE(m_otherKey, SigningKey::make(m_dir.path(), QStringLiteral("stranger")));
        // An empty public key would turn the signing rows into the "no key" case.
        QVERIFY(!m_key.publicKey.isEmpty() && !m_otherKey.publicKey.isEmpty());
        // The tree the package is made from is expected at cpack/tree-1.1 afterwards;
        // unpacksTheReleaseTree compares against it.
        const Result<QString> package =
            cpackStandInPackage(m_dir.filePath(QStringLiteral("cpack")), QStringLiteral("1.1"));
        QVERIFY_OK(package);
        m_package = *package;
        m_packageBytes = readAll(m_package);
        // Catches the empty array readAll returns on failure. The row that flips a bit indexes the
        // middle byte, which an empty array doesn't have.
        QVERIFY(m_packageBytes.size() > 1000);
    }

    // Each row names one change that signature() makes to an otherwise valid set of key, package
    // bytes and signature.
    void signature_data()
    {
        QTest::addColumn<QString>("how");
        // Empty: accepted; otherwise a fragment of the refusal.
        QTest::addColumn<QString>("refusal");
        // "good" matches no branch in signature(), so everything goes in unchanged.
        QTest::newRow("signed, DER key") << "good" << QString();
        QTest::newRow("signed, raw key") << "raw key" << QString();
        QTest::newRow("no signature") << "none"
                                      << "not signed";
        QTest::newRow("not base64") << "garbage"
                                    << "malformed";
        // 40 base64 characters decode to 30 bytes, so the text is readable but the length is
        // wrong; the refusal must say so instead of reporting a mismatch.
        QTest::newRow("too short") << "short"
                                   << "malformed";
        // From here the signature itself is well formed, so the refusal has to come from verifying
        // it against the bytes and the key.
        QTest::newRow("one bit flipped in the package") << "flipped"
                                                        << "valid signature";
        QTest::newRow("package cut short") << "truncated"
                                           << "valid signature";
        QTest::newRow("signed by another key") << "other key"
                                               << "valid signature";
        QTest::newRow("signature of another package") << "other package"
                                                      << "valid signature";
        QTest::newRow("build without a key") << "no key"
                                             << "no key";
        // The key used is valid base64 for just four bytes. It is expected to be refused in the
        // same words as an empty key.
        QTest::newRow("build with a key that is no key") << "bad key"
                                                         << "no key";
    }
    // Starts from values that pass and alters a single one, so a refusal can only come from that
    // change.
    void signature()
    {
        QFETCH(QString, how);
        QFETCH(QString, refusal);
        QByteArray data = m_packageBytes;
        QByteArray key = m_key.publicKey;
        QString signature;
        // Signed from the untouched file before any branch alters data, so flipped or shortened
        // bytes no longer match it.
        QVERIFY_TAKE(signature, m_key.sign(m_package));
        QVERIFY(!signature.isEmpty());
        // These strings have to equal the table's exactly. A misspelt one matches no branch and
        // runs as the "good" case.
        if (how == QLatin1String("raw key"))
            key = m_key.rawPublicKey;
        else if (how == QLatin1String("none"))
            signature.clear();
        else if (how == QLatin1String("garbage"))
            signature = QStringLiteral("not*base64!");
        else if (how == QLatin1String("short"))
            signature = signature.left(40);
        else if (how == QLatin1String("flipped"))
            data[data.size() / 2] = char(data[data.size() / 2] ^ 0x01);
        else if (how == QLatin1String("truncated"))
            data.chop(data.size() / 3);
        else if (how == QLatin1String("other key")) {
            const Result<QString> other = m_otherKey.sign(m_package);
            QVERIFY_OK(other);
            signature = *other;
        } else if (how == QLatin1String("other package")) {
            // The right key over the wrong content: the signature is genuine, yet must not be
            // accepted for m_package.
            const QString other = m_dir.filePath(QStringLiteral("other.bin"));
            QVERIFY(writeFile(other, "another package"));
            QVERIFY_TAKE(signature, m_key.sign(other));
        } else if (how == QLatin1String("no key"))
            key.clear();
        else if (how == QLatin1String("bad key"))
            key = QByteArray("AAAA").toBase64();

        // An empty result means the signature was accepted; otherwise the result is the refusal's
        // text.
        const QString result = checkPackageSignature(
            key, reinterpret_cast<const uchar *>(data.constData()), data.size(), signature);
        // Acceptance needs its own branch: contains() is true for an empty fragment, so the second
        // check would pass whatever the result.
        if (refusal.isEmpty())
            QVERIFY2(result.isEmpty(), qPrintable(result));
        else
            QVERIFY2(result.contains(refusal), qPrintable(result));
        // Judges the key alone, so it stays true in rows where only the package or the signature
        // is broken.
        QCOMPARE(isUsablePublicKey(key),
                 how != QLatin1String("no key") && how != QLatin1String("bad key"));
    }

    // The CPack package lands as the tree it was made from: modes, the relative links, the
    // content, nothing of the top folder's name.
    void unpacksTheReleaseTree()
    {
        const QString destination = unpackInto(QStringLiteral("good"));
        const UnpackResult result =
            unpackPackage(reinterpret_cast<const uchar *>(m_packageBytes.constData()),
                          m_packageBytes.size(), destination);
        // Checked ahead of the trees, so a failed unpacking reports its own error instead of a
        // difference between snapshots.
        QVERIFY2(result.ok, qPrintable(result.error));
        const QString tree = m_dir.filePath(QStringLiteral("cpack/tree-1.1"));
        // Equal snapshots rule out missing and extra entries alike. A top folder left in place
        // would shift every path and fail here.
        QCOMPARE(snapshotTree(destination), snapshotTree(tree));
        QCOMPARE(standInVersion(destination), QStringLiteral("Tarnwick 1.1"));
    }

    // Set-user-id and world-writable bits do not survive; the executable bit does.
    void keepsOnlyTheExecutableBit()
    {
        QList<PackageEntry> entries = standInEntries(kTop, QStringLiteral("1.1"));
        // 04777 has to come out as 0755: set-user-id and the write bits for group and others go,
        // the execute bits stay. 0666 has to come out as 0644.
        entries << PackageEntry{PackageEntry::Kind::File,
                                kTop + QStringLiteral("/bin/helper"),
                                "#!/bin/sh\n",
                                {},
                                04777}
                << PackageEntry{
                       PackageEntry::Kind::File, kTop + QStringLiteral("/open.txt"), "x", {}, 0666};
        const QString path = m_dir.filePath(QStringLiteral("modes.tar.gz"));
        QVERIFY(writePackage(path, entries));
        const QByteArray bytes = readAll(path);
        const QString destination = unpackInto(QStringLiteral("modes"));
        const UnpackResult result = unpackPackage(
            reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), destination);
        QVERIFY2(result.ok, qPrintable(result.error));
        // This is 0755. Qt reports the owner's bits and the current user's bits as separate flags,
        // and both sets appear because the test's own user owns the file.
        QCOMPARE(QFileInfo(destination + QStringLiteral("/bin/helper")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup |
                     QFile::ReadOther | QFile::ExeOther);
        QCOMPARE(QFileInfo(destination + QStringLiteral("/open.txt")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                     QFile::ReadGroup | QFile::ReadOther);
    }

    // Each row's entries are added to a complete package, so they alone cause the refusal. In
    // "links that lead out together", sub/up/../.. read as plain text is the top folder; followed
    // on disk, sub/up already is the top folder and the two steps up leave it.
    void refusesWhatReachesOutside_data()
    {
        QTest::addColumn<QList<PackageEntry>>("extra");
        QTest::addColumn<QString>("refusal");
        using K = PackageEntry::Kind;
        const QString t = kTop + QLatin1Char('/');
        // Nothing creates this folder, so a file written there would show up in the before and
        // after comparison.
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QTest::newRow("../ at the start")
            << QList<PackageEntry>{{K::File, QStringLiteral("../escaped"), "x", {}, 0644}}
            << "a path outside its folder";
        // Starts under the right top folder, so a check of the prefix alone would let it through:
        // bin/.. is the top folder and the second .. leaves it.
        QTest::newRow("../ inside") << QList<PackageEntry>{{K::File,
                                                            t + QStringLiteral("bin/../../escaped"),
                                                            "x",
                                                            {},
                                                            0644}}
                                    << "a path outside its folder";
        QTest::newRow("absolute path")
            << QList<PackageEntry>{{K::File, outside + QStringLiteral("/absolute"), "x", {}, 0644}}
            << "a path outside its folder";
        QTest::newRow("link to an absolute path")
            << QList<PackageEntry>{{K::Link,
                                    t + QStringLiteral("bin/passwd"),
                                    {},
                                    QStringLiteral("/etc/passwd"),
                                    0777}}
            << "outside the package";
        // Counted from lib, the first .. reaches the top folder and the second goes above it.
        QTest::newRow("link out by ..") << QList<PackageEntry>{{K::Link,
                                                                t + QStringLiteral("lib/out"),
                                                                {},
                                                                QStringLiteral("../../outside"),
                                                                0777}}
                                        << "outside the package";
        // Each link alone stays inside; together they lead out.
        QTest::newRow("links that lead out together")
            << QList<PackageEntry>{{K::Folder, t + QStringLiteral("sub"), {}, {}, 0755},
                                   {K::Link,
                                    t + QStringLiteral("sub/up"),
                                    {},
                                    QStringLiteral(".."),
                                    0777},
                                   {K::Link,
                                    t + QStringLiteral("sub/away"),
                                    {},
                                    QStringLiteral("up/../.."),
                                    0777}}
            << "leads outside the package";
        // The link is harmless alone, as share/../lib is lib. The file's path, though, runs
        // through it and would put planted into lib.
        QTest::newRow("a file written through a link")
            << QList<PackageEntry>{{K::Link,
                                    t + QStringLiteral("share/alias"),
                                    {},
                                    QStringLiteral("../lib"),
                                    0777},
                                   {K::File,
                                    t + QStringLiteral("share/alias/planted"),
                                    "x",
                                    {},
                                    0644}}
            << "reached through a link";
        // The target would be lib/nothing-here, which is inside the package but isn't in it.
        QTest::newRow("a link that leads nowhere")
            << QList<PackageEntry>{{K::Link,
                                    t + QStringLiteral("lib/gone"),
                                    {},
                                    QStringLiteral("nothing-here"),
                                    0777}}
            << "leads nowhere";
        // Refused for its kind, even though its target is a path inside the package.
        QTest::newRow("hard link") << QList<PackageEntry>{{K::HardLink,
                                                           t + QStringLiteral("bin/copy"),
                                                           {},
                                                           t + QStringLiteral("bin/tarnwick"),
                                                           0755}}
                                   << "a hard link";
        QTest::newRow("device file")
            << QList<PackageEntry>{{K::CharacterDevice, t + QStringLiteral("null"), {}, {}, 0666}}
            << "a device or other special file";
        QTest::newRow("fifo")
            << QList<PackageEntry>{{K::Fifo, t + QStringLiteral("pipe"), {}, {}, 0644}}
            << "a device or other special file";
        // With top folders dropped, this entry would land on bin/tarnwick in the destination.
        QTest::newRow("a second top folder")
            << QList<PackageEntry>{{K::File, QStringLiteral("Other/bin/tarnwick"), "x", {}, 0755}}
            << "beside its one folder";
        QTest::newRow("a file named twice")
            << QList<PackageEntry>{{K::File, t + QStringLiteral("VERSION"), "9.9\n", {}, 0644}}
            << "twice";
    }
    // Gives each row a sandbox of its own, records everything around its staging folder, unpacks,
    // and requires the refusal to have left those surroundings as they were.
    void refusesWhatReachesOutside()
    {
        QFETCH(QList<PackageEntry>, extra);
        QFETCH(QString, refusal);
        // Only spaces are replaced, so a slash in a row's name makes a nested path: "../ at the
        // start" gives sandbox-../-at-the-start/staging, where "sandbox-.." is an ordinary folder
        // name.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString staging = QStringLiteral("sandbox-") + tag + QStringLiteral("/staging");
        const QString destination = m_dir.filePath(staging);
        // Has to precede writePackage: for names with a slash, the archive goes into a folder that
        // this call creates.
        QDir().mkpath(destination);
        // Everything but the staging folder's content.
        const auto outsideStaging = [&] {
            // The trailing slash in the filter keeps the staging folder's own entry and any
            // sibling whose name merely begins the same. Archives are left out because this row's
            // is written after the first snapshot.
            auto snapshot = snapshotTree(m_dir.path());
            snapshot.removeIf([&](const auto &entry) {
                return entry.key().startsWith(staging + QLatin1Char('/')) ||
                       entry.key().endsWith(QStringLiteral(".tar.gz"));
            });
            return snapshot;
        };
        // Taken once the staging folder exists, or its creation would count as a change.
        const auto before = outsideStaging();

        const QString path =
            m_dir.filePath(QStringLiteral("sandbox-") + tag + QStringLiteral(".tar.gz"));
        QVERIFY(writePackage(path, standInEntries(kTop, QStringLiteral("1.1")) + extra));
        const QByteArray bytes = readAll(path);
        const UnpackResult result = unpackPackage(
            reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), destination);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        // Covers what lies outside staging; whatever a refused unpacking left inside it isn't
        // checked.
        QCOMPARE(outsideStaging(), before);
        // The snapshot ends at m_dir, so a file escaping to the file system's root needs this
        // separate look.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/escaped")));
    }

    void refusesWhatIsNoPackage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("an error page") << QByteArray("<html>404</html>") << "not a .tar.gz";
        // The first half still begins like a proper archive, so the failure must be reported as
        // truncation and not as a wrong format.
        QTest::newRow("cut short") << m_packageBytes.left(m_packageBytes.size() / 2) << "truncated";
        // Every message contains the empty fragment, so this row only requires that unpacking
        // fails.
        QTest::newRow("empty archive") << QByteArray() << "";
    }
    void refusesWhatIsNoPackage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        const QString destination =
            unpackInto(QStringLiteral("nopackage-") + QString::fromLatin1(QTest::currentDataTag()));
        const UnpackResult result = unpackPackage(
            reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), destination);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
    }

    // A package that unpacks to more than the cap (an absolute size, or a multiple of its own
    // size) is refused from the entries' headers: the entry that would pass the cap is never
    // made. One that reaches the cap exactly unpacks.
    void refusesWhatUnpacksTooLarge_data()
    {
        QTest::addColumn<QList<PackageEntry>>("extra");
        // -1: the entries' sizes added up, exactly.
        QTest::addColumn<qint64>("maxBytes");
        // 0 in the rows about size keeps the ratio from refusing them; the row that unpacks
        // depends on that, as its zeros compress far below their size.
        QTest::addColumn<int>("maxRatio");
        // Empty: unpacks.
        QTest::addColumn<QString>("refusal");
        // Path relative to the destination, without the top folder.
        QTest::addColumn<QString>("neverWritten");
        using K = PackageEntry::Kind;
        const QString t = kTop + QLatin1Char('/');
        // Zeros compress to almost nothing, so the archives stay small while their entries'
        // headers announce the full sizes.
        const auto zeros = [&](const QString &name, int bytes) {
            return PackageEntry{K::File, t + name, QByteArray(bytes, '\0'), {}, 0644};
        };
        // 2 << 20 is 2,097,152 bytes, over the cap of 1,000,000, which the message shows as 1.0
        // MB.
        QTest::newRow("one entry over the size")
            << QList<PackageEntry>{zeros(QStringLiteral("share/zeros.bin"), 2 << 20)}
            << qint64(1000000) << 0
            << "The update package unpacks to more than 1.0 MB, more than an update can be, so "
               "it was not installed."
            << "share/zeros.bin";
        // No entry passes the cap alone. Three make 900,000 and the fourth 1,200,000, so d.bin is
        // the one that crosses it as long as the files from standInEntries stay within 100,000
        // bytes.
        QTest::newRow("entries adding up over the size")
            << QList<PackageEntry>{zeros(QStringLiteral("share/a.bin"), 300000),
                                   zeros(QStringLiteral("share/b.bin"), 300000),
                                   zeros(QStringLiteral("share/c.bin"), 300000),
                                   zeros(QStringLiteral("share/d.bin"), 300000)}
            << qint64(1000000) << 0 << "unpacks to more than 1.0 MB"
            << "share/d.bin";
        // 8 << 20 is 8,388,608 bytes, far below the 4 GiB cap, so only the ratio can refuse it:
        // the archive is much smaller than a twentieth of that, about 419,430 bytes. The product
        // starts from a qint64 because 4 GiB overflows an int.
        QTest::newRow("over 20 times its own size")
            << QList<PackageEntry>{zeros(QStringLiteral("share/zeros.bin"), 8 << 20)}
            << qint64(4) * 1024 * 1024 * 1024 << 20 << "20 times its own size"
            << "share/zeros.bin";
        QTest::newRow("exactly at the size")
            << QList<PackageEntry>{zeros(QStringLiteral("share/zeros.bin"), 300000)} << qint64(-1)
            << 0 << ""
            << "";
    }
    void refusesWhatUnpacksTooLarge()
    {
        QFETCH(QList<PackageEntry>, extra);
        QFETCH(qint64, maxBytes);
        QFETCH(int, maxRatio);
        QFETCH(QString, refusal);
        QFETCH(QString, neverWritten);
        const QList<PackageEntry> entries = standInEntries(kTop, QStringLiteral("1.1")) + extra;
        // Only files count towards the cap; folders and links add 0. With the cap equal to the
        // sum, a comparison that refused on equality would fail this row.
        if (maxBytes < 0) {
            maxBytes = 0;
            for (const PackageEntry &e : entries)
                maxBytes += e.kind == PackageEntry::Kind::File ? e.data.size() : 0;
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString path = m_dir.filePath(QStringLiteral("bomb-%1.tar.gz").arg(tag));
        QVERIFY(writePackage(path, entries));
        const QByteArray bytes = readAll(path);
        const QString destination = unpackInto(QStringLiteral("bomb-") + tag);
        const UnpackResult result =
            unpackPackage(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(),
                          destination, UnpackLimits{maxBytes, maxRatio});
        // Returns before the last check, which couldn't hold here: with neverWritten empty, the
        // path is the destination itself, and that exists.
        if (refusal.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.error));
            QCOMPARE(standInVersion(destination), QStringLiteral("Tarnwick 1.1"));
            return;
        }
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(destination + QLatin1Char('/') + neverWritten));
    }

    // A file system that fills up while unpacking: the system's own message.
    void fullDisk()
    {
        // Mounting usually needs privileges, so without them the test is skipped and not failed.
        if (!canMount())
            QSKIP("this process may not mount file systems");
        const QString mountPoint = m_dir.filePath(QStringLiteral("small"));
        QDir().mkpath(mountPoint);
        // The size option limits the file system to 1 MiB, too little for the 3 MiB file added
        // below.
        ScratchMount disk(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), mountPoint,
                          QStringLiteral("size=1m"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.error()));
        QList<PackageEntry> entries = standInEntries(kTop, QStringLiteral("1.1"));
        entries << PackageEntry{PackageEntry::Kind::File,
                                kTop + QStringLiteral("/share/big.bin"),
                                randomBytes(3 << 20),
                                {},
                                0644};
        // Written to m_dir and not to the small mount, which couldn't hold it: the random content
        // keeps the archive near 3 MiB.
        const QString path = m_dir.filePath(QStringLiteral("big.tar.gz"));
        QVERIFY(writePackage(path, entries));
        const QByteArray bytes = readAll(path);
        // Created after mounting; a folder made earlier would be hidden beneath the mount.
        const QString destination = mountPoint + QStringLiteral("/staging");
        QVERIFY(QDir().mkpath(destination));
        const UnpackResult result = unpackPackage(
            reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), destination);
        QVERIFY(!result.ok);
        // The expected text comes from strerror, so it follows the system's wording and isn't tied
        // to one spelling.
        QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(result.error));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestUpdatePackage)
#include "tst_updatepackage.moc"
