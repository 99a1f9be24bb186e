#include "UpdateFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <sys/sysmacros.h>

namespace tarnwick::test {

namespace {

// Prefers the system's interpreter to whatever PATH offers. With neither found the result is
// empty, and FeedServer::start then returns false.
QString python()
{
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// One arg call fills both %1 markers; the %s of printf has no digit and stays. For version 1.2.0,
// --version prints "Tarnwick 1.2.0", and --mark writes "1.2.0", a space and the path the script
// was started by, with no newline. Other arguments, or none, exit with 0.
QString standInScript(const QString &version)
{
    return QStringLiteral("#!/bin/sh\n"
                          "# A stand-in Tarnwick for the update tests.\n"
                          "case \"$1\" in\n"
                          "--version) echo \"Tarnwick %1\"; exit 0 ;;\n"
                          "--mark) printf '%s' \"%1 $0\" > \"$2\"; exit 0 ;;\n"
                          "esac\n"
                          "exit 0\n")
        .arg(version);
}

// The same seed gives the same bytes on each run, so trees made separately can be compared. Random
// bytes hardly compress, which keeps a package about as large as its payload.
QByteArray payload(int bytes, quint32 seed)
{
    // Leaving the buffer uninitialised is fine because the loop below overwrites it completely.
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : data)
        c = char(generator.generate() & 0xff);
    return data;
}

} // namespace

Result<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The waits have no time limit, so a slow tool is not cut off. The exit status is looked at
    // before the exit code, since the code means nothing after a crash. The message joins the
    // command line, Qt's error text and the tool's standard error.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Failure{program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                       QStringLiteral(": ") + process.errorString() + QLatin1Char(' ') +
                       QString::fromLocal8Bit(process.readAllStandardError())};
    return process.readAllStandardOutput();
}

// The order matters: genpkey writes the private key that pkey then reads to derive the public one.
// Both files stay in the folder, which must already exist, and are named after `name`, so two keys
// in one folder need different names.
Result<SigningKey> SigningKey::make(const QString &folder, const QString &name)
{
    SigningKey key;
    key.privateKeyPath = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    const QString der = folder + QLatin1Char('/') + name + QStringLiteral(".pub.der");
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                      QStringLiteral("ed25519"), QStringLiteral("-out"), key.privateKeyPath},
          QStringList{QStringLiteral("pkey"), QStringLiteral("-in"), key.privateKeyPath,
                      QStringLiteral("-pubout"), QStringLiteral("-outform"), QStringLiteral("DER"),
                      QStringLiteral("-out"), der}}) {
        if (const Result<QByteArray> ran = runTool(QStringLiteral("openssl"), arguments); !ran.ok())
            return Failure{ran.error()};
    }
    QFile file(der);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::because(QStringLiteral("cannot read %1").arg(der), file.errorString());
    const QByteArray bytes = file.readAll();
    // The DER form of an Ed25519 public key is 44 bytes, a 12-byte header and the 32-byte key. In
    // base64 that makes 60 characters here and 44 for the raw key.
    key.publicKey = bytes.toBase64();
    // The DER form ends with the raw key.
    key.rawPublicKey = bytes.right(32).toBase64();
    return key;
}

Result<QString> SigningKey::sign(const QString &file) const
{
    const QString signature = file + QStringLiteral(".sig");
    const Result<QByteArray> ran =
        runTool(QStringLiteral("openssl"),
                {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                 QStringLiteral("-inkey"), privateKeyPath, QStringLiteral("-in"), file,
                 QStringLiteral("-out"), signature});
    if (!ran.ok())
        return Failure{ran.error()};
    QFile out(signature);
    if (!out.open(QIODevice::ReadOnly))
        return Failure::because(QStringLiteral("cannot read %1").arg(signature), out.errorString());
    return QString::fromLatin1(out.readAll().toBase64());
}

