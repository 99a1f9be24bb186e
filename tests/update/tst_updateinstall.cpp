/*
 * Plays the user and the server around an UpdateChecker and looks at what is left on disk.
 * initTestCase makes the certificates, keys, package and signatures once and starts the server;
 * the tests then share them. A test calls makeInstall for a fresh version 1.0 folder with its own
 * checker, builds an UpdateInfo with offer, and hands it to the checker directly or through the
 * alert. Success is seen as a recorded relaunch, and refusal goes through expectRefusal, which
 * compares the folder with the snapshot makeInstall took. The download folder and the settings
 * file are shared by the installs, so a test can meet files that an earlier one left.
 */
#include "ResultChecks.h"
#include "ScratchFiles.h"
#include "UpdateFixtures.h"

#include "update/CheckSchedule.h"
#include "update/Relaunch.h"
#include "update/UpdateChecker.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::update;

namespace {

// Top folder of the packages written by hand. Extra entries must start with the same name as those
// from standInEntries, or they would form a second tree.
const QString kTop = QStringLiteral("Tarnwick-1.1-Linux");

QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. Random data hardly compresses, so a file
    // filled with it takes about as much room inside a package as outside.
    QRandomGenerator generator(5);
    for (char &c : data)
        c = char(generator.generate());
    return data;
}

