#include "cli/Commands.h"

#include "cli/ExportCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);

void quietRuntimeFolderNote(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    // The export's overlays are drawn by Qt Quick, in memory: no display, no GPU needed.
    std::unique_ptr<QCoreApplication> application;
    if (tarnwick::cli::commandDrawsPictures(arguments)) {
        // The GUI application looks for a runtime folder it does not need here; its note about
        // one missing (a script, a service) is not the command's to report.
        qInstallMessageHandler(quietRuntimeFolderNote);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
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
