#pragma once

#include "cli/StandardOutput.h"

#include <QStringList>
#include <QTextStream>

namespace tarnwick::cli {

// Runs one command line (without the program name): JSON on out, a failure's description on
// err. Returns the exit status: 0 success, 1 a failure (a write error on out among them) or
// problems found by check, 2 a mistake in the command line.
int run(const QStringList &arguments, StandardOutput &out, QTextStream &err);

} // namespace tarnwick::cli
