#pragma once

#include "window/AppPhase.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::window {

// The import sources for the toolbar's Source picker: every case in case order, each with its
// raw value as its label.
class ImportSources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList all READ all CONSTANT FINAL)

public:
    using QObject::QObject;

    static QVariantList all();
    Q_INVOKABLE static QString label(tarnwick::window::Phases::ImportSource source);
};

} // namespace tarnwick::window
