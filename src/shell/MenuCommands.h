#pragma once

#include "help/HelpImages.h"
#include "shell/BuildFacts.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <functional>
#include <memory>

class QQmlEngine;

namespace tarnwick::help {
class HelpWindows;
} // namespace tarnwick::help

namespace tarnwick::shell {

class AboutPanel;

// What the entries of the application's menus do. Lives as long as the main window, in the
// engine that shows it.
class MenuCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")
    // Whether the entry can work in this build: an update check is given, the build-time
    // address behind it is there and usable. The menus leave out the entries that cannot.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT FINAL)
    Q_PROPERTY(bool canDownloadSamples READ canDownloadSamples CONSTANT FINAL)
    Q_PROPERTY(bool canContactSupport READ canContactSupport CONSTANT FINAL)
    // The platform's keys for Quit (Ctrl+Q here) and for help (F1), as the menus' actions take
    // them: a QKeySequence::StandardKey.
    Q_PROPERTY(int quitShortcut READ quitShortcut CONSTANT FINAL)
    Q_PROPERTY(int helpShortcut READ helpShortcut CONSTANT FINAL)

public:
    struct Config {
        BuildFacts build = BuildFacts::ofThisBuild();
        // Build-time settings; an empty or malformed one leaves its entry out.
        QString supportEmail;
        QString samplesUrl;
        // The interactive update check "Check for Updates…" runs; none (a build without a
        // feed) leaves the entry out.
        std::function<void()> updateCheck;
        // The help screens' pictures; the compiled-in ones when none.
        std::unique_ptr<help::HelpImages> helpImages;

        // This build's settings.
        static Config ofThisBuild();
    };

    // The windows are made in `engine`, which must outlive this object.
    MenuCommands(QQmlEngine *engine, Config config, QObject *parent = nullptr);
    ~MenuCommands() override;

    bool canCheckForUpdates() const { return bool(m_config.updateCheck); }
    bool canDownloadSamples() const;
    bool canContactSupport() const;
    static int quitShortcut() { return QKeySequence::Quit; }
    static int helpShortcut() { return QKeySequence::HelpContents; }

    help::HelpWindows *helpWindows() const { return m_help.get(); }
    AboutPanel *aboutPanel() const { return m_about.get(); }

    // The keys of a menu action's shortcut as the platform writes them ("Ctrl+Q").
    Q_INVOKABLE static QString shortcutText(const QVariant &shortcut);

    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void openQuickStart();
    Q_INVOKABLE void openDetailedHelp();
    Q_INVOKABLE void openStudentsHelp();
    Q_INVOKABLE void downloadSamples();
    Q_INVOKABLE void contactSupport();

Q_SIGNALS:
    // Quit was chosen; the application ends its event loop.
    void quitRequested();

private:
    Config m_config;
    std::unique_ptr<help::HelpWindows> m_help;
    std::unique_ptr<AboutPanel> m_about;
};

} // namespace tarnwick::shell
