#pragma once

#include <QQuickImageProvider>

namespace tarnwick::ui {

// Serves "image://symbol/<symbol name>" from the desktop's icon theme, optionally painted in
// one colour: "image://symbol/<symbol name>?tint=<#rrggbb or #aarrggbb without the #>".
// The size asked for is in device pixels, and so is the pixmap served.
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

    static constexpr const char *kProviderId = "symbol";
};

} // namespace tarnwick::ui
