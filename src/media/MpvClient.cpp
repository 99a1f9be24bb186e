/*
 * Carries requests to one mpv handle and brings its events back to this object's thread. Each
 * command, write or read takes an id from one shared counter and files its handler under that id;
 * mpv's wakeup then queues drain, which takes the handler out by the reply's id and runs it.
 * Events that answer no request, such as property changes, go to the event handler. If the core
 * could not be created, requests report MPV_ERROR_UNINITIALIZED to their handler before the call
 * returns.
 */
#include "media/MpvClient.h"

#include "media/MediaLog.h"
#include "media/MpvNames.h"
#include "media/MpvNode.h"

#include <QPointer>
#include <QVarLengthArray>
#include <mpv/client.h>

namespace tarnwick::media {

namespace {
// Events handled per drain before the rest waits for the next turn of the event loop.
constexpr int kEventsPerDrain = 256;

// A file that cannot be played is reported by the player as a warning; mpv's errors say why
// (and an audio output that failed is told only there), so they show at our information
// level. Its warnings come with files that play; only a reader looking into one wants them.
//
// Looking for a hardware decoder, mpv tries each interface the machine might have and its
// errors name those it lacks; the player's own line says how the file is decoded instead.
QtMsgType messageType(int mpvLevel, const QByteArray &prefix)
{
    // Tested before the level, so even a fatal message from one of these prefixes stays at debug.
    // mpv's levels grow with detail, which is why the more severe ones are matched with <=.
    if (mpv::hwdecLogPrefixes().contains(prefix))
        return QtDebugMsg;
    if (mpvLevel <= MPV_LOG_LEVEL_FATAL)
        return QtWarningMsg;
    if (mpvLevel <= MPV_LOG_LEVEL_ERROR)
        return QtInfoMsg;
    return QtDebugMsg;
}
} // namespace

MpvClient::MpvClient(const MpvOptions &options, QObject *parent) : QObject(parent)
{
    Result<std::shared_ptr<MpvCore>> core = MpvCore::create(options);
    if (!core.ok()) {
        m_error = core.error();
        qCWarning(lcMedia) << m_error;
        return;
    }
    m_core = std::move(core).value();
    mpv_request_log_messages(m_core->handle(), mpv::logLevel::kWarn);
    mpv_set_wakeup_callback(m_core->handle(), &MpvClient::wakeup, this);
}

// core() shares the handle, so it can outlive this client and must not keep a callback that points
// here.
MpvClient::~MpvClient()
{
    // mpv calls the wakeup callback under a lock; once unset it cannot reach us.
    if (m_core)
        mpv_set_wakeup_callback(m_core->handle(), nullptr, nullptr);
}

void MpvClient::wakeup(void *context)
{
    auto *self = static_cast<MpvClient *>(context);
    // Runs on an mpv thread, where calling back into mpv is not allowed, so it only posts. Only
    // the change from false to true posts a drain; further wakeups before that drain starts add
    // nothing to the event loop.
    if (!self->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(self, &MpvClient::drain, Qt::QueuedConnection);
}

void MpvClient::drain()
{
    // Cleared before the queue is read: a wakeup during the loop then posts another drain. Cleared
    // afterwards, one arriving just after the last empty wait would be swallowed and its event
    // left waiting.
    m_drainQueued = false;
    if (!m_core)
        return;
    // A handler may delete this object, so this is checked after each event before any member is
    // touched again.
    QPointer<MpvClient> alive(this);
    // With 600 events waiting, three drains take 256, 256 and 88.
    for (int i = 0; i < kEventsPerDrain; ++i) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event
        // and its data are valid only until the next mpv_wait_event on this handle.
        mpv_event *event = mpv_wait_event(m_core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        switch (event->event_id) {
        case MPV_EVENT_COMMAND_REPLY:
            handleReply(*event);
            break;
        case MPV_EVENT_SET_PROPERTY_REPLY: {
            const QByteArray name = m_pendingWrites.take(event->reply_userdata);
            if (event->error < 0)
                qCWarning(lcMedia).nospace()
                    << "mpv refused " << name << ": " << mpv_error_string(event->error);
            // take removes the handler before it runs, so it can start new requests, which insert
            // into the same tables.
            if (const auto reply = m_writeReplies.take(event->reply_userdata))
                reply(event->error);
            break;
        }
        case MPV_EVENT_GET_PROPERTY_REPLY:
            if (const auto reply = m_reads.take(event->reply_userdata)) {
                const auto *property = static_cast<const mpv_event_property *>(event->data);
                const bool ok = event->error >= 0 && property &&
                                property->format != MPV_FORMAT_NONE && property->data;
                // A reply without usable data and without an error of its own becomes
                // MPV_ERROR_PROPERTY_UNAVAILABLE, so a handler that sees 0 has a non-null
                // property.
                reply(ok ? 0 : (event->error < 0 ? event->error : MPV_ERROR_PROPERTY_UNAVAILABLE),
                      ok ? property : nullptr);
            }
            break;
        case MPV_EVENT_LOG_MESSAGE:
            logMessage(*event);
            break;
        case MPV_EVENT_QUEUE_OVERFLOW:
            qCWarning(lcMedia) << "mpv event queue overflowed; events were lost";
            break;
        default:
            if (m_handler)
                m_handler(*event);
            break;
        }
        if (!alive)
            return;
    }
    // More may be waiting: take them on the next turn rather than starving the loop.
    if (!m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(this, &MpvClient::drain, Qt::QueuedConnection);
}

void MpvClient::handleReply(const mpv_event &event)
{
    ReplyHandler handler = m_replies.take(event.reply_userdata);
    const auto *reply = static_cast<const mpv_event_command *>(event.data);
    // Logged only when nobody asked for the outcome; a caller with a handler gets the error and
    // decides what to report.
    if (event.error < 0 && !handler)
        qCWarning(lcMedia) << "mpv command failed:" << mpv_error_string(event.error);
    if (handler)
        handler(event.error, reply ? variantFromNode(reply->result) : QVariant());
}

void MpvClient::logMessage(const mpv_event &event)
{
    const auto *message = static_cast<const mpv_event_log_message *>(event.data);
    const QtMsgType type = messageType(message->log_level, QByteArray(message->prefix));
    if (!lcMedia().isEnabled(type))
        return;
    const QString text = QString::fromUtf8(message->text).trimmed();
    if (text.isEmpty())
        return;
    logMediaLine(type, m_logSubject ? m_logSubject() : QString(),
                 QStringLiteral("mpv %1: %2").arg(QString::fromUtf8(message->prefix), text));
}

void MpvClient::observe(quint64 id, const char *name, int format)
{
    if (m_core)
        mpv_observe_property(m_core->handle(), id, name, static_cast<mpv_format>(format));
}

void MpvClient::command(const QList<QByteArray> &arguments, ReplyHandler onReply)
{
    if (!m_core) {
        if (onReply)
            onReply(MPV_ERROR_UNINITIALIZED, {});
        return;
    }
    // The array only borrows the arguments' bytes, which mpv copies during the call. mpv finds the
    // end by the null entry; up to seven arguments and that null fit without a heap allocation.
    QVarLengthArray<const char *, 8> argv;
    for (const QByteArray &argument : arguments)
        argv.append(argument.constData());
    argv.append(nullptr);
    const quint64 id = m_nextReplyId++;
    const int rc = mpv_command_async(m_core->handle(), id, argv.data());
    if (rc < 0) {
        qCWarning(lcMedia) << "mpv command" << arguments.value(0)
                           << "refused:" << mpv_error_string(rc);
        if (onReply)
            onReply(rc, {});
        return;
    }
    // Filing the handler after the call loses no reply, even if mpv finishes first: replies are
    // picked up only by drain, which cannot run on this thread until control returns to the event
    // loop.
    if (onReply)
        m_replies.insert(id, std::move(onReply));
}

void MpvClient::write(const char *name, int format, void *data,
                      std::function<void(int error)> onReply)
{
    if (!m_core) {
        if (onReply)
            onReply(MPV_ERROR_UNINITIALIZED);
        return;
    }
    const quint64 id = m_nextReplyId++;
    // mpv copies the value before the call returns.
    const int rc =
        mpv_set_property_async(m_core->handle(), id, name, static_cast<mpv_format>(format), data);
    if (rc < 0) {
        if (onReply)
            onReply(rc);
        return;
    }
    // Kept so that a refusal, which arrives with only the id, can be logged with the property's
    // name.
    m_pendingWrites.insert(id, name);
    if (onReply)
        m_writeReplies.insert(id, std::move(onReply));
}

void MpvClient::setProperty(const char *name, const QByteArray &value,
                            std::function<void(int error)> onReply)
{
    // For MPV_FORMAT_STRING mpv expects the address of a char pointer, not the text itself.
    const char *data = value.constData();
    write(name, MPV_FORMAT_STRING, &data, std::move(onReply));
}

void MpvClient::setProperty(const char *name, double value)
{
    write(name, MPV_FORMAT_DOUBLE, &value, {});
}

void MpvClient::setFlag(const char *name, bool value, std::function<void(int error)> onReply)
{
    // mpv reads a flag as an int, so a bool's address would not do.
    int flag = value ? 1 : 0;
    write(name, MPV_FORMAT_FLAG, &flag, std::move(onReply));
}

// The handler is called unchecked on the early failures, so it must not be empty, and it may run
// before this returns. The property it gets points into the event and must not be kept.
void MpvClient::read(const char *name, int format, ReadHandler onReply)
{
    if (!m_core) {
        onReply(MPV_ERROR_UNINITIALIZED, nullptr);
        return;
    }
    const quint64 id = m_nextReplyId++;
    const int rc =
        mpv_get_property_async(m_core->handle(), id, name, static_cast<mpv_format>(format));
    if (rc < 0) {
        onReply(rc, nullptr);
        return;
    }
    m_reads.insert(id, std::move(onReply));
}

void MpvClient::getFlag(const char *name, std::function<void(int error, bool value)> onReply)
{
    read(name, MPV_FORMAT_FLAG,
         [onReply = std::move(onReply)](int error, const mpv_event_property *property) {
             // A failed read also yields false, so only the error tells it from a flag that is
             // off.
             onReply(error, property && *static_cast<int *>(property->data) != 0);
         });
}

void MpvClient::getDouble(const char *name,
                          std::function<void(int error, std::optional<double> value)> onReply)
{
    read(name, MPV_FORMAT_DOUBLE,
         [onReply = std::move(onReply)](int error, const mpv_event_property *property) {
             onReply(error, property ? std::optional<double>(*static_cast<double *>(property->data))
                                     : std::nullopt);
         });
}

void MpvClient::getString(const char *name,
                          std::function<void(int error, std::optional<QByteArray> value)> onReply)
{
    read(name, MPV_FORMAT_STRING,
         [onReply = std::move(onReply)](int error, const mpv_event_property *property) {
             // The QByteArray copies the text, because mpv's own string goes away with the event.
             onReply(error, property
                                ? std::optional<QByteArray>(*static_cast<char **>(property->data))
                                : std::nullopt);
         });
}

} // namespace tarnwick::media
