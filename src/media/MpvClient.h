#pragma once

#include "media/MpvCore.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct mpv_event;
struct mpv_event_property;

namespace tarnwick::media {

// One mpv handle seen from the thread that made it: mpv's wakeup callback only queues a
// drain of the event queue here, where every event is handled. Commands and property
// writes are asynchronous; nothing waits for mpv.
class MpvClient : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const mpv_event &)>;
    // error is an mpv error code (0 on success); result the command's result.
    using ReplyHandler = std::function<void(int error, const QVariant &result)>;

    explicit MpvClient(const MpvOptions &options, QObject *parent = nullptr);
    ~MpvClient() override;

    bool isValid() const { return m_core != nullptr; }
    QString errorString() const { return m_error; }
    std::shared_ptr<MpvCore> core() const { return m_core; }

    // Called for every event but command replies, which go to their own handlers. The
    // handler may delete this client's owner.
    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }
    // Names the file mpv's log messages concern (the one it plays); asked once per message.
    void setLogSubject(std::function<QString()> subject) { m_logSubject = std::move(subject); }

    // format is an mpv_format; changes arrive as MPV_EVENT_PROPERTY_CHANGE with id.
    void observe(quint64 id, const char *name, int format);
    void command(const QList<QByteArray> &arguments, ReplyHandler onReply = {});
    // onReply runs once mpv has taken the value (error 0) or refused it.
    void setProperty(const char *name, const QByteArray &value,
                     std::function<void(int error)> onReply = {});
    void setProperty(const char *name, double value);
    void setFlag(const char *name, bool value, std::function<void(int error)> onReply = {});
    // Reads a property without waiting; onReply gets mpv's error code (0 on success) and the
    // value, as asked for or none.
    void getFlag(const char *name, std::function<void(int error, bool value)> onReply);
    void getDouble(const char *name,
                   std::function<void(int error, std::optional<double> value)> onReply);
    void getString(const char *name,
                   std::function<void(int error, std::optional<QByteArray> value)> onReply);

private:
    static void wakeup(void *context);
    void drain();
    void handleReply(const mpv_event &event);
    void logMessage(const mpv_event &event);
    // An asynchronous property write whose reply clears it from the pending writes.
    void write(const char *name, int format, void *data, std::function<void(int error)> onReply);
    using ReadHandler = std::function<void(int error, const mpv_event_property *property)>;
    // An asynchronous read; the property is null when mpv could not give the value.
    void read(const char *name, int format, ReadHandler onReply);

    std::shared_ptr<MpvCore> m_core;
    QString m_error;
    EventHandler m_handler;
    std::function<QString()> m_logSubject;
    std::atomic<bool> m_drainQueued{false};
    quint64 m_nextReplyId = 1;
    QHash<quint64, ReplyHandler> m_replies;
    QHash<quint64, QByteArray> m_pendingWrites;
    QHash<quint64, std::function<void(int error)>> m_writeReplies;
    QHash<quint64, ReadHandler> m_reads;
};

} // namespace tarnwick::media
