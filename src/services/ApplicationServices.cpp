/*
 * Assembles the objects the screens share. A part the caller brings is taken over and a missing
 * one gets its default, so the getters of the owned parts return non-null once construction is
 * done. The colour analyser can't be brought: it is made here from the library's local path. The
 * importer's signal joins the two, sending loaded clips to the analyser when an import ends.
 */
#include "services/ApplicationServices.h"

#include "media/ColourAnalyser.h"
#include "model/Project.h"

#include "import/MediaImporter.h"
#include "import/VolumeMonitor.h"
#include "media/PlaybackSettings.h"
#include "model/ModelContext.h"
#include "update/UpdateChecker.h"

namespace tarnwick::services {

ApplicationServices::ApplicationServices(ModelContext *context, const QUrl &libraryURL,
                                         QObject *parent)
    : ApplicationServices(context, libraryURL, Parts{}, parent)
{
}

ApplicationServices::ApplicationServices(ModelContext *context, const QUrl &libraryURL, Parts parts,
                                         QObject *parent)
    : QObject(parent), m_context(context), m_libraryURL(libraryURL),
      m_playbackSettings(std::move(parts.playbackSettings)),
      m_volumeMonitor(std::move(parts.volumeMonitor)), m_importer(std::move(parts.importer)),
      m_updateChecker(std::move(parts.updateChecker))
{
    if (!m_playbackSettings)
        m_playbackSettings = std::make_unique<media::PlaybackSettings>(
            media::PlaybackSettings::AudioMemory::Remembered);
    // Looks at the volumes already mounted at once.
    if (!m_volumeMonitor)
        m_volumeMonitor = std::make_unique<importing::VolumeMonitor>();
    // The importer must exist before the connection below is made to it.
    if (!m_importer)
        m_importer = std::make_unique<importing::MediaImporter>();
    if (!m_updateChecker)
        m_updateChecker = std::make_unique<update::UpdateChecker>(
            update::UpdateEnvironment::forThisApplication());
    m_colourAnalyser = std::make_unique<media::ColourAnalyser>(libraryURL.toLocalFile());
    // The clips an import made are analysed once it is over, one by one in the background.
    connect(m_importer.get(), &importing::MediaImporter::isImportingChanged, this, [this] {
        // The signal marks a change either way, so the start of an import is passed over here.
        if (m_importer->isImporting() || !m_context)
            return;
        for (Project *project : m_context->projects()) {
            // Projects whose clips are not loaded are left out of this round.
            if (project->areClipsLoaded())
                m_colourAnalyser->analyseMissing(project->clips());
        }
    });
}

// Defined here because destroying the unique_ptr members needs their complete types, which the
// header only declares.
ApplicationServices::~ApplicationServices() = default;

} // namespace tarnwick::services
