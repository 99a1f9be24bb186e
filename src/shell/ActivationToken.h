#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QProcessEnvironment;
class QQuickWindow;

namespace tarnwick::shell {

// The token a launcher hands the program it starts, so that the window it shows may take the
// focus: XDG_ACTIVATION_TOKEN under Wayland, the startup id (DESKTOP_STARTUP_ID) under X11.
// Qt takes the variables out of the environment when it connects to the display, so they are
// read before.
struct LaunchTokens {
    QByteArray wayland;
    QByteArray x11;

    static LaunchTokens ofEnvironment(const QProcessEnvironment &environment);
    // The one the platform Qt runs on ("wayland", "xcb", …) uses; empty for others.
    QByteArray forPlatform(const QString &platformName) const;
};

// Printable ASCII without spaces, of a sensible length: what goes on the instance channel.
bool isUsableActivationToken(const QByteArray &token);

// The X server time an X11 startup id carries ("…_TIME<number>"), which the window manager
// compares with the user's last input before it gives the focus away.
std::optional<quint32> startupIdTime(const QByteArray &startupId);

// Brings the window forward with the token of the start that asked for it: on Wayland the
// compositor activates it with the token, on X11 the startup id's time makes the request one
// the window manager honours, and the launcher's busy feedback ends.
void comeForward(QQuickWindow &window, const QByteArray &activationToken);

} // namespace tarnwick::shell
