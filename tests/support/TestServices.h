#pragma once

// The application's services as a test makes them: quiet playback that leaves the user's
// audio choice alone, and a card detector that sees no volumes. Header-only: it needs the
// services library, which only the tests that include it link.

#include "import/MediaImporter.h"
#include "import/VolumeEventSource.h"
#include "import/VolumeMonitor.h"
#include "media/PlaybackSettings.h"
#include "services/ApplicationServices.h"

#include <QUrl>
#include <memory>

namespace tarnwick::test {

inline std::unique_ptr<services::ApplicationServices> makeTestServices(ModelContext *context,
                                                                       const QUrl &libraryURL)
{
    services::ApplicationServices::Parts parts;
    parts.playbackSettings =
        std::make_unique<media::PlaybackSettings>(media::PlaybackSettings::AudioMemory::Transient);
    media::PlaybackSettings::makeQuiet(*parts.playbackSettings);
    parts.volumeMonitor =
        std::make_unique<importing::VolumeMonitor>(std::unique_ptr<importing::VolumeEventSource>());
    return std::make_unique<services::ApplicationServices>(context, libraryURL, std::move(parts));
}

} // namespace tarnwick::test
