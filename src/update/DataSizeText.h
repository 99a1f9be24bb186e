#pragma once

#include <QString>

namespace tarnwick::update {

// A size as the application writes sizes elsewhere: "1.5 MB".
QString dataSizeText(qint64 bytes);

} // namespace tarnwick::update
