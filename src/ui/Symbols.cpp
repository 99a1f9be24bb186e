/*
 * Translates a symbol name into an icon theme name by a single lookup in a fixed table.
 * SymbolImageProvider calls it with the name it cut from an image address and passes the result to
 * QIcon::fromTheme(), so a name the theme lacks shows up there, not here. The mapping runs one
 * way: "eye" and "eye.fill" both give "view-visible", so outlined and filled variants can look
 * alike and the symbol cannot be recovered from the icon name.
 */
#include "ui/Symbols.h"

#include <QHash>

namespace tarnwick::ui {

QString themeIconName(const QString &symbol)
{
    // Built on the first call and only read afterwards; C++ runs this initialization once even
    // when several threads arrive together. Keys are compared exactly, case and dots included, so
    // "folder.fill" needs its own entry beside "folder". The order of the entries matters only for
    // a repeated key, where the last value stands.
    static const QHash<QString, QString> table{
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("video"), QStringLiteral("video-x-generic")},
        {QStringLiteral("sdcard"), QStringLiteral("media-flash-sd-mmc")},
        {QStringLiteral("sdcard.fill"), QStringLiteral("media-flash-sd-mmc")},
        {QStringLiteral("archivebox"), QStringLiteral("archive-extract")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("play.rectangle.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("eye"), QStringLiteral("view-visible")},
        {QStringLiteral("eye.fill"), QStringLiteral("view-visible")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-hidden")},
        {QStringLiteral("video.slash"), QStringLiteral("camera-off")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("airplayvideo"), QStringLiteral("video-display")},
        {QStringLiteral("eject"), QStringLiteral("media-eject")},
        {QStringLiteral("eject.fill"), QStringLiteral("media-eject")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("calendar"), QStringLiteral("view-calendar")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("download")},
        {QStringLiteral("gobackward.10"), QStringLiteral("media-seek-backward")},
        {QStringLiteral("goforward.10"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("backward.frame.fill"), QStringLiteral("go-previous-skip")},
        {QStringLiteral("forward.frame.fill"), QStringLiteral("go-next-skip")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("media-skip-backward")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("media-skip-forward")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("display"), QStringLiteral("view-presentation")},
        // The sound level, not the loudspeaker device the theme draws as a round box.
        {QStringLiteral("speaker.wave.2"), QStringLiteral("audio-volume-high")},
        {QStringLiteral("bolt.fill"), QStringLiteral("flash")},
        {QStringLiteral("book"), QStringLiteral("documentation")},
        {QStringLiteral("eject.fill"), QStringLiteral("media-eject")},
        {QStringLiteral("eye.fill"), QStringLiteral("view-visible")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("edit-copy")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard")},
        {QStringLiteral("photo"), QStringLiteral("photo")},
        {QStringLiteral("circle"), QStringLiteral("draw-circle")},
        {QStringLiteral("xmark.circle"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("edit-undo")},
        {QStringLiteral("flag.fill"), QStringLiteral("flag")},
        {QStringLiteral("scribble"), QStringLiteral("draw-freehand")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("draw-arrow")},
        {QStringLiteral("line.diagonal"), QStringLiteral("draw-line")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("eraser"), QStringLiteral("draw-eraser")},
        {QStringLiteral("pencil.tip"), QStringLiteral("draw-brush")},
    };
    // A name that is not a key passes through, so callers may also give a theme name directly:
    // "trash" becomes "edit-delete", and "edit-delete" stays as it is. The result is not looked up
    // again, so "video" ends at "video-x-generic".
    return table.value(symbol, symbol);
}

} // namespace tarnwick::ui