// The authority is made even when `signedByCa` is false, so caPath names a real file either way.
// The server's certificate then does not chain to it, and trustInThisProcess does not make it
// accepted.
Result<TestCertificates> TestCertificates::make(const QString &folder, bool signedByCa)
{
    QDir().mkpath(folder);
    TestCertificates c;
    c.caPath = folder + QStringLiteral("/ca.pem");
    c.certificatePath = folder + QStringLiteral("/server.pem");
    c.keyPath = folder + QStringLiteral("/server.key");
    const QString caKey = folder + QStringLiteral("/ca.key");
    const QString request = folder + QStringLiteral("/server.csr");
    const QString extensions = folder + QStringLiteral("/server.ext");
    // The alternative name is the address that FeedServer::url puts in its URLs, which lets a
    // client match the certificate to the host. The last openssl step reads this file, so it has
    // to be written first.
    if (!writeFile(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                               "extendedKeyUsage=serverAuth\n"))
        return Failure{QStringLiteral("cannot write %1").arg(extensions)};
    // Only the last step differs between the two cases: signed with the authority's key, or with
    // the server's own key and so self-signed. -CAcreateserial makes the serial number file the
    // authority does not have yet.
    const QStringList signing =
        signedByCa ? QStringList{QStringLiteral("-CA"), c.caPath, QStringLiteral("-CAkey"), caKey,
                                 QStringLiteral("-CAcreateserial")}
                   : QStringList{QStringLiteral("-signkey"), c.keyPath};
    // First the authority's key and certificate, then the server's key and request, then the
    // certificate from that request; the last step reads files of both earlier ones. -nodes leaves
    // the keys unencrypted, so openssl asks for no passphrase, which nobody could type here.
    const QList<QStringList> steps{
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), c.caPath,
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=Tarnwick Test CA"), QStringLiteral("-addext"),
         QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
         QStringLiteral("keyUsage=critical,keyCertSign")},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), c.keyPath, QStringLiteral("-out"),
         request, QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request}
            << signing
            << QStringList{QStringLiteral("-out"), c.certificatePath, QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-extfile"), extensions}};
    for (const QStringList &arguments : steps) {
        if (const Result<QByteArray> ran = runTool(QStringLiteral("openssl"), arguments); !ran.ok())
            return Failure{ran.error()};
    }
    return c;
}

// The default configuration is copied, extended and set again, so authorities already in it stay.
// Call this before making the connections that need it: sockets that already exist keep their old
// configuration.
void TestCertificates::trustInThisProcess() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(caPath));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// Closing the child's standard input is the request to stop; after five seconds without an end it
// is killed. The last wait lets the process end before its QProcess is destroyed. If start was
// never called there is nothing to stop.
FeedServer::~FeedServer()
{
    if (m_process) {
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(-1);
        }
    }
}

// Blocks until the server has printed its first line, which must be "PORT " and a number: "PORT
// 40123" gives 40123. Text that is no number converts to 0 and counts as failure. The certificates
// are used during the call only; the pointer is not kept.
bool FeedServer::start(const QString &root, const TestCertificates *certificates)
{
    m_root = root;
    m_secure = certificates != nullptr;
    m_process = std::make_unique<QProcess>();
    // The server's errors go straight to the test's own error output, which leaves standard output
    // to the port line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral(TW_FEED_SERVER), QStringLiteral("--root"), root};
    if (certificates)
        arguments << QStringLiteral("--cert") << certificates->certificatePath
                  << QStringLiteral("--key") << certificates->keyPath;
    m_process->start(python(), arguments);
    if (!m_process->waitForStarted(-1))
        return false;
    // Data may arrive in pieces, so this waits for a whole line. A server that ends before
    // printing one makes the wait fail, and start with it.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(-1))
            return false;
    }
    const QByteArray line = m_process->readLine().trimmed();
    if (!line.startsWith("PORT "))
        return false;
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

// Needs a successful start, as the port is 0 before. Give the path without a leading slash. It is
// filled in last, so a "%20" in it is not taken for a marker by a later arg call.
QUrl FeedServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/%3")
                    .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_port)
                    .arg(path));
}

