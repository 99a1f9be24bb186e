#include "ui/SymbolImageProvider.h"

#include "ui/Symbols.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QUrlQuery>

namespace tarnwick::ui {

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap SymbolImageProvider::requestPixmap(const QString &id, QSize *size,
                                           const QSize &requestedSize)
{
    const QSize wanted =
        requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(32, 32);
    // "<symbol>?tint=<hex colour>" paints the symbol in one colour, keeping its shape.
    QString symbol = id;
    QColor tint;
    if (const qsizetype query = id.indexOf(QLatin1Char('?')); query >= 0) {
        symbol = id.left(query);
        const QString hex = QUrlQuery(id.mid(query + 1)).queryItemValue(QStringLiteral("tint"));
        if (!hex.isEmpty())
            tint = QColor::fromString(QLatin1Char('#') + hex);
    }
    const QIcon icon = QIcon::fromTheme(themeIconName(symbol));
    // The scene asks for device pixels already (its size times the screen's scale); the
    // icon's own scaling would double them, and the symbol would be drawn twice its size.
    QPixmap pixmap = icon.pixmap(wanted, 1.0);
    pixmap.setDevicePixelRatio(1.0);
    if (tint.isValid() && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), tint);
    }
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace tarnwick::ui
