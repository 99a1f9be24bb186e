#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// JSON values appended as text, byte for byte as QJsonDocument writes them compactly, for
// output written piece by piece instead of built as one document.
namespace tarnwick::cli {

void appendJsonString(QByteArray &out, QStringView text);
void appendJsonInteger(QByteArray &out, qint64 value);
void appendJsonDouble(QByteArray &out, double value);
void appendJsonBool(QByteArray &out, bool value);
// A moment as timestampJson writes it: UTC with milliseconds; "" for none.
void appendJsonTimestamp(QByteArray &out, std::optional<qint64> msSinceEpoch);

} // namespace tarnwick::cli
