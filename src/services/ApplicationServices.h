#pragma once

// Parts holds the checker by value wherever services are made.
#include "update/UpdateChecker.h"

#include <QObject>
#include <QUrl>
#include <memory>

Q_MOC_INCLUDE("model/ModelContext.h")
Q_MOC_INCLUDE("import/VolumeMonitor.h")
Q_MOC_INCLUDE("import/MediaImporter.h")
Q_MOC_INCLUDE("media/ColourAnalyser.h")
Q_MOC_INCLUDE("media/PlaybackSettings.h")

namespace tarnwick {
class ModelContext;
} // namespace tarnwick

namespace tarnwick::importing {
class MediaImporter;
class VolumeMonitor;
} // namespace tarnwick::importing

namespace tarnwick::media {
class PlaybackSettings;
class ColourAnalyser;
} // namespace tarnwick::media

namespace tarnwick::services {

// What the main window's screens share while the window lives: the store's one context, the
// library root, the card detector, the importer, the playback settings every player is made
// with, and the update checker the menus and the launch share. Made and owned by the shell, handed
// to the window; nothing here is global.
class ApplicationServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnwick::ModelContext *context READ context CONSTANT FINAL)
    Q_PROPERTY(QUrl libraryURL READ libraryURL CONSTANT FINAL)
    Q_PROPERTY(tarnwick::importing::VolumeMonitor *volumeMonitor READ volumeMonitor CONSTANT FINAL)
    Q_PROPERTY(tarnwick::importing::MediaImporter *importer READ importer CONSTANT FINAL)
    Q_PROPERTY(
        tarnwick::media::PlaybackSettings *playbackSettings READ playbackSettings CONSTANT FINAL)
    Q_PROPERTY(tarnwick::update::UpdateChecker *updateChecker READ updateChecker CONSTANT FINAL)
    Q_PROPERTY(tarnwick::media::ColourAnalyser *colourAnalyser READ colourAnalyser CONSTANT FINAL)

public:
    // Parts a caller brings instead of the defaults: the system's volumes, a new importer,
    // playback settings that remember the user's audio output, the update checker of this
    // build and install folder. Tests bring quiet playback and a volume source of their own.
    struct Parts {
        std::unique_ptr<importing::VolumeMonitor> volumeMonitor;
        std::unique_ptr<importing::MediaImporter> importer;
        std::unique_ptr<media::PlaybackSettings> playbackSettings;
        std::unique_ptr<update::UpdateChecker> updateChecker;
    };

    // The context stays the store's; it must outlive these services.
    ApplicationServices(ModelContext *context, const QUrl &libraryURL, QObject *parent = nullptr);
    ApplicationServices(ModelContext *context, const QUrl &libraryURL, Parts parts,
                        QObject *parent = nullptr);
    ~ApplicationServices() override;

    ModelContext *context() const { return m_context; }
    QUrl libraryURL() const { return m_libraryURL; }
    importing::VolumeMonitor *volumeMonitor() const { return m_volumeMonitor.get(); }
    importing::MediaImporter *importer() const { return m_importer.get(); }
    media::PlaybackSettings *playbackSettings() const { return m_playbackSettings.get(); }
    update::UpdateChecker *updateChecker() const { return m_updateChecker.get(); }
    media::ColourAnalyser *colourAnalyser() const { return m_colourAnalyser.get(); }

private:
    ModelContext *m_context;
    QUrl m_libraryURL;
    // The players and pickers made with the settings go with the screens, before these.
    std::unique_ptr<media::PlaybackSettings> m_playbackSettings;
    std::unique_ptr<importing::VolumeMonitor> m_volumeMonitor;
    std::unique_ptr<importing::MediaImporter> m_importer;
    std::unique_ptr<update::UpdateChecker> m_updateChecker;
    std::unique_ptr<media::ColourAnalyser> m_colourAnalyser;
};

} // namespace tarnwick::services
