#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::window {

// Which main screen fills the window, and where the import screen looks for footage.
class Phases : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Phases)
    QML_UNCREATABLE("enumerations only")

public:
    enum class AppPhase { Import, Review, Present };
    Q_ENUM(AppPhase)

    enum class ImportSource { Card, Folder };
    Q_ENUM(ImportSource)

    // "SD Card", "Folder": the raw values, shown as labels.
    Q_INVOKABLE static QString importSourceLabel(tarnwick::window::Phases::ImportSource source);
    static QList<ImportSource> allImportSources()
    {
        return {ImportSource::Card, ImportSource::Folder};
    }
};

using AppPhase = Phases::AppPhase;
using ImportSource = Phases::ImportSource;

} // namespace tarnwick::window
