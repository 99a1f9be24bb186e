#include "presentation/PresentationSession.h"

#include "media/PlaybackSettings.h"
#include "media/view/OutputPicker.h"
#include "model/Delay.h"
#include "presentation/InputController.h"
#include "presentation/PresentationItemBuild.h"

#include <QQuickWindow>

namespace tarnwick {

PresentationSession::PresentationSession(QQuickItem *parent) : QQuickItem(parent) {}

PresentationSession::~PresentationSession()
{
    // The pointer is shown again before anything else goes.
    detach();
    delete m_input;
}

void PresentationSession::setClips(const QList<Clip *> &clips)
{
    if (m_controller || clips == m_clips)
        return;
    m_clips = clips;
    Q_EMIT clipsChanged();
}

void PresentationSession::setLibraryRoot(const QUrl &root)
{
    if (m_controller || root == m_libraryRoot)
        return;
    m_libraryRoot = root;
    Q_EMIT libraryRootChanged();
}

void PresentationSession::setPlaybackSettings(media::PlaybackSettings *settings)
{
    if (m_controller || settings == m_playbackSettings)
        return;
    m_playbackSettings = settings;
    Q_EMIT playbackSettingsChanged();
}

void PresentationSession::setItemBuild(PresentationItemBuild *build)
{
    if (m_controller || build == m_itemBuild)
        return;
    m_itemBuild = build;
    Q_EMIT itemBuildChanged();
}

void PresentationSession::setClock(ManualClock *clock)
{
    if (m_controller || clock == m_clock)
        return;
    m_clock = clock;
    Q_EMIT clockChanged();
}

void PresentationSession::leaveFullScreen()
{
    if (m_window)
        tarnwick::leaveFullScreen(*m_window, m_restore);
}

void PresentationSession::componentComplete()
{
    QQuickItem::componentComplete();
    makeController();
    if (window())
        attach(window());
    // Without a window the presentation still runs, driven by the on-screen controls.
    m_controller->requestStart();
}

void PresentationSession::makeController()
{
    PresentationController::Options options;
    options.playbackSettings = m_playbackSettings;
    if (m_itemBuild)
        options.buildItem = m_itemBuild->build();
    options.clock = m_clock;
    m_controller = new PresentationController(m_clips, m_libraryRoot, options, this);
    InputController::Timing timing;
    timing.clock = m_clock;
    m_input = new InputController(m_controller, timing, this);
    m_outputs = new media::OutputPicker(m_playbackSettings, this);
    // Taking the screen down from within the stop would destroy the controller, and the input
    // that pressed Escape, while they still run; the owner hears of it once they are done.
    m_controller->setOnStop([this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT stopped(); }, Qt::QueuedConnection);
    });
    connect(m_outputs, &media::OutputPicker::presentationScreenChanged, this,
            &PresentationSession::followPresentationScreen);
    Q_EMIT controllerChanged();
}

void PresentationSession::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange || value.window == m_window)
        return;
    detach();
    if (value.window && isComponentComplete())
        attach(value.window);
}

void PresentationSession::attach(QQuickWindow *window)
{
    m_window = window;
    m_input->install(window);
    if (m_enteredFullScreen)
        return;
    m_enteredFullScreen = true;
    m_restore = windowRestoreOf(*window);
    // Never chosen: the presentation stays on the screen the window is on.
    if (!isFullScreen(*window))
        showFullScreenOn(*window, m_outputs->hasChosenScreen() ? m_outputs->presentationScreen()
                                                               : window->screen());
}

void PresentationSession::detach()
{
    if (m_input)
        m_input->uninstall();
    m_window = nullptr;
}

void PresentationSession::followPresentationScreen()
{
    if (!m_window || !isFullScreen(*m_window))
        return;
    QScreen *screen = m_outputs->hasChosenScreen() ? m_outputs->presentationScreen() : nullptr;
    if (screen && screen != m_window->screen())
        showFullScreenOn(*m_window, screen);
}

} // namespace tarnwick
