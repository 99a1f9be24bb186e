#pragma once

#include "shell/BuildFacts.h"

#include <QString>
#include <QUrl>

namespace tarnwick::shell {

// The message "Contact Support" starts in the user's mail program.
struct SupportMail {
    // The body: this build (version and build time, "unknown" where the build does not say)
    // and the system it runs on.
    static QString body(const BuildFacts &build, const QString &systemVersion,
                        const QString &machine);
    // "mailto:" the address, with the subject and the body, percent-encoded; an empty URL when
    // the address is empty or is not one.
    static QUrl url(const QString &address, const QString &body);

    // The system's own name for itself ("Debian GNU/Linux 12 (bookworm)").
    static QString systemVersion();
    // The machine field of uname ("x86_64").
    static QString machine();
};

// A build-time web address as a URL: empty unless it is a complete address with a scheme
// and a host.
QUrl webAddress(const QString &setting);

} // namespace tarnwick::shell
