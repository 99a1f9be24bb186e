#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

namespace tarnwick::help {

// Where the help screens find their pictures: the application's icon and the screenshots,
// by name. Made by whoever opens the help windows; tests point it at another folder.
class HelpImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the help windows")
    Q_PROPERTY(QUrl applicationIcon READ applicationIcon CONSTANT FINAL)

public:
    // The screenshots compiled into the application.
    static QString builtInFolder();
    static QUrl builtInApplicationIcon();

    explicit HelpImages(QObject *parent = nullptr);
    // Screenshots from `folder` (a file system path or a ":/" resource path).
    explicit HelpImages(QString folder, QObject *parent = nullptr);

    QUrl applicationIcon() const { return builtInApplicationIcon(); }

    // The screenshot `name` + ".png", or an empty URL when it is missing or not an image.
    Q_INVOKABLE QUrl screenshot(const QString &name) const;

private:
    QString m_folder;
};

} // namespace tarnwick::help
