/*
 * Builds the packages with cpack into a temporary directory, then examines them with the system's
 * own tools and by starting the packaged programs. The tests form a chain: Qt Test calls the slots
 * in the order they are declared, and the members carry results along it. Unpacking the tarball
 * sets the folder that the start and desktop file tests use, and installing the .deb sets the root
 * and the dependency names that the dependency and hardening tests use. Those tests first check
 * that the members are filled, so running one of them alone fails at once. The helpers above the
 * class run the tools and turn their text output into names and paths.
 */
#include "buildinfo/BuildInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tarnwick;

namespace {

// An exit code of -1 means there was no normal exit: the program did not start, ran out of time or
// crashed. The first two leave their reason in `err`.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and blocks meanwhile. Failures are returned rather than reported, so
// callers check the exit code, or compare output that a failed run cannot have produced.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    if (!p.waitForStarted()) {
        r.err = p.errorString().toUtf8();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed. What it had
        // printed is dropped in favour of the timeout message.
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    // After a crash the process's own exit code means nothing, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool hasTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// An unreadable or absent file reads as empty text. The QML module search relies on this for
// modules that have no qmldir file here.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The Debian package that holds a file of this machine, by dpkg's own record. With /lib a link
// to /usr/lib, dpkg knows a library by either name, whichever its package gave.
QString packageOwning(const QString &path)
{
    QStringList names{path, QFileInfo(path).canonicalFilePath()};
    // For example, /lib/x86_64-linux-gnu/libm.so.6 is also asked for as
    // /usr/lib/x86_64-linux-gnu/libm.so.6. The canonical path alone would not do, as it also
    // follows the library's own link to the file behind it.
    if (path.startsWith(QLatin1String("/lib")))
        names << QStringLiteral("/usr") + path;
    for (const QString &name : names) {
        const Run owner = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), name});
        if (owner.exitCode != 0)
            continue;
        // The first line of an answer looks like "libc6:amd64: /usr/lib/...". Cutting at the first
        // colon leaves "libc6", without the architecture, which is the form the names from Depends
        // have.
        const QString line = QString::fromUtf8(owner.out).section(QLatin1Char('\n'), 0, 0);
        return line.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    // An empty result means that dpkg knows none of the names.
    return {};
}

// The shared libraries an executable names, as the dynamic linker would find them here.
QStringList neededLibraries(const QString &executable)
{
    // Only the libraries the executable names itself are listed, not those that its libraries need
    // in turn.
    const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), executable});
    QStringList names;
    // Takes the name in brackets from a line such as "(NEEDED) Shared library: [libstdc++.so.6]".
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\).*\[(.+)\])"));
    for (const QString &line : QString::fromUtf8(dynamic.out).split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = needed.match(line); m.hasMatch())
            names << m.captured(1);
    const QString cache = QString::fromUtf8(run(QStringLiteral("ldconfig"), {"-p"}).out);
    QStringList paths;
    for (const QString &name : names) {
        // Matches a cache line such as "libm.so.6 (libc6,x86-64) =>
        // /lib/x86_64-linux-gnu/libm.so.6" and captures the path. The whitespace in front keeps a
        // name from matching the tail of a longer one, and escaping is needed for the dots and for
        // the plus signs in names like libstdc++.
        const QRegularExpression entry(QStringLiteral("\\s%1 \\(libc6,x86-64[^)]*\\) => (\\S+)")
                                           .arg(QRegularExpression::escape(name)));
        const QRegularExpressionMatch m = entry.match(cache);
        // A library missing from the cache keeps its bare name instead of being dropped, so the
        // caller's check that the file exists fails and shows which one it was.
        paths << (m.hasMatch() ? m.captured(1) : name);
    }
    return paths;
}