// A file that cannot be opened reads as empty, just like a file with no content, so a comparison
// proves something only when the expected content is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesIn(const QString &folder)
{
    // Hidden is needed because the leftovers looked for start with a dot, and System because QDir
    // lists dangling links only with it. The names come sorted, so two listings can be compared as
    // they are.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// "Download & Install" from the offer to the restart, over loopback HTTPS, into a stand-in
// install folder of version 1.0: the signed 1.1 package is swapped in; every fault of the
// download, the signature or the package ends in "Update Failed" with the installed version
// byte-identical, still starting, and nothing left beside it.
class TestUpdateInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the server, which gets a pointer to it: members are destroyed in reverse
    // order, so the certificates outlive the server, and the folder above outlives both.
    TestCertificates m_certificates;
    FeedServer m_server;
    SigningKey m_key;
    // No environment gets the public half of this key, so its signatures are well formed but must
    // not verify.
    SigningKey m_stranger;
    QString m_www;
    QString m_goodPackage;
    // Its signatures by the release key and by a stranger's.
    QString m_goodSignature;
    QString m_strangerSignature;
    // Path by path picture of the 1.1 tree the package was built from; an installed copy has to
    // equal it.
    QMap<QString, QString> m_newTree;
    // Numbers both the install folders and the signed packages. It only grows, so no test reuses
    // the folder or package name of another.
    int m_run = 0;

    struct Install {
        QString folder;
        std::unique_ptr<UpdateChecker> checker;
        std::unique_ptr<QSignalSpy> failed;
        QStringList relaunched;
        QMap<QString, QString> before;
    };

    // Writes a 1.0 tree, records it and gives it a checker of its own. The default limit is 2 <<
    // 30 = 2147483648 bytes; base puts the install on another disk, and adjust can override any
    // setting.
    std::unique_ptr<Install>
    makeInstall(qint64 maxPackageBytes = qint64(2) << 30, const QString &base = QString(),
                const std::function<void(update::UpdateEnvironment &)> &adjust = {})
    {
        auto install = std::make_unique<Install>();
        // Each install gets a parent folder to itself, for example installs/3/Tarnwick. Without
        // that, the listing of the parent in expectRefusal would also show other installs.
        const QString parent =
            (base.isEmpty() ? m_dir.filePath(QStringLiteral("installs")) : base) +
            QStringLiteral("/%1").arg(++m_run);
        install->folder = parent + QStringLiteral("/Tarnwick");
        writeStandInTree(install->folder, QStringLiteral("1.0"));
        // Taken before the checker exists, so nothing it does can slip into the reference.
        install->before = snapshotTree(install->folder);
        update::UpdateEnvironment environment;
        environment.feedUrl = m_server.url(QStringLiteral("files/feed.json"));
        environment.runningVersion = QStringLiteral("1.0");
        environment.publicKey = m_key.publicKey;
        // Points into the tree just written, so the checker takes that folder as the installed
        // copy and not the folder of the test program.
        environment.executablePath = install->folder + QStringLiteral("/bin/tarnwick");
        environment.downloadFolder = m_dir.filePath(QStringLiteral("cache/Tarnwick/updates"));
        environment.settingsPath = m_dir.filePath(QStringLiteral("settings.ini"));
        environment.maxPackageBytes = maxPackageBytes;
        // Records the request in place of starting a program. The raw pointer stays valid when the
        // unique_ptr is returned, because only the pointer changes hands and the object stays put.
        environment.relaunch = [raw = install.get()](const QString &executable) {
            raw->relaunched << executable;
        };
        // Runs after the defaults so that its values win, and before the environment is moved into
        // the checker.
        if (adjust)
            adjust(environment);
        install->checker = std::make_unique<UpdateChecker>(std::move(environment));
        // Attached before any download starts, so a failure reported while downloadAndInstall is
        // still running is counted too.
        install->failed =
            std::make_unique<QSignalSpy>(install->checker.get(), &UpdateChecker::updateFailed);
        return install;
    }

    update::UpdateInfo offer(const QString &version, const QString &path,
                             const QString &signature) const
    {
        update::UpdateInfo info;
        info.version = version;
        info.build = QStringLiteral("2");
        info.releaseDate = QStringLiteral("today");
        info.minimumSystemVersion = QStringLiteral("12");
        info.releaseNotes = QStringLiteral("notes");
        if (path.startsWith(QLatin1String("url:")))
            info.url = path.mid(4);
        else
            info.url = path.contains(QLatin1String("://")) ? path : m_server.url(path).toString();
        info.signature = signature;
        return info;
    }

    // A package written entry by entry into the server's folder, signed by the release key.
    Result<QString> hostilePackage(const QString &name, const QList<PackageEntry> &entries)
    {
        // Lands in the folder the server publishes, where offers reach it as "files/" plus the
        // name.
        const QString path = m_www + QLatin1Char('/') + name;
        if (!writePackage(path, entries))
            return Failure{QStringLiteral("cannot write %1").arg(path)};
        // Signed once the file is complete, so the signature matches its bytes and a refusal has
        // to come from what the package holds.
        return m_key.sign(path);
    }

    // Waits for the installation to fail and checks that it changed nothing.
    void expectRefusal(Install &install, const QString &fragment)
    {
        // The count is read first because a refusal can come before this line is reached, and wait
        // would then sit out its 120 seconds for a second signal. A check that fails in here
        // leaves only this function; the calling test goes on with its next line.
        QVERIFY(install.failed->count() == 1 || install.failed->wait(120000));
        QCOMPARE(install.checker->alertTitle(), QStringLiteral("Update Failed"));
        QCOMPARE(install.checker->alertStyle(), UpdateChecker::AlertStyle::Warning);
        QCOMPARE(install.checker->alertButtons(), QStringList{QStringLiteral("OK")});
        // Only a part of the message is compared, so that callers can leave out what varies; the
        // whole text is printed when the part is not found.
        QVERIFY2(install.checker->alertMessage().contains(fragment),
                 qPrintable(install.checker->alertMessage()));
        QVERIFY(!install.checker->isProgressShown());
        QVERIFY(!install.checker->isUpdating());
        QVERIFY(install.relaunched.isEmpty());
        // Compares against this install's own snapshot, so a file added, lost or changed shows up
        // even when the program would still start.
        QCOMPARE(snapshotTree(install.folder), install.before);
        QCOMPARE(standInVersion(install.folder), QStringLiteral("Tarnwick 1.0"));
        // The parent held only the application folder at the start, so a forgotten hidden staging
        // folder or backup fails here.
        QCOMPARE(entriesIn(QFileInfo(install.folder).absolutePath()),
                 QStringList{QStringLiteral("Tarnwick")});
        // No half-written download stays behind.
        QCOMPARE(entriesIn(downloads()).filter(QRegularExpression(QStringLiteral("^\\."))),
                 QStringList());
    }

    QString downloads() const { return m_dir.filePath(QStringLiteral("cache/Tarnwick/updates")); }

    // Formats a size as the expected messages spell it: powers of 1000 and one decimal, so 1500000
    // bytes reads "1.5 MB" in an English locale.
    static QString sizeText(qint64 bytes)
    {
        return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    }

private Q_SLOTS:
    // The steps build on each other: the keys must exist before anything is signed, the package
    // must lie in the www folder before its signature is made, and the server starts last because
    // it serves that folder with the certificates made first.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY_TAKE(m_certificates, TestCertificates::make(m_dir.filePath(QStringLiteral("tls"))));
        // Has to come before the first download, since the server's certificate is one made here
        // and no system store knows it.
        m_certificates.trustInThisProcess();
        QVERIFY_TAKE(m_key, SigningKey::make(m_dir.path(), QStringLiteral("release")));
        QVERIFY_TAKE(m_stranger, SigningKey::make(m_dir.path(), QStringLiteral("stranger")));
        m_www = m_dir.filePath(QStringLiteral("www"));
        QDir().mkpath(m_www);
        const Result<QString> built =
            cpackStandInPackage(m_dir.filePath(QStringLiteral("cpack")), QStringLiteral("1.1"));
        QVERIFY_OK(built);
        m_goodPackage = m_www + QStringLiteral("/Tarnwick-1.1-Linux.tar.gz");
        QVERIFY(QFile::copy(*built, m_goodPackage));
        // Ed25519 signs deterministically: one signature of each serves every case.
        QVERIFY_TAKE(m_goodSignature, m_key.sign(m_goodPackage));
        QVERIFY_TAKE(m_strangerSignature, m_stranger.sign(m_goodPackage));
        // The tree that cpackStandInPackage left beside its package, read once as the expected
        // result of a good install.
        m_newTree = snapshotTree(m_dir.filePath(QStringLiteral("cpack/tree-1.1")));
        // Used twice: as the body of an error answer, and as the other file whose valid signature
        // is offered for the package.
        QVERIFY(writeFile(m_www + QStringLiteral("/error.html"), "<html>Not Found</html>"));
        // makeInstall and offer ask the server for its addresses, so it has to run before either
        // is called.
        QVERIFY(m_server.start(m_www, &m_certificates));
    }

    // The whole way: offer, download into the private folder with the panel, the swap, the
    // restart asked for from the same folder; the new version's start clears the old one.
    void installsTheSignedRelease()
    {
        auto install = makeInstall();
        QList<std::tuple<bool, QString, double, double>> panel;
        // The signal carries no values, so the state is read from the checker at each emission.
        // That keeps the whole course of the panel, which a look at the end would miss.
        connect(install->checker.get(), &UpdateChecker::progressChanged, this, [&] {
            const UpdateChecker *c = install->checker.get();
            panel.append({c->isProgressShown(), c->progressMessage(), double(c->bytesReceived()),
                          double(c->bytesTotal())});
        });
        install->checker->presentUpdateAlert(
            offer(QStringLiteral("1.1"), QStringLiteral("files/Tarnwick-1.1-Linux.tar.gz"),
                  m_goodSignature));
        QCOMPARE(install->checker->alertButtons().first(), QStringLiteral("Download & Install"));
        // Answers by position: 0 is the first button, the one checked on the line above.
        install->checker->respondToAlert(0);
        // The relaunch request serves as the sign of success, so the folder is examined only after
        // it has come. A refused update would run into the timeout here.
        QTRY_COMPARE_WITH_TIMEOUT(install->relaunched.size(), 1, 120000);
        QCOMPARE(install->relaunched.first(), install->folder + QStringLiteral("/bin/tarnwick"));
        QVERIFY(!install->checker->isAlertShown());

        // The panel: shown with its message, the size known by the end, hidden before the
        // installation.
        QVERIFY(!panel.isEmpty());
        QCOMPARE(std::get<0>(panel.first()), true);
        QCOMPARE(std::get<1>(panel.first()), QStringLiteral("Downloading version 1.1…"));
        const double size = double(QFileInfo(m_goodPackage).size());
        // One emission must show the panel with received and total both equal to the real file
        // size. The last emission cannot serve for this, as the panel is hidden by then.
        QVERIFY(std::any_of(panel.cbegin(), panel.cend(), [&](const auto &p) {
            return std::get<0>(p) && std::get<2>(p) == size && std::get<3>(p) == size;
        }));
        QCOMPARE(std::get<0>(panel.last()), false);
        QCOMPARE(install->checker->progressTitle(), QStringLiteral("Tarnwick Update"));

        // The download stays in the private folder under the release's name.
        const QString downloads = m_dir.filePath(QStringLiteral("cache/Tarnwick/updates"));
        // Qt also reports rights of the current user in separate flags, so the mask keeps just
        // owner, group and others. What remains must be read, write and enter for the owner, which
        // is mode 0700.
        QCOMPARE(QFile::permissions(downloads) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The stored name comes from the offered version and not from the address:
        // Tarnwick-1.1-Linux.tar.gz on the server becomes Tarnwick-1.1.tar.gz here.
        QCOMPARE(readAll(downloads + QStringLiteral("/Tarnwick-1.1.tar.gz")),
                 readAll(m_goodPackage));

        // The new version in the same folder; the old one beside it until the new one runs.
        QCOMPARE(snapshotTree(install->folder), m_newTree);
        QCOMPARE(standInVersion(install->folder), QStringLiteral("Tarnwick 1.1"));
        const QString parent = QFileInfo(install->folder).absolutePath();
        QStringList beside = entriesIn(parent);
        // Exactly two entries: the folder now holding 1.1, and one hidden folder that must be the
        // old copy. Taking the first out leaves the second for the checks below.
        QCOMPARE(beside.size(), 2);
        beside.removeOne(QStringLiteral("Tarnwick"));
        QVERIFY(beside.first().startsWith(QStringLiteral(".Tarnwick.update-")));
        QCOMPARE(standInVersion(parent + QLatin1Char('/') + beside.first()),
                 QStringLiteral("Tarnwick 1.0"));

        // The new version starts: it finds itself in the folder and removes the old one (a
        // check made just now holds the network check off).
        update::UpdateEnvironment next = install->checker->environment();
        // Same folder and settings as before, but the version the relaunched program would report.
        next.runningVersion = QStringLiteral("1.1");
        // The settings object is a temporary, so it is destroyed at the end of the statement and
        // its value is in the file before the next checker is made.
        QSettings(next.settingsPath, QSettings::IniFormat)
            .setValue(QLatin1String(update::kLastCheckKey), QDateTime::currentDateTimeUtc());
        UpdateChecker started(next);
        started.checkForUpdatesInBackground();
        // There is no wait before this line, so the old folder has to be gone by the time
        // checkForUpdatesInBackground returns.
        QCOMPARE(entriesIn(parent), QStringList{QStringLiteral("Tarnwick")});
    }

    void refusesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("path");
        // "good", "none", "stranger", "other file", or the signature itself.
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<qint64>("maxBytes");

        const QString good = QStringLiteral("files/Tarnwick-1.1-Linux.tar.gz");
        const qint64 normal = qint64(2) << 30;
        QTest::newRow("no signature") << "1.1" << good << "none"
                                      << "not signed" << normal;
        QTest::newRow("wrong signature") << "1.1" << good << "other file"
                                         << "valid signature" << normal;
        QTest::newRow("signed by another key") << "1.1" << good << "stranger"
                                               << "valid signature" << normal;
        // The expected text is computed from the real package, because its size depends on the
        // build. The message must name half of it as received and the whole as announced.
        const qint64 size = QFileInfo(m_goodPackage).size();
        QTest::newRow("truncated mid-download")
            << "1.1"
            << "truncated/Tarnwick-1.1-Linux.tar.gz"
            << "good"
            << QStringLiteral("The download ended after %1 of %2.")
                   .arg(sizeText(size / 2), sizeText(size))
            << normal;
        // The limit is lowered to 4000000 bytes, so the stream without an end is cut after a few
        // megabytes and not after two gigabytes.
        QTest::newRow("endless data") << "1.1"
                                      << "endless"
                                      << "good"
                                      << "more than 4 MB" << qint64(4000000);
        // Runs with the normal limit of 2147483648 bytes, about 2.1 GB in powers of 1000.
        QTest::newRow("larger than a release can be") << "1.1"
                                                      << "huge"
                                                      << "good"
                                                      << "more than 2 GB" << normal;
        QTest::newRow("error page instead of the package")
            << "1.1"
            << "status/404/error.html"
            << "good"
            << "The server answered 404 Not Found." << normal;
        // The signed package itself, under an error status, is not installed.
        QTest::newRow("the package under 404") << "1.1"
                                               << "status/404/Tarnwick-1.1-Linux.tar.gz"
                                               << "good"
                                               << "The server answered 404 Not Found." << normal;
        QTest::newRow("the package under 500")
            << "1.1"
            << "status/500/Tarnwick-1.1-Linux.tar.gz"
            << "good"
            << "The server answered 500 Internal Server Error." << normal;
        // The fragment starts at the path, which leaves the scheme, host and port in front of it
        // unchecked.
        QTest::newRow("redirect to plain http")
            << "1.1"
            << "redirect-plain/Tarnwick-1.1-Linux.tar.gz"
            << "good"
            << "/files/Tarnwick-1.1-Linux.tar.gz”, an address that does not use HTTPS, so "
               "Tarnwick did not follow it."
            << normal;
        // The bare prefix becomes an empty address in offer.
        QTest::newRow("empty url")
            << "1.1"
            << "url:"
            << "good"
            << "The update information names no package to download." << normal;
        QTest::newRow("relative url")
            << "1.1"
            << "url:Tarnwick-1.1-Linux.tar.gz"
            << "good"
            << "The update information names the package “Tarnwick-1.1-Linux.tar.gz”, which is "
               "not a full https address, so Tarnwick cannot download it."
            << normal;
        QTest::newRow("absolute path without a server")
            << "1.1"
            << "url:/files/Tarnwick-1.1-Linux.tar.gz"
            << "good"
            << "which is not a full https address" << normal;
        QTest::newRow("ftp url") << "1.1"
                                 << "url:ftp://127.0.0.1/Tarnwick-1.1-Linux.tar.gz"
                                 << "good"
                                 << "does not use HTTPS" << normal;
        // Refused for its scheme, so nothing has to listen on that port. The next row uses the
        // same port with https and does depend on the connection being refused.
        QTest::newRow("plain http download") << "1.1"
                                             << "http://127.0.0.1:1/Tarnwick-1.1-Linux.tar.gz"
                                             << "good"
                                             << "does not use HTTPS" << normal;
        QTest::newRow("unreachable") << "1.1"
                                     << "https://127.0.0.1:1/Tarnwick-1.1-Linux.tar.gz"
                                     << "good"
                                     << "refused" << normal;
        // The version becomes part of the download's file name, and "Tarnwick-../1.1.tar.gz" would
        // contain a folder separator. The address and signature are good, so only the version can
        // cause the refusal.
        QTest::newRow("a version that names no file") << "../1.1" << good << "good"
                                                      << "is not a version number" << normal;
    }
    void refusesAndChangesNothing()
    {
        QFETCH(QString, version);
        QFETCH(QString, path);
        QFETCH(QString, signature);
        QFETCH(QString, fragment);
        QFETCH(qint64, maxBytes);
        // The words from the table are exchanged for real signatures here; any other text would be
        // passed on unchanged.
        if (signature == QLatin1String("good"))
            signature = m_goodSignature;
        else if (signature == QLatin1String("none"))
            signature.clear();
        else if (signature == QLatin1String("stranger"))
            signature = m_strangerSignature;
        else if (signature == QLatin1String("other file")) {
            // A true signature by the release key, but over different bytes. It shows that the
            // right key alone is not enough.
            QVERIFY_TAKE(signature, m_key.sign(m_www + QStringLiteral("/error.html")));
        }
        auto install = makeInstall(maxBytes);
        // Skips the alert and starts the download at once, as the button would.
        install->checker->downloadAndInstall(offer(version, path, signature));
        expectRefusal(*install, fragment);
    }

    // Signed packages that are still refused: what they hold or what they say.
    void refusesSignedPackages_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QList<PackageEntry>>("entries");
        QTest::addColumn<QString>("fragment");
        using K = PackageEntry::Kind;
        const QString t = kTop + QLatin1Char('/');
        // A complete 1.1 package. The rows below add, drop or change one thing in it, so the
        // refusal can be traced to that change.
        const auto release = standInEntries(kTop, QStringLiteral("1.1"));
        QTest::newRow("../ in a path")
            << "1.1"
            << release +
                   QList<PackageEntry>{{K::File, t + QStringLiteral("../evil"), "x", {}, 0644}}
            << "outside its folder";
        // The target lies inside the test's own folder, so an extraction that obeyed the path
        // would write there and be noticed in the test body.
        QTest::newRow("absolute path")
            << "1.1"
            << release +
                   QList<PackageEntry>{
                       {K::File, m_dir.filePath(QStringLiteral("planted")), "x", {}, 0644}}
            << "outside its folder";
        // Counted from the link's own folder, bin, the first step up reaches the package's top
        // folder, the second its parent and the third the folder above that.
        QTest::newRow("link out") << "1.1"
                                  << release + QList<PackageEntry>{{K::Link,
                                                                    t + QStringLiteral("bin/out"),
                                                                    {},
                                                                    QStringLiteral("../../.."),
                                                                    0777}}
                                  << "outside the package";
        // Zeros that squeeze to almost nothing: far more than 20 times the package once out.
        QTest::newRow("unpacks to more than 20 times its size")
            << "1.1"
            << release + QList<PackageEntry>{{K::File,
                                              t + QStringLiteral("share/zeros.bin"),
                                              QByteArray(8 << 20, '\0'),
                                              {},
                                              0644}}
            << "unpacks to more than";
        // The feed offers 1.1 while the signed tree says 1.2. Both are newer than 1.0, so only the
        // mismatch between them can be the reason.
        QTest::newRow("version file disagrees with the feed")
            << "1.1" << standInEntries(kTop, QStringLiteral("1.2")) << "holds version “1.2”, not";
        // Offer and package agree here and in the next row, which leaves the comparison with the
        // running version as the only ground for refusal.
        QTest::newRow("the same version") << "1.0" << standInEntries(kTop, QStringLiteral("1.0"))
                                          << "not newer than the running version 1.0";
        QTest::newRow("an older version") << "0.9" << standInEntries(kTop, QStringLiteral("0.9"))
                                          << "not newer than the running version 1.0";
        QList<PackageEntry> noApp = release;
        // Removes the launcher from a copy; release itself must stay whole for the row after this
        // one.
        noApp.removeIf(
            [](const PackageEntry &e) { return e.path.endsWith(QLatin1String("bin/tarnwick")); });
        QTest::newRow("no application inside")
            << "1.1" << noApp << "Could not find the application inside the update package.";
        // The launcher is present but prints to its error output and exits with 127. The expected
        // message holds both the code and that output.
        QList<PackageEntry> broken = release;
        for (PackageEntry &e : broken)
            if (e.path.endsWith(QLatin1String("bin/tarnwick")))
                e.data = "#!/bin/sh\necho cannot load libstandin.so >&2\nexit 127\n";
        QTest::newRow("an application that does not start")
            << "1.1" << broken << "Process exited with code 127.\ncannot load libstandin.so";
    }
    void refusesSignedPackages()
    {
        QFETCH(QString, offered);
        QFETCH(QList<PackageEntry>, entries);
        QFETCH(QString, fragment);
        // A new name for each row, so no package overwrites one written before.
        const QString name = QStringLiteral("signed-%1.tar.gz").arg(++m_run);
        const Result<QString> signature = hostilePackage(name, entries);
        QVERIFY_OK(signature);
        // An empty signature would be refused as unsigned, and the row would no longer test what
        // the package holds.
        QVERIFY(!signature->isEmpty());
        auto install = makeInstall();
        install->checker->downloadAndInstall(
            offer(offered, QStringLiteral("files/") + name, *signature));
        expectRefusal(*install, fragment);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("planted"))));
        // expectRefusal has already listed the install's own parent, such as installs/3; this
        // looks one level higher, where a longer climb would end.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("installs/evil"))));
    }

    // The disk of the install folder fills up while the package is unpacked beside it.
    void fullDisk()
    {
        if (!canMount())
            QSKIP("this process may not mount file systems");
        const QString disk = m_dir.filePath(QStringLiteral("small"));
        QDir().mkpath(disk);
        // The mount holds 2 MB and is made before the install, so it also outlives it. The
        // download goes to the shared folder outside it, so only the unpacking meets the small
        // disk.
        ScratchMount mount(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), disk,
                           QStringLiteral("size=2m"));
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.error()));
        QList<PackageEntry> entries = standInEntries(kTop, QStringLiteral("1.1"));
        // 3 << 20 is 3145728 bytes, more than the whole mount. Random content keeps the package
        // about as large as what it unpacks to, far from the limit of 20 times that zeros would
        // hit.
        entries << PackageEntry{PackageEntry::Kind::File,
                                kTop + QStringLiteral("/share/big.bin"),
                                randomBytes(3 << 20),
                                {},
                                0644};
        const Result<QString> signature = hostilePackage(QStringLiteral("big.tar.gz"), entries);
        QVERIFY_OK(signature);
        auto install = makeInstall(qint64(2) << 30, disk);
        install->checker->downloadAndInstall(
            offer(QStringLiteral("1.1"), QStringLiteral("files/big.tar.gz"), *signature));
        // The expected words are taken from the system for the same error number, because their
        // text depends on platform and locale.
        expectRefusal(*install, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }

    // Two downloads of one version write the same file in the private folder.
    void downloadsOverwriteOneFile()
    {
        const QString downloads = m_dir.filePath(QStringLiteral("cache/Tarnwick/updates"));
        for (int i = 0; i < 2; ++i) {
            auto install = makeInstall();
            // The stranger's signature makes each round fail after the complete file has arrived,
            // so the download stays and the install folder does not change.
            install->checker->downloadAndInstall(
                offer(QStringLiteral("1.1"), QStringLiteral("files/Tarnwick-1.1-Linux.tar.gz"),
                      m_strangerSignature));
            expectRefusal(*install, QStringLiteral("valid signature"));
        }
        QVERIFY(entriesIn(downloads).contains(QStringLiteral("Tarnwick-1.1.tar.gz")));
        // A second round that chose a fresh name, such as one with a number added, would make this
        // two. Files of other versions are not counted.
        QCOMPARE(entriesIn(downloads).filter(QStringLiteral("1.1")).size(), 1);
        QCOMPARE(readAll(downloads + QStringLiteral("/Tarnwick-1.1.tar.gz")),
                 readAll(m_goodPackage));
    }

    // A link planted where the download goes is replaced by the download; what it points to
    // is left as it was, or not made.
    void plantedLinkIsReplaced_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file") << true;
        QTest::newRow("link to nothing yet") << false;
    }
    void plantedLinkIsReplaced()
    {
        QFETCH(bool, targetExists);
        // The row's name is part of the path, so the file made for the first row cannot be found
        // by the second.
        const QString victim = m_dir.filePath(
            QStringLiteral("victims/%1/bashrc").arg(QString::fromLatin1(QTest::currentDataTag())));
        const QByteArray original = "export PATH=/usr/bin\n";
        if (targetExists)
            QVERIFY(writeFile(victim, original));
        else
            QVERIFY(QDir().mkpath(QFileInfo(victim).absolutePath()));
        // The listing shows whether anything was created next to the target, which a look at the
        // target alone would miss. For the row without a target it is empty.
        const QByteArray victimFolderBefore =
            entriesIn(QFileInfo(victim).absolutePath()).join(QLatin1Char('|')).toUtf8();
        QDir().mkpath(downloads());
        const QString planted = downloads() + QStringLiteral("/Tarnwick-1.1.tar.gz");
        // Earlier tests leave a real download under this name, and QFile::link fails when the name
        // is taken.
        QFile::remove(planted);
        // The first argument is what the link points to, the second the link itself. The target
        // does not have to exist.
        QVERIFY(QFile::link(victim, planted));

        auto install = makeInstall();
        install->checker->downloadAndInstall(
            offer(QStringLiteral("1.1"), QStringLiteral("files/Tarnwick-1.1-Linux.tar.gz"),
                  m_goodSignature));
        QTRY_COMPARE_WITH_TIMEOUT(install->relaunched.size(), 1, 120000);
        QCOMPARE(install->failed->count(), 0);
        QCOMPARE(standInVersion(install->folder), QStringLiteral("Tarnwick 1.1"));

        if (targetExists)
            QCOMPARE(readAll(victim), original);
        else
            QVERIFY(!QFileInfo::exists(victim));
        QCOMPARE(entriesIn(QFileInfo(victim).absolutePath()).join(QLatin1Char('|')).toUtf8(),
                 victimFolderBefore);
        const QFileInfo download(planted);
        // Both checks are needed: isFile follows links and would accept one that leads to a file,
        // while isSymLink looks at the entry itself.
        QVERIFY(!download.isSymLink());
        QVERIFY(download.isFile());
        QCOMPARE(readAll(planted), readAll(m_goodPackage));
    }

    // A server that sends a byte every 2 s never trips the stall timer; the whole-download
    // deadline and the minimum rate stop it, and the partial file goes.
    void tricklingServerIsRefused_data()
    {
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<qint64>("minimumRate");
        QTest::addColumn<QString>("message");
        // Each row sets the other limit to 0 and expects the message of its own limit. 1500 ms
        // appears in the text as 1.5 seconds.
        QTest::newRow("past the deadline")
            << 1500 << qint64(0)
            << "The download from 127.0.0.1 did not finish within 1.5 seconds, so it was "
               "stopped.";
        // A byte every 2 seconds is half a byte a second, far below the 1000 asked for, which the
        // message writes as 1.0 kB.
        QTest::newRow("below the minimum rate")
            << 0 << qint64(1000)
            << "The server 127.0.0.1 sent less than 1.0 kB a second, so the download was stopped.";
    }
    void tricklingServerIsRefused()
    {
        QFETCH(int, deadlineMs);
        QFETCH(qint64, minimumRate);
        QFETCH(QString, message);
        // Capturing by reference is fine because makeInstall calls the function before it returns
        // and does not keep it.
        auto install =
            makeInstall(qint64(2) << 30, QString(), [&](update::UpdateEnvironment &environment) {
                environment.deadlineMs = deadlineMs;
                environment.minimumBytesPerSecond = minimumRate;
                // The window of one second is shorter than the gap between two bytes, so the slow
                // rate shows soon after the start.
                environment.rateWindowMs = 1000;
            });
        install->checker->downloadAndInstall(
            offer(QStringLiteral("1.1"), QStringLiteral("trickle/Tarnwick-1.1-Linux.tar.gz"),
                  m_goodSignature));
        expectRefusal(*install, message);
        // expectRefusal looks only for a part of the text; here the whole message has to match.
        QCOMPARE(install->checker->alertMessage(), message);
    }

    // A copy the user may not replace (a system package) is offered the release page instead.
    void systemPackageOpensThePage()
    {
        const QString disk = m_dir.filePath(QStringLiteral("system"));
        QDir().mkpath(disk);
        std::unique_ptr<ScratchMount> mount;
        // Root is not held back by permission bits, so it needs a mount that is truly read-only.
        // Other users get by with a folder that lacks the write right.
        if (::geteuid() == 0) {
            if (!canMount())
                QSKIP("root here may not mount a read-only folder");
            mount = std::make_unique<ScratchMount>(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"),
                                                   disk, QStringLiteral("size=4m"));
            if (!mount->isMounted())
                QSKIP(qPrintable(mount->error()));
        }
        // The tree has to be written while the place is still writable; it is locked just below.
        auto install = makeInstall(qint64(2) << 30, disk);
        // The parent is what gets locked for an ordinary user, since swapping the application
        // folder means creating and renaming entries there.
        const QString parent = QFileInfo(install->folder).absolutePath();
        if (mount)
            QVERIFY_OK(runTool(QStringLiteral("mount"),
                               {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk}));
        else
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        update::UpdateInfo info =
            offer(QStringLiteral("1.1"), QStringLiteral("files/Tarnwick-1.1-Linux.tar.gz"),
                  m_goodSignature);
        // offer leaves this field empty, and the page button needs an address to open.
        info.releasePage = QStringLiteral("https://127.0.0.1/releases/1.1");
        QSignalSpy opened(install->checker.get(), &UpdateChecker::openUrlRequested);
        install->checker->presentUpdateAlert(info);
        QCOMPARE(install->checker->alertTitle(), QStringLiteral("Version 1.1 is Available"));
        QVERIFY(install->checker->alertMessage().startsWith(
            QStringLiteral("notes\n\nReleased: today\n\n")));
        QVERIFY(install->checker->alertMessage().contains(QStringLiteral("package manager")));
        QCOMPARE(install->checker->alertButtons(),
                 (QStringList{QStringLiteral("Open Web Page"), QStringLiteral("Later")}));
        // The first button is now Open Web Page, so the same answer that starts an install
        // elsewhere must only ask for the address to be opened.
        install->checker->respondToAlert(0);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toUrl(), QUrl(info.releasePage));
        QVERIFY(!install->checker->isUpdating());

        // Asked directly, it still refuses to touch the folder.
        install->checker->downloadAndInstall(info);
        // Checked without waiting, so the refusal has to come before downloadAndInstall returns.
        QCOMPARE(install->checker->alertTitle(), QStringLiteral("Update Failed"));
        QCOMPARE(standInVersion(install->folder), QStringLiteral("Tarnwick 1.0"));
        // Gives the write right back, without which the temporary folder could not be removed at
        // the end. A check that fails earlier leaves the test before this line.
        if (!mount)
            QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A copy that runs from a build folder installs nothing.
    void notInstalled()
    {
        // Needed only for its complete environment; the checker under test is the second one, made
        // from a changed copy.
        auto install = makeInstall();
        update::UpdateEnvironment environment = install->checker->environment();
        // The path of this test program, which does not lie in one of the written Tarnwick trees.
        environment.executablePath = QCoreApplication::applicationFilePath();
        UpdateChecker checker(environment);
        checker.downloadAndInstall(offer(QStringLiteral("1.1"),
                                         QStringLiteral("files/Tarnwick-1.1-Linux.tar.gz"),
                                         m_goodSignature));
        QCOMPARE(checker.alertTitle(), QStringLiteral("Update Failed"));
        QVERIFY(checker.alertMessage().contains(QStringLiteral("cannot install updates itself")));
    }

    // The restart script waits for the process to end, then starts the executable with its
    // arguments, whatever quotes the paths hold.
    void relaunchWaitsThenStarts()
    {
        // Spaces, both kinds of quotes and a variable name in one path. A script that let the
        // shell expand $HOME or end a quote early would not find the executable.
        const QString folder = m_dir.filePath(QStringLiteral("it's \"quoted\" $HOME/Tarnwick"));
        writeStandInTree(folder, QStringLiteral("1.1"));
        const QString executable = folder + QStringLiteral("/bin/tarnwick");
        const QString marker = m_dir.filePath(QStringLiteral("marker 'one'.txt"));
        QProcess running;
        // Takes the part of the application that is about to quit. Its 600 seconds are far longer
        // than the test needs, so it ends only when killed below.
        running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        // The process number exists only after the start, and the script on the next line is built
        // around it.
        QVERIFY(running.waitForStarted(-1));
        const QString script = update::relaunchScript(running.processId(), executable,
                                                      {QStringLiteral("--mark"), marker});
        QVERIFY(QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}));
        // Not before the process has ended.
        QProcess probe;
        // Gives the script 0.3 seconds in which it could wrongly start the program; the marker
        // file would show that.
        probe.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")});
        QVERIFY(probe.waitForFinished(-1));
        QVERIFY(!QFileInfo::exists(marker));
        running.kill();
        // Waiting also collects the ended child. Until then its process number stays in use, and a
        // script watching that number could still see it.
        QVERIFY(running.waitForFinished(-1));
        // A file can exist before anything is written to it, so the content is awaited as well as
        // the name.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker) && !readAll(marker).isEmpty(), 60000);
        // The marker holds the version and the path the program was started by, which shows that
        // the quoting brought both the executable and its argument through unchanged.
        QCOMPARE(QString::fromUtf8(readAll(marker)), QStringLiteral("1.1 ") + executable);
    }
};

// Runs without a display: the alerts and the progress panel are read as plain state of the
// checker, and no window is opened.
QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
