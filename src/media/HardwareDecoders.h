#pragma once

#include <QByteArray>

namespace tarnwick::media {

// The hardware decoding interfaces a machine has: a DRM render node for VA-API, the NVIDIA
// driver's CUDA library for NVDEC.
struct DecodingInterfaces {
    bool renderNode = false;
    bool nvidiaLibrary = false;

    // Looked up once per run.
    static const DecodingInterfaces &ofThisMachine();
};

// What mpv is told to try: the decoder (its hwdec option) and the render API interop loaded
// with the render context. mpv probes every interface its automatic choice knows, and each
// absent one costs time and leaves its error in the log; only the present ones are named.
struct HardwareDecoders {
    QByteArray hwdec;
    QByteArray interop;

    bool any() const { return hwdec != "no"; }
};

HardwareDecoders hardwareDecodersFor(const DecodingInterfaces &present);

} // namespace tarnwick::media