// The system's QML modules the application's QML imports, with what their qmldir files
// import in turn (only where the module is there to use, as for the Fusion style).
QSet<QString> systemQmlModules()
{
    // Works in two steps: the import lines of the sources give the first set of modules, then a
    // queue follows the qmldir files from there until nothing new turns up.
    QSet<QString> wanted;
    QDirIterator sources(QStringLiteral(TW_SOURCE_DIR "/src"), {QStringLiteral("*.qml")},
                         QDir::Files, QDirIterator::Subdirectories);
    // Multiline mode lets ^ match at the start of each line. The name must begin with a letter, so
    // imports of quoted directories are passed over, and a version or alias after the name is not
    // captured.
    static const QRegularExpression import(QStringLiteral(R"(^import\s+([A-Za-z][\w.]*))"),
                                           QRegularExpression::MultilineOption);
    while (sources.hasNext()) {
        auto matches = import.globalMatch(readText(sources.next()));
        while (matches.hasNext()) {
            const QString module = matches.next().captured(1);
            // The application's own modules are not the system's to provide.
            if (!module.startsWith(QLatin1String("Tarnwick.")))
                wanted.insert(module);
        }
    }
    wanted.insert(QStringLiteral("QtQuick.Controls.Fusion")); // the style the shell sets
    QSet<QString> seen;
    QStringList queue(wanted.begin(), wanted.end());
    // Accepts "import", "default import" and "depends" lines. A line that starts with "optional
    // import" does not match and is not followed.
    static const QRegularExpression dependency(
        QStringLiteral(R"(^(?:default\s+)?(?:import|depends)\s+([A-Za-z][\w.]*))"),
        QRegularExpression::MultilineOption);
    while (!queue.isEmpty()) {
        const QString module = queue.takeFirst();
        // Modules may import one another, so without this check the loop might never end.
        if (seen.contains(module))
            continue;
        seen.insert(module);
        // QtQuick.Controls becomes QtQuick/Controls/qmldir below Qt's import path. The replacement
        // works on a copy because it changes the string in place.
        const QString qmldir = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/') +
                               QString(module).replace('.', '/') + QStringLiteral("/qmldir");
        auto lines = dependency.globalMatch(readText(qmldir));
        while (lines.hasNext())
            queue << lines.next().captured(1);
    }
    // Modules without a qmldir file on this machine are in the set too; the caller filters them
    // out.
    return seen;
}

// Gives the path only, whether or not there is a file at it.
QString qmldirOf(const QString &module)
{
    return QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/') +
           QString(module).replace('.', '/') + QStringLiteral("/qmldir");
}

} // namespace

