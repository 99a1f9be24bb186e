/*
 * Wraps each import source in a QVariant so QML can list them, and passes label requests to
 * Phases.
 */
#include "window/ImportSources.h"

namespace tarnwick::window {

QVariantList ImportSources::all()
{
    QVariantList list;
    for (ImportSource source : Phases::allImportSources())
        list.append(QVariant::fromValue(source));
    return list;
}

QString ImportSources::label(Phases::ImportSource source)
{
    return Phases::importSourceLabel(source);
}

} // namespace tarnwick::window
