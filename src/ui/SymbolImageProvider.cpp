#include "SymbolImageProvider.h"

#include "Symbols.h"

#include <QIcon>

namespace tarnwick::ui {

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap SymbolImageProvider::requestPixmap(const QString &id, QSize *size,
                                           const QSize &requestedSize)
{
    const QSize wanted =
        requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(32, 32);
    const QIcon icon = QIcon::fromTheme(themeIconName(id));
    QPixmap pixmap = icon.pixmap(wanted);
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace tarnwick::ui
