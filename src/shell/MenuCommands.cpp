/*
 * Carries out the menu entries by passing each to the help windows, the about panel, a callback or
 * the desktop's URL handler. Whether an entry can work is worked out from the same configuration
 * its action uses, and the actions check again, so calling one without its setting does nothing
 * harmful to the caller. Quitting is only signalled; the owner ends the event loop.
 */
#include "shell/MenuCommands.h"

#include "buildinfo/BuildInfo.h"
#include "help/HelpImages.h"
#include "help/HelpWindows.h"
#include "shell/AboutPanel.h"
#include "shell/ShellLogging.h"
#include "shell/SupportMail.h"

#include <QDesktopServices>

namespace tarnwick::shell {

MenuCommands::Config MenuCommands::Config::ofThisBuild()
{
    // The update check stays unset here; runApplication adds it when the build has a valid feed
    // address.
    Config config;
    config.supportEmail = buildinfo::supportEmail();
    config.samplesUrl = buildinfo::samplesUrl();
    return config;
}

// Members are initialised in the order they are declared, so m_config must stay ahead of the two
// that read it. The pictures move on to the help windows, which leaves m_config.helpImages null.
MenuCommands::MenuCommands(QQmlEngine *engine, Config config, QObject *parent)
    : QObject(parent), m_config(std::move(config)),
      m_help(std::make_unique<help::HelpWindows>(engine, std::move(m_config.helpImages))),
      m_about(std::make_unique<AboutPanel>(engine, m_config.build))
{
}

MenuCommands::~MenuCommands() = default;

bool MenuCommands::canDownloadSamples() const
{
    return !webAddress(m_config.samplesUrl).isEmpty();
}

bool MenuCommands::canContactSupport() const
{
    // The body is left empty because only whether an address comes out matters here.
    return !SupportMail::url(m_config.supportEmail, QString()).isEmpty();
}

QString MenuCommands::shortcutText(const QVariant &shortcut)
{
    // An int is taken as a StandardKey, such as the one quitShortcut() returns; other values are
    // read as text like "Ctrl+Q".
    const QKeySequence keys = shortcut.metaType().id() == QMetaType::Int
                                  ? QKeySequence(QKeySequence::StandardKey(shortcut.toInt()))
                                  : QKeySequence::fromString(shortcut.toString());
    return keys.toString(QKeySequence::NativeText);
}

void MenuCommands::showAbout()
{
    m_about->show();
}

void MenuCommands::checkForUpdates()
{
    // Calling an empty std::function would throw.
    if (m_config.updateCheck)
        m_config.updateCheck();
}

void MenuCommands::quit()
{
    Q_EMIT quitRequested();
}

void MenuCommands::openQuickStart()
{
    m_help->open(help::HelpWindows::Screen::QuickStart);
}

void MenuCommands::openDetailedHelp()
{
    m_help->open(help::HelpWindows::Screen::DetailedHelp);
}

void MenuCommands::openStudentsHelp()
{
    m_help->open(help::HelpWindows::Screen::Students);
}

void MenuCommands::downloadSamples()
{
    const QUrl url = webAddress(m_config.samplesUrl);
    if (url.isEmpty()) {
        qCDebug(lcShell) << "this build has no address for the samples package";
        return;
    }
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcShell) << "no program opened the samples package address" << url;
}

void MenuCommands::contactSupport()
{
    const QString body =
        SupportMail::body(m_config.build, SupportMail::systemVersion(), SupportMail::machine());
    const QUrl url = SupportMail::url(m_config.supportEmail, body);
    if (url.isEmpty()) {
        qCDebug(lcShell) << "this build has no support address";
        return;
    }
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcShell) << "no mail program took the support message";
}

} // namespace tarnwick::shell
