#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::ui {

// An abbreviated date without time, in the order the locale writes dates: "14 Mar 2025",
// "Mar 14, 2025".
QString abbreviatedDate(const QDate &date, const QLocale &locale = QLocale());

// Formatting helpers for QML.
class Formats : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The local calendar day of a stored timestamp.
    Q_INVOKABLE static QString abbreviatedDate(const QDateTime &timestamp);
};

} // namespace tarnwick::ui
