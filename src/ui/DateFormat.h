#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::ui {

// An abbreviated date without time, as the locale writes one: "14 Mar 2025", "Mar 14, 2025",
// "14. März 2025", "2025年3月14日".
QString abbreviatedDate(const QDate &date, const QLocale &locale = QLocale());
// The date pattern of that (QLocale::toString's).
QString abbreviatedDatePattern(const QLocale &locale);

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
