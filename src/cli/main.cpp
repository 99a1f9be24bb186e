#include "cli/Commands.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwick-cli"));
    // Standard error carries a failure's description; progress notes stay out of it
    // (QT_LOGGING_RULES still turns them on).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // A reader that goes away is a write error of its own, reported, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    tarnwick::cli::StandardOutput out(STDOUT_FILENO);
    QTextStream err(stderr);
    return tarnwick::cli::run(app.arguments().mid(1), out, err);
}
