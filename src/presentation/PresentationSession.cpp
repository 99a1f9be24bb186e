/*
 * Ties one presentation to a Qt Quick item and the window it sits in. The inputs are collected
 * first; componentComplete then builds the controller and its helpers, attaches to the window if
 * there is one, and requests the start. From then on itemChange moves the input between windows
 * through detach and attach. updatePresenterView works out the presenter's screen afresh whenever
 * the window, the state, the setting or the set of screens changes.
 */
#include "presentation/PresentationSession.h"

#include "media/PlaybackSettings.h"
#include "media/view/OutputPicker.h"
#include "model/Delay.h"
#include "presentation/InputController.h"
#include "presentation/PresentationItemBuild.h"
#include "presentation/PresenterViewState.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSettings>

namespace tarnwick::presentation {

namespace {

const QString kPresenterViewKey = QStringLiteral("presenterViewEnabled");

// The screen the debrief goes to when none was chosen: with the presenter view, one other than
// the window's (the laptop the instructor works on), else the window's own.
QScreen *defaultAudienceScreen(QWindow &window, bool presenterView)
{
    QScreen *own = window.screen();
    if (presenterView)
        for (QScreen *screen : QGuiApplication::screens())
            if (screen != own)
                return screen;
    // Also the answer with the presenter view on but a single screen, where the loop finds no
    // other.
    return own;
}

} // namespace

// With nothing stored yet, the presenter view starts enabled.
PresentationSession::PresentationSession(QQuickItem *parent)
    : QQuickItem(parent),
      m_presenterViewEnabled(QSettings().value(kPresenterViewKey, true).toBool())
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this,
                &PresentationSession::updatePresenterView);
        connect(app, &QGuiApplication::screenRemoved, this,
                &PresentationSession::updatePresenterView);
    }
}

PresentationSession::~PresentationSession()
{
    // The screens going away with it are told nothing more.
    blockSignals(true);
    // The pointer is shown again before anything else goes.
    detach();
    // Deleted here, ahead of the other children, while the controller it was made with still
    // exists. Deleting a child takes it off its parent's list, so QObject does not delete it
    // again.
    delete m_input;
}

void PresentationSession::setClips(const QList<Clip *> &clips)
{
    // Once the controller exists a new list is dropped without a signal, and clips() answers from
    // the controller. The four setters below follow the same rule.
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

void PresentationSession::setPresenterViewEnabled(bool enabled)
{
    if (enabled == m_presenterViewEnabled)
        return;
    m_presenterViewEnabled = enabled;
    // Stored at once, so the next session's constructor reads this value.
    QSettings().setValue(kPresenterViewKey, enabled);
    Q_EMIT presenterViewEnabledChanged();
    updatePresenterView();
}

void PresentationSession::setPresenterWindow(QQuickWindow *window)
{
    if (window == m_presenterWindow)
        return;
    // The old window is released before the pointer changes, since afterwards nothing here would
    // know which one to remove.
    if (m_presenterWindow && m_input)
        m_input->removeWindow(m_presenterWindow);
    m_presenterWindow = window;
    // Before the stage has a window the presenter's window is only remembered; attach() adds it
    // later.
    if (window && m_input && m_window)
        m_input->addWindow(window);
    Q_EMIT presenterWindowChanged();
}

void PresentationSession::updatePresenterView()
{
    QScreen *presenter = nullptr;
    QScreen *audience = m_window ? m_window->screen() : nullptr;
    // Without a stage window, or while the state is None, presenter stays null and the view is
    // hidden.
    if (m_presenterViewEnabled && audience && m_controller &&
        m_controller->stateKind() != PresentationStateKind::None) {
        for (QScreen *screen : QGuiApplication::screens())
            if (screen != audience) {
                presenter = screen;
                break;
            }
    }
    if (presenter == m_presenterScreen)
        return;
    m_presenterScreen = presenter;
    Q_EMIT presenterViewChanged();
}

QRect PresentationSession::presenterGeometry() const
{
    // With no presenter screen a fixed size stands in, so the geometry is never empty for that
    // reason.
    return m_presenterScreen ? m_presenterScreen->geometry() : QRect(0, 0, 1280, 720);
}

void PresentationSession::leaveFullScreen()
{
    // The qualified name reaches the free function; a plain leaveFullScreen would find this method
    // instead.
    if (m_window)
        tarnwick::presentation::leaveFullScreen(*m_window, m_restore);
}

void PresentationSession::componentComplete()
{
    // The base call comes first because it makes isComponentComplete() true, which itemChange
    // checks before attaching.
    QQuickItem::componentComplete();
    // Must precede attach(), which uses m_input and m_outputs without a null check.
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
    PresenterViewState::Options presenter;
    presenter.clock = m_clock;
    m_presenter = new PresenterViewState(m_controller, presenter, this);
    // Stopped, the presenter view goes with the stage.
    connect(m_controller, &PresentationController::stateChanged, this,
            &PresentationSession::updatePresenterView);
    // Taking the screen down from within the stop would destroy the controller, and the input
    // that pressed Escape, while they still run; the owner hears of it once they are done.
    m_controller->setOnStop([this] {
        // Queued with this session as context, so the call is dropped if the session is destroyed
        // before the event loop gets to it.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT stopped(); }, Qt::QueuedConnection);
    });
    connect(m_outputs, &media::OutputPicker::presentationScreenChanged, this,
            &PresentationSession::followPresentationScreen);
    // One signal serves the controller, outputs and presenter properties, so it waits until all
    // three are set.
    Q_EMIT controllerChanged();
}

void PresentationSession::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The change kind is tested first because value is a union, whose window member is meaningful
    // only for a scene change. A window already attached is left alone, so the input is not
    // installed twice.
    if (change != ItemSceneChange || value.window == m_window)
        return;
    detach();
    // Before completion there is no input to install; componentComplete attaches to the window
    // instead.
    if (value.window && isComponentComplete())
        attach(value.window);
}

void PresentationSession::attach(QQuickWindow *window)
{
    m_window = window;
    m_input->install(window);
    if (m_presenterWindow)
        m_input->addWindow(m_presenterWindow);
    // The connection is kept so that detach() can cut exactly this one when the item leaves the
    // window.
    m_windowScreen =
        connect(window, &QWindow::screenChanged, this, &PresentationSession::updatePresenterView);
    // Only the first attach changes the window's placement. The restore data is taken before going
    // full screen, as afterwards it would describe the full-screen window. A window already in
    // full screen stays on its screen.
    if (!m_enteredFullScreen) {
        m_enteredFullScreen = true;
        m_restore = windowRestoreOf(*window);
        if (!isFullScreen(*window))
            showFullScreenOn(*window, m_outputs->hasChosenScreen()
                                          ? m_outputs->presentationScreen()
                                          : defaultAudienceScreen(*window, m_presenterViewEnabled));
    }
    updatePresenterView();
}

void PresentationSession::detach()
{
    // Null when the item changes windows or is destroyed before completion.
    if (m_input)
        m_input->uninstall();
    disconnect(m_windowScreen);
    m_window = nullptr;
    // With m_window cleared this finds no audience screen, so the presenter view is hidden too.
    updatePresenterView();
}

void PresentationSession::followPresentationScreen()
{
    if (!m_window || !isFullScreen(*m_window))
        return;
    // With no chosen screen the window stays where it is; the default is picked only on first
    // attaching.
    QScreen *screen = m_outputs->hasChosenScreen() ? m_outputs->presentationScreen() : nullptr;
    if (screen && screen != m_window->screen())
        showFullScreenOn(*m_window, screen);
}

} // namespace tarnwick::presentation