// The tar.gz and the .deb that cpack makes, checked as a clean machine would receive them.
class TestPackages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_version = buildinfo::version();
    QString m_tarball;
    QString m_deb;
    QString m_folder; // the tarball's folder, unpacked and moved
    QString m_root;   // a throw-away root the .deb is installed into
    // Package names without their version conditions, filled by the test that installs the .deb.
    QStringList m_depends;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString out = m_dir.filePath(QStringLiteral("packages"));
        // Writes the packages below the temporary directory rather than into the build tree.
        // Building both formats can take long, hence a limit of ten minutes. A failure here keeps
        // the tests from running at all.
        const Run cpack =
            run(QStringLiteral("cpack"),
                {QStringLiteral("--config"), QStringLiteral(TW_BINARY_DIR "/CPackConfig.cmake"),
                 QStringLiteral("-B"), out},
                600000);
        QVERIFY2(cpack.exitCode == 0, QByteArray(cpack.out + cpack.err).constData());
        m_tarball = out + QStringLiteral("/Tarnwick-%1-Linux.tar.gz").arg(m_version);
        QVERIFY2(QFile::exists(m_tarball), cpack.out.constData());
        // The file name goes on after the version, so the package is found by pattern. Exactly one
        // match is required, which makes taking the first unambiguous.
        const QStringList debs = QDir(out).entryList({QStringLiteral("tarnwick_*.deb")});
        QCOMPARE(debs.size(), 1);
        QVERIFY(debs.first().startsWith(QStringLiteral("tarnwick_%1_").arg(m_version)));
        m_deb = out + QLatin1Char('/') + debs.first();
    }

    void theTarballHoldsOneSelfContainedFolder()
    {
        const Run listing = run(QStringLiteral("tar"), {QStringLiteral("tzf"), m_tarball});
        QCOMPARE(listing.exitCode, 0);
        // The trailing slash matters: it makes the check reject an entry whose name merely begins
        // like the folder's.
        const QString top = QStringLiteral("Tarnwick-%1-Linux/").arg(m_version);
        const QStringList entries =
            QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &entry : entries)
            QVERIFY2(entry.startsWith(top), qPrintable(entry));

        const QString unpacked = m_dir.filePath(QStringLiteral("unpacked"));
        QVERIFY(QDir().mkpath(unpacked));
        QCOMPARE(run(QStringLiteral("tar"),
                     {QStringLiteral("xzf"), m_tarball, QStringLiteral("-C"), unpacked})
                     .exitCode,
                 0);
        // Moved and renamed, as a user or an update would.
        m_folder = m_dir.filePath(QStringLiteral("elsewhere/Tarnwick"));
        // A rename does not create the parent directory, so it has to be there first.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere"))));
        // Afterwards nothing is left at the unpacked path, so a program that depended on that
        // location would fail in the tests that follow.
        QVERIFY(QDir().rename(unpacked + QLatin1Char('/') + top, m_folder));

        // The version and one newline are the whole content; more text or a missing newline fails.
        QCOMPARE(readText(m_folder + QStringLiteral("/VERSION")), m_version + QLatin1Char('\n'));
        const QString id = buildinfo::applicationId();
        for (const QString &file :
             {QStringLiteral("bin/tarnwick"), QStringLiteral("bin/tarnwick-cli"),
              QStringLiteral("share/applications/%1.desktop").arg(id),
              QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id),
              QStringLiteral("share/icons/hicolor/scalable/apps/tarnwick.svg"),
              QStringLiteral("share/icons/hicolor/48x48/apps/tarnwick.png"),
              QStringLiteral("share/icons/hicolor/256x256/apps/tarnwick.png")})
            QVERIFY2(QFile::exists(m_folder + QLatin1Char('/') + file), qPrintable(file));
        for (const QString &exe : {QStringLiteral("tarnwick"), QStringLiteral("tarnwick-cli")}) {
            const Run dynamic =
                run(QStringLiteral("readelf"),
                    {QStringLiteral("-d"), m_folder + QStringLiteral("/bin/") + exe});
            // Captures the bracketed list of a line such as "(RUNPATH) Library runpath:
            // [$ORIGIN/../lib]". An executable with no such line passes; one that has it may name
            // only places relative to itself, since an absolute entry would tie it to one machine.
            static const QRegularExpression path(
                QStringLiteral(R"(\((?:RPATH|RUNPATH)\).*\[(.*)\])"));
            const QRegularExpressionMatch m = path.match(QString::fromUtf8(dynamic.out));
            if (m.hasMatch())
                for (const QString &entry : m.captured(1).split(QLatin1Char(':')))
                    QVERIFY2(entry.startsWith(QLatin1String("$ORIGIN")), qPrintable(entry));
        }
    }

    void theMovedFolderStarts()
    {
        QVERIFY(!m_folder.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The test waits for a line of this logging category, so its debug output is switched on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick.shell.debug=true"));
        // A home inside the temporary directory keeps the user's own settings out of the run.
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   m_dir.filePath(QStringLiteral("home/.config")));
        // Nothing points back at the build.
        for (const char *name :
             {"QML_IMPORT_PATH", "QML2_IMPORT_PATH", "QT_PLUGIN_PATH", "LD_LIBRARY_PATH"})
            env.remove(QString::fromLatin1(name));

        const Run version = run(m_folder + QStringLiteral("/bin/tarnwick"),
                                {QStringLiteral("--version")}, 60000, env);
        // The whole output is compared, so a stray line before or after the version fails as well.
        QCOMPARE(version.out, ("Tarnwick " + m_version + "\n").toUtf8());
        const Run cli = run(m_folder + QStringLiteral("/bin/tarnwick-cli"),
                            {QStringLiteral("--version")}, 60000, env);
        QCOMPARE(cli.out, ("tarnwick-cli " + m_version + "\n").toUtf8());

        const QString library = m_dir.filePath(QStringLiteral("library"));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(m_folder + QStringLiteral("/bin/tarnwick"),
                  {QStringLiteral("--library"), library});
        QVERIFY(app.waitForStarted());
        QByteArray log;
        // Each read empties the process's buffer, so the pieces are gathered in `log`. The wait
        // also ends when the process does: a crash at the start is reported at once, not after a
        // minute.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += app.readAllStandardError()).contains("showing the library") ||
                app.state() != QProcess::Running,
            60000);
        // Tells the two ways out of the wait apart and shows the log if the program ended early.
        QVERIFY2(log.contains("showing the library"), log.constData());
        QVERIFY(QFile::exists(library + QStringLiteral("/metadata.sqlite")));
        ::kill(app.processId(), SIGTERM);
        // The SIGTERM just sent must lead to an orderly end with status 0. A process killed
        // outright by the signal would not count as that.
        QVERIFY(app.waitForFinished(30000));
        // Fetches what was written during shutdown, so that the search for QML errors covers the
        // whole run.
        log += app.readAllStandardError();
        QCOMPARE(app.exitCode(), 0);
        // A QML file name followed by a line number, as in "Main.qml:12", is how the engine
        // reports warnings and errors. They need not stop the program, so the log is searched for
        // them.
        static const QRegularExpression qmlTrouble(
            QStringLiteral(R"(\.qml:\d+|ReferenceError|TypeError|module .* is not installed)"));
        QVERIFY2(!qmlTrouble.match(QString::fromUtf8(log)).hasMatch(), log.constData());
    }

    void theDesktopFilesValidate()
    {
        QVERIFY(!m_folder.isEmpty());
        if (!hasTool(QStringLiteral("desktop-file-validate")) ||
            !hasTool(QStringLiteral("appstreamcli")))
            QSKIP("desktop-file-utils and appstream are in scripts/packages.txt");
        const QString id = buildinfo::applicationId();
        const Run desktop =
            run(QStringLiteral("desktop-file-validate"),
                {m_folder + QStringLiteral("/share/applications/%1.desktop").arg(id)});
        // Output counts as failure even with status 0, so a mere warning is not passed over.
        QVERIFY2(desktop.exitCode == 0 && desktop.out.isEmpty(),
                 QByteArray(desktop.out + desktop.err).constData());
        // Without network access the result does not hang on whether the addresses in the file can
        // be reached.
        const Run appstream =
            run(QStringLiteral("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--no-net"),
                 m_folder + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(id)});
        QVERIFY2(appstream.exitCode == 0, QByteArray(appstream.out + appstream.err).constData());
    }

    void theDebianPackageInstallsBelowUsr()
    {
        // Asked for several fields, dpkg-deb prints each with its name in front, which the checks
        // below look for.
        const Run info = run(QStringLiteral("dpkg-deb"),
                             {QStringLiteral("--field"), m_deb, QStringLiteral("Package"),
                              QStringLiteral("Version"), QStringLiteral("Depends")});
        QCOMPARE(info.exitCode, 0);
        const QString fields = QString::fromUtf8(info.out);
        QVERIFY2(fields.contains(QStringLiteral("Package: tarnwick\n")), qPrintable(fields));
        QVERIFY2(fields.contains(QStringLiteral("Version: %1\n").arg(m_version)),
                 qPrintable(fields));
        const QString depends = fields.section(QStringLiteral("Depends: "), 1).trimmed();
        // "libc6 (>= 2.38)" is cut at the first space to "libc6". Of alternatives such as "a | b"
        // only the first is kept.
        for (const QString &d : depends.split(QLatin1Char(',')))
            m_depends << d.trimmed().section(QLatin1Char(' '), 0, 0);

        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
        QCOMPARE(contents.exitCode, 0);
        for (const QString &line :
             QString::fromUtf8(contents.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The listing has the columns of a long directory listing, with the path last.
            const QString path = line.section(QLatin1Char(' '), -1);
            QVERIFY2(path.startsWith(QLatin1String("./usr/")) || path == QLatin1String("./"),
                     qPrintable(line));
            // The VERSION file belongs to the tarball alone.
            QVERIFY2(!path.endsWith(QLatin1String("/VERSION")), qPrintable(line));
        }

        // Installed with dpkg into a root of its own: the package's files, where they belong.
        m_root = m_dir.filePath(QStringLiteral("root"));
        // dpkg expects its administrative directories and a status file in the root it is given.
        // An empty status file stands for a system with nothing installed.
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/var/lib/dpkg/info")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/var/lib/dpkg/updates")));
        QFile status(m_root + QStringLiteral("/var/lib/dpkg/status"));
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.close();
        // The root holds no other packages: their absence is not the package's fault.
        const Run install =
            run(QStringLiteral("dpkg"),
                {QStringLiteral("--root=") + m_root, QStringLiteral("--force-depends"),
                 QStringLiteral("--force-not-root"), QStringLiteral("-i"), m_deb});
        QVERIFY2(install.exitCode == 0, QByteArray(install.out + install.err).constData());
        // Started by its path and not in a changed root, so the program still uses this machine's
        // libraries.
        const Run version =
            run(m_root + QStringLiteral("/usr/bin/tarnwick"), {QStringLiteral("--version")});
        QCOMPARE(version.out, ("Tarnwick " + m_version + "\n").toUtf8());
        QVERIFY(QFile::exists(
            m_root +
            QStringLiteral("/usr/share/applications/%1.desktop").arg(buildinfo::applicationId())));
        QVERIFY(QFile::exists(m_root + QStringLiteral("/usr/share/doc/tarnwick/copyright")));
    }

    // Every library the executables link, every QML module their screens import and the
    // plugins Qt loads for them come from a package the .deb depends on.
    void theDependenciesAreWhatItLoads()
    {
        // Both come from the installation test, which has to run before this one.
        QVERIFY(!m_depends.isEmpty() && !m_root.isEmpty());
        QStringList files;
        for (const QString &exe : {QStringLiteral("tarnwick"), QStringLiteral("tarnwick-cli")})
            files << neededLibraries(m_root + QStringLiteral("/usr/bin/") + exe);
        // A module a qmldir names that this machine lacks is not loaded from a file (QtQml's
        // import of QtQml.Models is served by the linked library).
        for (const QString &module : systemQmlModules())
            if (QFile::exists(qmldirOf(module)))
                files << qmldirOf(module);
        // Plugins are loaded by name at run time and the icon theme is plain data, so neither
        // shows among the linked libraries and they are listed by hand.
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        files << plugins + QStringLiteral("/platforms/libqxcb.so")
              << plugins + QStringLiteral("/imageformats/libqsvg.so")
              << QStringLiteral("/usr/share/icons/breeze/index.theme");
        for (const QString &file : std::as_const(files)) {
            // Also catches a library that was not found in the linker's cache and is still a bare
            // name.
            QVERIFY2(QFile::exists(file), qPrintable(file));
            const QString package = packageOwning(file);
            QVERIFY2(!package.isEmpty(), qPrintable(file));
            QVERIFY2(m_depends.contains(package),
                     qPrintable(file + " comes with " + package +
                                ", which is not in Depends: " + m_depends.join(", ")));
        }
    }

    // The hardening a distribution's packages carry, read from the packaged executables:
    // position-independent, relocations read-only and bound at start, the stack protector
    // and fortified libc calls, where this build asked for them (as this test's own
    // compilation shows).
    void theExecutablesAreHardened()
    {
#if !TW_HARDENING
        QSKIP("built with TARNWICK_HARDENING=OFF");
#endif
        QVERIFY(!m_root.isEmpty());
        for (const QString &exe : {QStringLiteral("tarnwick"), QStringLiteral("tarnwick-cli")}) {
            const QString path = m_root + QStringLiteral("/usr/bin/") + exe;
            // Wide output keeps each entry on one line, as the patterns below need. If readelf
            // fails the text is empty, and the checks that look for something in it fail too.
            const auto readelf = [&](const QString &what) {
                const Run r = run(QStringLiteral("readelf"), {QStringLiteral("-W"), what, path});
                return r.exitCode == 0 ? QString::fromUtf8(r.out) : QString();
            };
            const QString header = readelf(QStringLiteral("--file-header"));
            QVERIFY2(header.contains(QRegularExpression(QStringLiteral(R"(Type:\s+DYN)"))),
                     qPrintable(exe + ": not position-independent\n" + header));
            const QString dynamic = readelf(QStringLiteral("--dynamic"));
            // Shared libraries have the type DYN as well, so the flag is what marks a
            // position-independent executable.
            static const QRegularExpression pie(QStringLiteral(R"(\(FLAGS_1\).*\bPIE\b)"));
            QVERIFY2(pie.match(dynamic).hasMatch(), qPrintable(exe + ": no PIE flag\n" + dynamic));
            // The linker may record immediate binding in either of two entries, and one is enough.
            static const QRegularExpression now(
                QStringLiteral(R"(\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b)"));
            QVERIFY2(now.match(dynamic).hasMatch(),
                     qPrintable(exe + ": symbols bound lazily (no -z now)\n" + dynamic));
            // Together with immediate binding, this segment lets the relocated tables be made
            // read-only once the program has been loaded.
            QVERIFY2(
                readelf(QStringLiteral("--program-headers")).contains(QLatin1String("GNU_RELRO")),
                qPrintable(exe + ": no RELRO segment"));

            QStringList imports;
            // Undefined symbols are those the executable takes from libraries. The capture stops
            // at the @ that introduces a symbol version, leaving the plain name.
            static const QRegularExpression undefined(
                QStringLiteral(R"(\sUND\s+([A-Za-z_][\w.]*))"));
            auto symbols = undefined.globalMatch(readelf(QStringLiteral("--dyn-syms")));
            while (symbols.hasNext())
                imports << symbols.next().captured(1);
#if defined(__SSP_STRONG__) || defined(__SSP_ALL__) || defined(__SSP__)
            // Functions built with the protector call this one when their stack guard has been
            // overwritten, so importing it shows that the protector is in use.
            QVERIFY2(imports.contains(QLatin1String("__stack_chk_fail")),
                     qPrintable(exe + ": no stack protector"));
#endif
#if defined(_FORTIFY_SOURCE) && _FORTIFY_SOURCE > 0 && defined(__OPTIMIZE__)
            // Each libc call of the command line is proven safe at build time or fills a
            // buffer of unknown size: it has no checked call to show (packaging/lintian-overrides).
            static const QRegularExpression checked(QStringLiteral(R"(^__\w+_chk$)"));
            // The pattern matches names like __memcpy_chk but not __stack_chk_fail, which does not
            // end in _chk.
            if (exe == QLatin1String("tarnwick"))
                QVERIFY2(!imports.filter(checked).isEmpty(),
                         qPrintable(exe + ": no fortified libc call"));
#endif
        }
    }

    // Nothing at all from lintian down to its informational tags (hardening among them), but
    // for what packaging/lintian-overrides explains.
    void lintianFindsNoProblems()
    {
        if (!hasTool(QStringLiteral("lintian")))
            QSKIP("lintian is not installed");
        // A limit of 0 lifts the cap on how often one tag is shown, so no finding is left out of
        // the output read below.
        const Run lint = run(QStringLiteral("lintian"),
                             {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                              QStringLiteral("--display-info"), m_deb},
                             600000);
        QVERIFY2(lint.exitCode == 0, QByteArray(lint.out + lint.err).constData());
        // What this build did not ask for is not the package's fault: an unoptimised build
        // (Debug) has nothing fortified, one without hardening nothing hardened.
#if !TW_HARDENING
        const QString tolerated = QStringLiteral(" hardening-");
#elif !(defined(_FORTIFY_SOURCE) && _FORTIFY_SOURCE > 0 && defined(__OPTIMIZE__))
        // The spaces at both ends make this match the whole tag and not a longer one that contains
        // it.
        const QString tolerated = QStringLiteral(" hardening-no-fortify-functions ");
#else
        const QString tolerated;
#endif
        static const QRegularExpression tag(QStringLiteral(R"(^[EWI]: )"));
        for (const QString &line : QString::fromUtf8(lint.out).split(QLatin1Char('\n')))
            QVERIFY2(!tag.match(line).hasMatch() ||
                         (!tolerated.isEmpty() && !line.startsWith(QLatin1String("E:")) &&
                          line.contains(tolerated)),
                     qPrintable(line));
    }
};

// The test itself needs no display, but the application it starts does.
QTEST_GUILESS_MAIN(TestPackages)
#include "tst_packages.moc"
