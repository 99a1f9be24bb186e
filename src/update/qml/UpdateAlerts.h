#pragma once

#include <memory>

class QObject;
class QQmlEngine;

namespace tarnwick::update {

class UpdateChecker;

// The checker's alert window and progress panel, made in the engine; each shows itself while
// the checker has something to show. The release page the checker asks for opens in the
// desktop's browser. The caller keeps the object (before the engine goes); the checker must
// outlive it. Null when the windows could not be made.
std::unique_ptr<QObject> showUpdateAlerts(QQmlEngine &engine, UpdateChecker *checker);

} // namespace tarnwick::update
