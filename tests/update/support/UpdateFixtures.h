#pragma once

// What the update tests are made of: keys and signatures by the openssl command, a test
// certificate authority trusted by this process only, a loopback HTTPS server, stand-in
// install folders, packages by CPack or written entry by entry, and snapshots of folders.

#include "model/Result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace tarnwick::test {

// Runs a tool to its end; its standard output, or a failure with the tool's messages.
Result<QByteArray> runTool(const QString &program, const QStringList &arguments);

// An Ed25519 key pair made by `openssl genpkey` in the folder.
struct SigningKey {
    QString privateKeyPath;
    // base64 of the DER public key, as TARNWICK_UPDATE_PUBLIC_KEY takes it.
    QByteArray publicKey;
    // base64 of the raw 32 bytes.
    QByteArray rawPublicKey;

    static Result<SigningKey> make(const QString &folder, const QString &name);
    // `openssl pkeyutl -sign -rawin` over the file, base64.
    Result<QString> sign(const QString &file) const;
};

// A test certificate authority and a certificate for 127.0.0.1 signed by it.
struct TestCertificates {
    QString caPath;
    QString certificatePath;
    QString keyPath;

    // With `signedByCa` false, a self-signed certificate no one trusts.
    static Result<TestCertificates> make(const QString &folder, bool signedByCa = true);
    // Adds the authority to this process's default TLS configuration; the system's store
    // and other processes are left alone.
    void trustInThisProcess() const;
};

// feed_server.py on a free loopback port, serving the files of `root`; ends with the object.
class FeedServer {
public:
    FeedServer() = default;
    ~FeedServer();
    FeedServer(const FeedServer &) = delete;
    FeedServer &operator=(const FeedServer &) = delete;

    // Plain http without certificates.
    bool start(const QString &root, const TestCertificates *certificates);
    // "https://127.0.0.1:PORT/" + path.
    QUrl url(const QString &path) const;
    QString root() const { return m_root; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_root;
    int m_port = 0;
    bool m_secure = true;
};

// A folder as an install of a tiny stand-in application: bin/tarnwick (a shell script that
// answers --version, and writes its version to the file after --mark), VERSION, a payload,
// a library with a relative link to it, a QML folder.
void writeStandInTree(const QString &folder, const QString &version, int payloadBytes = 64 * 1024);

// What the stand-in executable in the folder says to --version; empty when it does not run.
QString standInVersion(const QString &folder);

// Tarnwick-<version>-Linux.tar.gz of a stand-in tree, made by CPack in `work`; its path.
Result<QString> cpackStandInPackage(const QString &work, const QString &version);

// One entry of a package written by hand.
struct PackageEntry {
    enum class Kind { File, Folder, Link, HardLink, CharacterDevice, Fifo };
    Kind kind = Kind::File;
    QString path;
    QByteArray data;
    // Links: where they point.
    QString target;
    int mode = 0644;
};

// The entries of a stand-in tree of that version under the top folder, as a package holds
// them.
QList<PackageEntry> standInEntries(const QString &top, const QString &version);
// A .tar.gz of the entries, in order.
bool writePackage(const QString &path, const QList<PackageEntry> &entries);

// Every entry below the folder (not following links): path → kind, mode and content hash or
// link target. Equal snapshots: a byte-identical tree.
QMap<QString, QString> snapshotTree(const QString &folder);

// Writes a file, creating the folders above it.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace tarnwick::test
