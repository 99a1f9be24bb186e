#pragma once

#include <QByteArray>
#include <QList>

// Every mpv option, property and command name the media layer uses, spelled once.
namespace tarnwick::media::mpv {

namespace option {
inline constexpr const char *kConfig = "config";
inline constexpr const char *kLoadScripts = "load-scripts";
inline constexpr const char *kOsc = "osc";
// The scripts mpv carries inside it, each a thread and a Lua state of its own per handle.
inline constexpr const char *kLoadStatsOverlay = "load-stats-overlay";
inline constexpr const char *kLoadOsdConsole = "load-osd-console";
inline constexpr const char *kLoadAutoProfiles = "load-auto-profiles";
inline constexpr const char *kInputDefaultBindings = "input-default-bindings";
inline constexpr const char *kInputVoKeyboard = "input-vo-keyboard";
inline constexpr const char *kTerminal = "terminal";
inline constexpr const char *kYtdl = "ytdl";
inline constexpr const char *kHrSeek = "hr-seek";
inline constexpr const char *kKeepOpen = "keep-open";
inline constexpr const char *kIdle = "idle";
inline constexpr const char *kVo = "vo";
inline constexpr const char *kAo = "ao";
inline constexpr const char *kHwdec = "hwdec";
inline constexpr const char *kGpuHwdecInterop = "gpu-hwdec-interop";
inline constexpr const char *kSubAuto = "sub-auto";
inline constexpr const char *kAudioFileAuto = "audio-file-auto";
inline constexpr const char *kAudioClientName = "audio-client-name";
inline constexpr const char *kForceWindow = "force-window";
// Per-entry options of loadfile.
inline constexpr const char *kStart = "start";
inline constexpr const char *kEnd = "end";
inline constexpr const char *kAid = "aid";
inline constexpr const char *kVid = "vid";
} // namespace option

namespace property {
inline constexpr const char *kVdLavcThreads = "vd-lavc-threads";
inline constexpr const char *kTimePos = "time-pos";
inline constexpr const char *kPause = "pause";
inline constexpr const char *kSpeed = "speed";
inline constexpr const char *kPlayDir = "play-dir";
inline constexpr const char *kVolume = "volume";
inline constexpr const char *kDuration = "duration";
inline constexpr const char *kEofReached = "eof-reached";
inline constexpr const char *kVid = "vid";
inline constexpr const char *kAudioDevice = "audio-device";
inline constexpr const char *kAudioDeviceList = "audio-device-list";
inline constexpr const char *kKeepOpen = "keep-open";
// The current file's end; mpv puts the entry's own value back when the file ends.
inline constexpr const char *kFileLocalEnd = "file-local-options/end";
inline constexpr const char *kHwdec = "hwdec";
// The hardware decoder in use, "no" for software decoding.
inline constexpr const char *kHwdecCurrent = "hwdec-current";
// The video codec's short name.
inline constexpr const char *kVideoFormat = "video-format";
inline constexpr const char *kDecoderFrameDropCount = "decoder-frame-drop-count";
inline constexpr const char *kFrameDropCount = "frame-drop-count";
inline constexpr const char *kVoDelayedFrameCount = "vo-delayed-frame-count";
// The picture's size as shown, its pixel shape and rotation applied.
inline constexpr const char *kDisplayWidth = "dwidth";
inline constexpr const char *kDisplayHeight = "dheight";
} // namespace property

namespace value {
inline constexpr const char *kYes = "yes";
inline constexpr const char *kNo = "no";
inline constexpr const char *kNone = "none";
inline constexpr const char *kAlways = "always";
inline constexpr const char *kForward = "forward";
inline constexpr const char *kBackward = "backward";
inline constexpr const char *kVoRender = "libmpv";
inline constexpr const char *kVoNull = "null";
inline constexpr const char *kHwdecAutoSafe = "auto-safe";
inline constexpr const char *kAutoDevice = "auto";
} // namespace value

namespace command {
inline constexpr const char *kLoadfile = "loadfile";
inline constexpr const char *kReplace = "replace";
inline constexpr const char *kAppend = "append";
inline constexpr const char *kSeek = "seek";
inline constexpr const char *kAbsoluteExact = "absolute+exact";
inline constexpr const char *kStop = "stop";
inline constexpr const char *kPlaylistNext = "playlist-next";
} // namespace command

// The least severe of mpv's own log messages a handle asks for (mpv_request_log_messages):
// warnings and worse; mpv's information lines would only describe playback going well.
namespace logLevel {
inline constexpr const char *kWarn = "warn";
} // namespace logLevel

// The prefixes of mpv's messages from the hardware decoding interfaces it tries.
inline const QList<QByteArray> &hwdecLogPrefixes()
{
    static const QList<QByteArray> prefixes{"vaapi",  "vdpau", "cuda",  "nvdec",       "drm",
                                            "vulkan", "d3d11", "dxva2", "videotoolbox"};
    return prefixes;
}

// Key of the loadfile command's result.
inline constexpr const char *kPlaylistEntryId = "playlist_entry_id";

} // namespace tarnwick::media::mpv
