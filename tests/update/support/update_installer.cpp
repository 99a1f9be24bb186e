// Installs one package into an install folder like the checker's worker does, and dies by
// SIGKILL on purpose when it reaches the stage named on the command line ("none" for never):
//   tw_update_installer PACKAGE SIGNATURE PUBLICKEY OFFERED RUNNING FOLDER STAGE
// Exit status 0 when installed, 1 with the reason on standard error otherwise.
#include "update/PackageInstaller.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

using namespace tarnwick::update;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: tw_update_installer PACKAGE SIGNATURE KEY OFFERED RUNNING "
                             "FOLDER STAGE\n");
        return 2;
    }
    const QString stage = args[7];
    InstallRequest request;
    request.packagePath = args[1];
    request.signature = args[2];
    request.publicKey = args[3].toLatin1();
    request.offeredVersion = args[4];
    request.runningVersion = args[5];
    request.installFolder = args[6];
    request.reached = [stage](InstallStage reached) {
        const char *names[] = {"verified", "staged", "swapped"};
        if (stage == QLatin1String(names[int(reached)]))
            std::raise(SIGKILL);
    };
    const InstallResult result = installPackage(request);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%s\n", qPrintable(result.executable));
    return 0;
}
