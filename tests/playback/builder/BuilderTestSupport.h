#pragma once

// Clips over generated chapter files, and a record of the builder's log.

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Segment.h"
#include "playback/ClipCompositionBuilder.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace tarnwick::test {

// Owns the entities of the clips it makes.
class ClipMaker {
public:
    explicit ClipMaker(QString libraryRoot) : m_root(std::move(libraryRoot)) {}

    // Segments over files below the library root (as an import copies them); each chapter's
    // recording times span `recordedSeconds` of it (10 s when not given).
    Clip *clip(const QStringList &relativePaths, MediaTime trimIn, MediaTime trimOut,
               const QList<double> &recordedSeconds = {})
    {
        auto *clip = new Clip(QStringLiteral("Clip"), QStringLiteral("Student"), 0, &m_owner);
        QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < relativePaths.size(); ++i) {
            const double seconds = recordedSeconds.value(i, 10.0);
            const QDateTime end = start.addMSecs(qint64(seconds * 1000));
            auto *segment = new Segment(relativePaths[i], start, end, i + 1, QStringLiteral("avc1"),
                                        48000, 2, &m_owner);
            segment->setClip(clip);
            start = end;
        }
        clip->setTrimIn(trimIn);
        clip->setTrimOut(trimOut);
        return clip;
    }

    Marker *marker(Clip *clip, MediaTime time)
    {
        auto *marker = new Marker(time.value, time.timescale, QStringLiteral("note"), &m_owner);
        marker->setClip(clip);
        return marker;
    }

    QString root() const { return m_root; }

private:
    QString m_root;
    QObject m_owner;
};

// Messages of the builder's category while it is alive, with their levels; its debug
// messages, off by default, are on meanwhile.
class BuilderLog {
public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    BuilderLog() : m_debugWasEnabled(playback::lcClipCompositionBuilder().isDebugEnabled())
    {
        category().setEnabled(QtDebugMsg, true);
        s_current = this;
        m_previous = qInstallMessageHandler(&BuilderLog::handle);
    }
    ~BuilderLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
        category().setEnabled(QtDebugMsg, m_debugWasEnabled);
    }

    QList<Line> lines() const { return m_lines; }
    QStringList texts() const
    {
        QStringList texts;
        for (const Line &line : m_lines)
            texts << line.text;
        return texts;
    }
    bool has(QtMsgType type, const QString &text) const
    {
        for (const Line &line : m_lines)
            if (line.type == type && line.text == text)
                return true;
        return false;
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const Line &line : m_lines)
            n += line.text.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void clear() { m_lines.clear(); }

private:
    // The category object is not const, only the accessor's answer.
    static QLoggingCategory &category()
    {
        return const_cast<QLoggingCategory &>(playback::lcClipCompositionBuilder());
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && context.category &&
            qstrcmp(context.category, "ClipCompositionBuilder") == 0) {
            s_current->m_lines.append({type, text});
            return;
        }
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    static inline BuilderLog *s_current = nullptr;
    bool m_debugWasEnabled = false;
    QtMessageHandler m_previous = nullptr;
    QList<Line> m_lines;
};

} // namespace tarnwick::test
