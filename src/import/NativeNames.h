#pragma once

// File names on Linux are bytes. Qt reads them as UTF-8 and loses any that are not (a card
// written with a Latin-1 "ä", byte 0xE4): such a file cannot be reached through a QString.
// A file URL keeps the bytes exactly, percent-encoded, so URLs carry names from the walk to
// the copy.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tarnwick::importing {

// True when the bytes survive QString and back.
bool isKeptByQt(const QByteArray &path);

// The URL of a local path's bytes; the same as QUrl::fromLocalFile wherever Qt keeps them.
QUrl urlFromNativePath(const QByteArray &path);

// The exact bytes of a local file URL's path.
QByteArray nativePathOf(const QUrl &url);

// The name's UTF-8 runs as they are and every other byte read as Latin-1: the name a
// non-UTF-8 file takes in the library, which stores text.
QString readableName(const QByteArray &name);

// The readableName of a local file URL's last part.
QString libraryFileName(const QUrl &url);

// The name with each byte that is neither printable ASCII nor part of UTF-8 text (and each
// backslash) written as \xHH, for messages.
QString escapedName(const QByteArray &name);

// A path for a person to read: as it is where Qt keeps it, escaped otherwise.
QString displayPath(const QByteArray &path);
QString displayPath(const QUrl &url);

} // namespace tarnwick::importing
