/*
 * Brings an existing window forward for a second start of the program, with the token that start
 * was given. LaunchTokens reads both kinds of token from an environment and picks one by platform.
 * comeForward() checks the token and asks for the front in either case; a usable token goes into
 * this process's environment beforehand on Wayland, or to comeForwardOnX11() afterwards on X11.
 * The latter talks to the window manager and the launcher directly through xcb.
 */
#include "shell/ActivationToken.h"

#include "help/KeptWindow.h"
#include "shell/ShellLogging.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tarnwick::shell {

namespace {

// A longer token is refused whole, not cut, since a shortened one would no longer name the start.
constexpr qsizetype kMaxTokenBytes = 512;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create the atom if it doesn't exist. Each call waits for a reply,
    // which is the caller's to free; a failed one gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The startup notification's own quoting of a value.
QByteArray quotedForStartupMessage(const QByteArray &value)
{
    // Quotes and backslashes get a backslash before them, so a"b becomes "a\"b" and can't end the
    // value early.
    QByteArray quoted;
    for (const char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return '"' + quoted + '"';
}

// As the startup notification protocol asks of a program that shows an existing window for a
// new start: the window names the start, asks for the focus at the start's time, and the
// launcher is told the start is over.
void comeForwardOnX11(QQuickWindow &window, const QByteArray &startupId)
{
    // Null when Qt is not running on X11.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry) {
        qCWarning(lcShell) << "the window's screen could not be found to bring it forward";
        return;
    }
    // Only the root is wanted from the geometry: both kinds of message go to the root of the
    // window's own screen, which need not be the default one.
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8, uint32_t(startupId.size()),
                        startupId.constData());

    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = id;
    activate.type = atom(connection, "_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 1; // from an application
    // An id ending in _TIME12345 gives 12345. The window manager can weigh this time against the
    // user's latest activity before it grants the focus.
    activate.data.data32[1] = startupIdTime(startupId).value_or(XCB_CURRENT_TIME);
    // The window manager listens on the root with these masks, so this is how the request reaches
    // it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&activate));

    // The message goes in pieces of 20 bytes, the last one ending in its terminating zero.
    const QByteArray message = "remove: ID=" + quotedForStartupMessage(startupId) + '\0';
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // A message of 45 bytes goes as 20, 20 and 5, the first typed as the beginning and the others
    // as more. A part never exceeds the 20 bytes of data8, and the rest of a short last piece
    // stays zero.
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t piece{};
        piece.response_type = XCB_CLIENT_MESSAGE;
        piece.format = 8;
        piece.window = id;
        piece.type = at == 0 ? begin : more;
        const QByteArray part = message.mid(at, 20);
        std::memcpy(piece.data.data8, part.constData(), size_t(part.size()));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&piece));
    }
    // xcb buffers requests, and nothing after this waits for a reply that would push them out.
    xcb_flush(connection);
}

} // namespace

LaunchTokens LaunchTokens::ofEnvironment(const QProcessEnvironment &environment)
{
    // A variable that is not set gives an empty token, which isUsableActivationToken() refuses.
    return {environment.value(QStringLiteral("XDG_ACTIVATION_TOKEN")).toUtf8(),
            environment.value(QStringLiteral("DESKTOP_STARTUP_ID")).toUtf8()};
}

QByteArray LaunchTokens::forPlatform(const QString &platformName) const
{
    // The prefix also matches names such as wayland-egl. Platforms other than these two get an
    // empty token.
    if (platformName.startsWith(QLatin1String("wayland")))
        return wayland;
    if (platformName == QLatin1String("xcb"))
        return x11;
    return {};
}

bool isUsableActivationToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > kMaxTokenBytes)
        return false;
    // Printable ASCII without the space. Bytes above 0x7f fail whether char is signed or not: they
    // are negative or too large.
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<quint32> startupIdTime(const QByteArray &startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(startupId));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint32 value = match.captured(1).toUInt(&ok);
    // Ten digits can still exceed 32 bits: 4294967295 converts, 4294967296 does not and counts as
    // no time.
    if (!ok)
        return std::nullopt;
    return value;
}

void comeForward(QQuickWindow &window, const QByteArray &activationToken)
{
    const QString platform = QGuiApplication::platformName();
    // An unusable token doesn't stop the window from coming forward; it is only left out.
    const bool withToken = isUsableActivationToken(activationToken);
    qCDebug(lcShell).noquote() << "a second start brought the window forward"
                               << (withToken ? "with the token " + activationToken
                                             : QByteArray("without a token"));
    // Qt's Wayland client hands the compositor the token it finds here when it asks for the
    // focus.
    if (withToken && platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    // On Wayland the token must already be in the environment here, because this call asks for the
    // focus.
    help::bringToFront(window);
    if (withToken && platform == QLatin1String("xcb"))
        comeForwardOnX11(window, activationToken);
}

} // namespace tarnwick::shell
