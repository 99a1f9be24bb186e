#pragma once

#include <QStringList>
#include <QTextStream>

namespace tarnwick::cli {

// Runs one command line (without the program name): JSON on out, a failure's description on
// err. Returns the exit status: 0, or 1 for any failure.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace tarnwick::cli
