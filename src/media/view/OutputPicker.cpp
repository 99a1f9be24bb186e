/*
 * Offers the sound outputs and screens a presentation can go to and keeps the choice of each.
 * Sound devices come from an mpv client of its own, whose property events refill the list, while
 * the chosen device lives in PlaybackSettings. The chosen screen is held both as a pointer and as
 * a name stored in QSettings, so it can be found again in a later run. Screen changes reported by
 * the application are passed on as this object's signals.
 */
#include "media/view/OutputPicker.h"

#include "media/MpvClient.h"
#include "media/MpvNames.h"
#include "media/MpvNode.h"
#include "media/PlaybackSettings.h"
#include "media/Player.h"

#include <QGuiApplication>
#include <QSettings>
#include <QVariantMap>
#include <algorithm>
#include <mpv/client.h>

namespace tarnwick::media {

namespace {
// Tags the property observation, so the event handler can tell its replies from others.
constexpr quint64 kDeviceListId = 1;
const QString kPresentationScreenKey = QStringLiteral("presentationScreen");
} // namespace

OutputPicker::OutputPicker(PlaybackSettings *settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    using namespace mpv;
    if (settings)
        connect(settings, &PlaybackSettings::audioDeviceChanged, this,
                &OutputPicker::currentAudioDeviceChanged);
    m_presentationScreenName = QSettings().value(kPresentationScreenKey).toString();
    // This client plays nothing: it idles without a file, user configuration, scripts or video
    // window, and serves only to report devices.
    m_client = std::make_unique<MpvClient>(MpvOptions{
        {option::kConfig, value::kNo},
        {option::kLoadScripts, value::kNo},
        {option::kOsc, value::kNo},
        {option::kTerminal, value::kNo},
        {option::kYtdl, value::kNo},
        {option::kIdle, value::kYes},
        {option::kVo, value::kVoNull},
    });
    m_client->setEventHandler([this](const mpv_event &event) {
        if (event.event_id != MPV_EVENT_PROPERTY_CHANGE || event.reply_userdata != kDeviceListId)
            return;
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        // A property mpv can't supply arrives without a node; the previous list then stays.
        if (property->format != MPV_FORMAT_NODE)
            return;
        QList<AudioDevice> devices;
        const QVariantList list =
            variantFromNode(*static_cast<mpv_node *>(property->data)).toList();
        for (const QVariant &entry : list) {
            const QVariantMap map = entry.toMap();
            devices.append({map.value(QStringLiteral("name")).toString(),
                            map.value(QStringLiteral("description")).toString()});
        }
        m_devices = devices;
        Q_EMIT audioDevicesChanged();
    });
    // Observed once the handler is set, because mpv also reports the current value at the start,
    // and that first report fills the list.
    m_client->observe(kDeviceListId, property::kAudioDeviceList, MPV_FORMAT_NODE);
    watchScreens();
}

OutputPicker::~OutputPicker() = default;

QString OutputPicker::currentAudioDevice() const
{
    return m_settings ? m_settings->audioDevice() : QString::fromLatin1(mpv::value::kAutoDevice);
}

void OutputPicker::setCurrentAudioDevice(const QString &name)
{
    if (m_settings)
        m_settings->setAudioDevice(name);
}

QList<QScreen *> OutputPicker::screens() const
{
    return QGuiApplication::screens();
}

QScreen *OutputPicker::presentationScreen() const
{
    // The remembered pointer counts only while the application still lists that screen.
    if (m_presentationScreen && QGuiApplication::screens().contains(m_presentationScreen.data()))
        return m_presentationScreen;
    // A screen unplugged and connected again is a new object, so the name finds it. Failing that,
    // the primary screen serves.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == m_presentationScreenName)
            return screen;
    return QGuiApplication::primaryScreen();
}

// Tells a choice that can be honoured now from the primary screen that presentationScreen falls
// back to.
bool OutputPicker::hasChosenScreen() const
{
    if (m_presentationScreenName.isEmpty())
        return false;
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [this](const QScreen *screen) {
        return screen->name() == m_presentationScreenName;
    });
}

void OutputPicker::setPresentationScreen(QScreen *screen)
{
    const QString name = screen ? screen->name() : QString();
    // The name alone isn't enough, since two screens may share one; the screen in effect must also
    // be the same. Null stores an empty name, which hasChosenScreen takes as no choice.
    if (name == m_presentationScreenName && screen == presentationScreen())
        return;
    m_presentationScreen = screen;
    m_presentationScreenName = name;
    QSettings().setValue(kPresentationScreenKey, name);
    Q_EMIT presentationScreenChanged();
}

void OutputPicker::watchScreens()
{
    // Without a GUI application there are no screen signals to connect to.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    auto changed = [this] {
        Q_EMIT screensChanged();
        // presentationScreen is worked out from the connected screens, so its answer may change
        // though nobody chose anew.
        Q_EMIT presentationScreenChanged();
    };
    connect(app, &QGuiApplication::screenAdded, this, changed);
    connect(app, &QGuiApplication::screenRemoved, this, changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, changed);
}

} // namespace tarnwick::media
