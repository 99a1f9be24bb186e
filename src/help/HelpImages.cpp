/*
 * Turns a picture name into a URL that QML can load, from the compiled-in resources or a folder on
 * disk, once the whole file has been decoded as an image.
 */
#include "help/HelpImages.h"

#include <QImageReader>

namespace tarnwick::help {

QString HelpImages::builtInFolder()
{
    return QStringLiteral(":/Tarnwick/Help/images");
}

QUrl HelpImages::builtInApplicationIcon()
{
    return QUrl(QStringLiteral("qrc:/Tarnwick/Help/tarnwick.svg"));
}

HelpImages::HelpImages(QObject *parent) : HelpImages(builtInFolder(), parent) {}

HelpImages::HelpImages(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder))
{
}

QUrl HelpImages::screenshot(const QString &name) const
{
    const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Read whole: a file cut short has a good header but no picture.
    QImageReader reader(path);
    if (!reader.canRead() || reader.read().isNull())
        return {};
    // QML needs the qrc scheme for resource paths: ":/a/x.png" becomes "qrc:/a/x.png".
    if (path.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace tarnwick::help