// The result of mkpath is not needed: if the folder is missing, opening the file fails. An
// existing file is replaced.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// An empty top makes the entries' paths relative to `folder`. Modes are applied to files only;
// folders get the process's default permissions.
void writeStandInTree(const QString &folder, const QString &version, int payloadBytes)
{
    for (const PackageEntry &entry : standInEntries(QString(), version)) {
        const QString path = folder + QLatin1Char('/') + entry.path;
        switch (entry.kind) {
        case PackageEntry::Kind::Folder:
            QDir().mkpath(path);
            break;
        case PackageEntry::Kind::Link:
            // The link in share/tarnwick comes before the first file there, so its folder has to
            // be made here.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::link(entry.target, path);
            break;
        default: {
            // The entry's own payload is always 64 KiB, so it is generated anew at the size asked
            // for. With the default size and the same seed the bytes are identical to the entry's.
            const QByteArray data = entry.path == QLatin1String("share/tarnwick/payload.bin")
                                        ? payload(payloadBytes, 7)
                                        : entry.data;
            writeFile(path, data);
            // Any execute bit gives 0755, otherwise 0644; no other mode reaches the disk.
            QFile::setPermissions(
                path,
                entry.mode & 0111
                    ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        }
    }
}

// Returns the whole line, such as "Tarnwick 1.2.0", not the bare number. A program that cannot be
// started fails the wait and so gives the empty string.
QString standInVersion(const QString &folder)
{
    QProcess process;
    process.start(folder + QStringLiteral("/bin/tarnwick"), {QStringLiteral("--version")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// With top "T" the script is "T/bin/tarnwick"; with an empty top it is "bin/tarnwick", with no
// leading slash and no entry for a top folder.
QList<PackageEntry> standInEntries(const QString &top, const QString &version)
{
    const QString at = top.isEmpty() ? QString() : top + QLatin1Char('/');
    using K = PackageEntry::Kind;
    QList<PackageEntry> entries;
    if (!top.isEmpty())
        entries << PackageEntry{K::Folder, top, {}, {}, 0755};
    // share/tarnwick and qml/Tarnwick have no folder entries of their own, so whoever unpacks the
    // list must create missing parents. Link targets are relative to the folder of the link.
    entries << PackageEntry{K::Folder, at + QStringLiteral("bin"), {}, {}, 0755}
            << PackageEntry{K::File,
                            at + QStringLiteral("bin/tarnwick"),
                            standInScript(version).toUtf8(),
                            {},
                            0755}
            << PackageEntry{K::File,
                            at + QStringLiteral("VERSION"),
                            (version + '\n').toUtf8(),
                            {},
                            0644}
            << PackageEntry{K::Folder, at + QStringLiteral("lib"), {}, {}, 0755}
            << PackageEntry{K::File,
                            at + QStringLiteral("lib/libstandin.so.1"),
                            ("library of " + version).toUtf8(),
                            {},
                            0644}
            << PackageEntry{K::Link,
                            at + QStringLiteral("lib/libstandin.so"),
                            {},
                            QStringLiteral("libstandin.so.1"),
                            0777}
            << PackageEntry{K::Link,
                            at + QStringLiteral("share/tarnwick/library"),
                            {},
                            QStringLiteral("../../lib/libstandin.so.1"),
                            0777}
            << PackageEntry{K::File,
                            at + QStringLiteral("qml/Tarnwick/qmldir"),
                            "module Tarnwick\n",
                            {},
                            0644}
            << PackageEntry{K::File,
                            at + QStringLiteral("share/tarnwick/payload.bin"),
                            payload(64 * 1024, 7),
                            {},
                            0644};
    return entries;
}

// The version is part of the folder names, so packages of several versions can share `work`. It
// must be a form that CMake's project() accepts: 1.2.0 works, 1.2.0-beta makes the configure step
// fail.
Result<QString> cpackStandInPackage(const QString &work, const QString &version)
{
    const QString tree = work + QStringLiteral("/tree-") + version;
    const QString source = work + QStringLiteral("/project-") + version;
    const QString build = work + QStringLiteral("/build-") + version;
    writeStandInTree(tree, version);
    const QString project = source + QStringLiteral("/CMakeLists.txt");
    // The slash after %2 installs the contents of the tree rather than the tree folder itself.
    // USE_SOURCE_PERMISSIONS keeps the script executable. LANGUAGES NONE means no compiler is
    // looked for.
    if (!writeFile(project, QStringLiteral(
                                "cmake_minimum_required(VERSION 3.25)\n"
                                "project(Tarnwick VERSION %1 LANGUAGES NONE)\n"
                                "install(DIRECTORY \"%2/\" DESTINATION . USE_SOURCE_PERMISSIONS)\n"
                                "set(CPACK_GENERATOR TGZ)\n"
                                "set(CPACK_PACKAGE_FILE_NAME Tarnwick-%1-Linux)\n"
                                "include(CPack)\n")
                                .arg(version, tree)
                                .toUtf8()))
        return Failure{QStringLiteral("cannot write %1").arg(project)};
    // Configuring writes the CPackConfig.cmake that cpack reads. There is no build step between
    // them because the project has no targets.
    const QList<QPair<QString, QStringList>> steps{
        {QStringLiteral("cmake"),
         {QStringLiteral("-S"), source, QStringLiteral("-B"), build, QStringLiteral("-G"),
          QStringLiteral("Ninja")}},
        {QStringLiteral("cpack"),
         {QStringLiteral("-G"), QStringLiteral("TGZ"), QStringLiteral("--config"),
          build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), build}}};
    for (const auto &[program, arguments] : steps) {
        if (const Result<QByteArray> ran = runTool(program, arguments); !ran.ok())
            return Failure{ran.error()};
    }
    // Must match CPACK_PACKAGE_FILE_NAME above, with the ending that the TGZ generator adds.
    const QString package =
        build + QStringLiteral("/Tarnwick-") + version + QStringLiteral("-Linux.tar.gz");
    if (!QFileInfo::exists(package))
        return Failure{QStringLiteral("cpack made no %1").arg(package)};
    return package;
}

// Entries are passed on without checks of their paths, targets or duplicates. The first failure
// stops the loop, but the writer is still closed and freed.
bool writePackage(const QString &path, const QList<PackageEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    const QByteArray file = QFile::encodeName(path);
    bool ok = archive_write_open_filename(writer, file.constData()) == ARCHIVE_OK;
    for (const PackageEntry &e : entries) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        const QByteArray name = e.path.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_perm(entry, __LA_MODE_T(e.mode));
        const QByteArray target = e.target.toUtf8();
        switch (e.kind) {
        case PackageEntry::Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size stands in the header, ahead of the data, so it must be set before the
            // header is written.
            archive_entry_set_size(entry, e.data.size());
            break;
        case PackageEntry::Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case PackageEntry::Kind::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, target.constData());
            break;
        case PackageEntry::Kind::HardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            // A hard link is a regular entry that names another path in the archive; it carries no
            // data of its own.
            archive_entry_set_hardlink(entry, target.constData());
            break;
        case PackageEntry::Kind::CharacterDevice:
            archive_entry_set_filetype(entry, AE_IFCHR);
            // This only describes a device in the archive; no device node is made on this machine.
            archive_entry_set_rdev(entry, makedev(1, 3));
            break;
        case PackageEntry::Kind::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        if (ok && e.kind == PackageEntry::Kind::File && !e.data.isEmpty())
            ok = archive_write_data(writer, e.data.constData(), std::size_t(e.data.size())) ==
                 e.data.size();
        archive_entry_free(entry);
    }
    // The close call stands on the left of && so that it runs even after an earlier failure. It
    // writes out the rest of the archive, so an error may show up only here.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

// Keys are relative to the folder, so trees in different places can be equal. Times and owners are
// not recorded, and a difference in them goes unnoticed.
QMap<QString, QString> snapshotTree(const QString &folder)
{
    QMap<QString, QString> snapshot;
    // Without the Hidden and System filters, dot files and links that lead nowhere would be left
    // out of the snapshot.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = root.relativeFilePath(path);
        // These are Qt's permission flags in hexadecimal, not the octal mode: a 0755 file reads as
        // 7755 for its owner.
        const QString mode = QString::number(int(info.permissions()), 16);
        // Links are tested first because isDir follows them, and a link to a folder would be
        // recorded as a folder.
        if (info.isSymLink()) {
            // read_symlink gives the target as stored. QFileInfo would give an absolute path,
            // which differs between two equal trees in different places.
            snapshot.insert(relative,
                            QStringLiteral("link ") +
                                QString::fromStdString(std::filesystem::read_symlink(
                                                           QFile::encodeName(path).toStdString())
                                                           .string()));
        } else if (info.isDir()) {
            snapshot.insert(relative, QStringLiteral("folder ") + mode);
        } else {
            QFile file(path);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            snapshot.insert(relative, QStringLiteral("file ") + mode + QLatin1Char(' ') +
                                          QString::fromLatin1(hash.result().toHex()));
        }
    }
    return snapshot;
}

} // namespace tarnwick::test
