/*
 * Probes the machine once for decoding interfaces and turns the result into mpv's decoder and
 * interop names, leaving mpv to choose only when both are present.
 */
#include "media/HardwareDecoders.h"

#include <QDir>

#include <dlfcn.h>

namespace tarnwick::media {

namespace {

bool hasRenderNode()
{
    // Device nodes count as system files to QDir, so without QDir::System the list would be empty.
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

// The library NVDEC loads, found the way the dynamic loader finds it.
bool hasNvidiaLibrary()
{
    void *library = dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    // Loading was only the test for presence, so the handle is given back.
    dlclose(library);
    return true;
}

} // namespace

const DecodingInterfaces &DecodingInterfaces::ofThisMachine()
{
    static const DecodingInterfaces present{hasRenderNode(), hasNvidiaLibrary()};
    return present;
}

HardwareDecoders hardwareDecodersFor(const DecodingInterfaces &present)
{
    if (present.renderNode && present.nvidiaLibrary)
        return {"auto-safe", "auto"};
    if (present.renderNode)
        return {"vaapi", "vaapi"};
    if (present.nvidiaLibrary)
        return {"nvdec", "cuda"};
    return {"no", "no"};
}

} // namespace tarnwick::media
