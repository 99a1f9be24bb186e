#include "presentation/PresentationSession.h"

#include "media/PlaybackSettings.h"
#include "media/view/OutputPicker.h"
#include "presentation/InputController.h"

#include <QQuickWindow>

namespace tarnwick {

namespace {

PresentationController::Options &nextControllerOptions()
{
    static PresentationController::Options options;
    return options;
}

} // namespace

PresentationSession::PresentationSession(QQuickItem *parent) : QQuickItem(parent)
{
    PresentationController::Options options = nextControllerOptions();
    if (!options.playbackSettings)
        options.playbackSettings =
            new media::PlaybackSettings(media::PlaybackSettings::AudioMemory::Remembered, this);
    m_controller = new PresentationController({}, QUrl(), options, this);
    m_input = new InputController(m_controller, this);
    m_outputs = new media::OutputPicker(options.playbackSettings, this);
    // Taking the screen down from within the stop would destroy the controller, and the input
    // that pressed Escape, while they still run; the owner hears of it once they are done.
    m_controller->setOnStop([this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT stopped(); }, Qt::QueuedConnection);
    });
    connect(m_outputs, &media::OutputPicker::presentationScreenChanged, this,
            &PresentationSession::followPresentationScreen);
}

PresentationSession::~PresentationSession()
{
    // The pointer is shown again before anything else goes.
    detach();
    delete m_input;
}

QList<Clip *> PresentationSession::clips() const
{
    return m_controller->clips();
}

void PresentationSession::setClips(const QList<Clip *> &clips)
{
    if (isComponentComplete())
        return;
    m_controller->setClips(clips);
    Q_EMIT clipsChanged();
}

QUrl PresentationSession::libraryRoot() const
{
    return m_controller->libraryRoot();
}

void PresentationSession::setLibraryRoot(const QUrl &root)
{
    if (isComponentComplete() || root == m_controller->libraryRoot())
        return;
    m_controller->setLibraryRoot(root);
    Q_EMIT libraryRootChanged();
}

void PresentationSession::leaveFullScreen()
{
    if (m_window)
        tarnwick::leaveFullScreen(*m_window, m_restore);
}

void PresentationSession::setControllerOptions(PresentationController::Options options)
{
    nextControllerOptions() = std::move(options);
}

void PresentationSession::componentComplete()
{
    QQuickItem::componentComplete();
    if (window())
        attach(window());
    // Without a window the presentation still runs, driven by the on-screen controls.
    m_controller->requestStart();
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
