#pragma once

// A broken recording, and what a child process wrote to standard error.

#include "MediaFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QtEndian>

namespace tarnwick::test {

// Lines of the media category as Qt's default message pattern writes them.
inline const QString kMediaLinePrefix = QStringLiteral("tarnwick.media: ");
// What FFmpeg's demuxer says of a file cut before its movie header.
inline const QString kNoMovieHeader = QStringLiteral("moov atom not found");
// How a standard error line marks where the child's next step starts.
inline const QString kStepMarker = QStringLiteral("## step ");

// An MP4 cut off before its movie header, as a camera leaves a recording it could not finish:
// the media data is there, the box describing it is not.
inline Result<> makeTruncatedMp4(const QString &path)
{
    VideoFixture fixture; // the movie header at the end of the file, as a camera writes it
    if (Result<> made = makeVideo(path, fixture); !made.ok())
        return made;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Failure{file.errorString()};
    const QByteArray data = file.readAll();
    qint64 offset = 0;
    while (offset + 8 <= data.size()) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + offset);
        if (data.mid(offset + 4, 4) == "moov") {
            if (!file.resize(offset))
                return Failure::because(QStringLiteral("cannot cut %1").arg(path),
                                        file.errorString());
            return {};
        }
        if (size < 8)
            break;
        offset += size;
    }
    return Failure{QStringLiteral("no movie header in %1").arg(path)};
}

struct ChildRun {
    int exitCode = -1;
    QByteArray out;
    QStringList errLines; // non-empty lines of standard error
};

// Runs a program with Qt's logging at its defaults, or with `loggingRules` on top.
inline ChildRun runChild(const QString &program, const QStringList &arguments,
                         const QString &loggingRules = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN",
                             "QT_FATAL_WARNINGS", "QT_LOGGING_TO_CONSOLE"})
        env.remove(QString::fromLatin1(name));
    if (!loggingRules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ChildRun run;
    if (!process.waitForStarted() || !process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    for (const QByteArray &line : process.readAllStandardError().split('\n'))
        if (!line.trimmed().isEmpty())
            run.errLines.append(QString::fromUtf8(line));
    return run;
}

// Lines neither in the media category's format nor step markers: what a library printed
// itself.
inline QStringList foreignLines(const QStringList &lines)
{
    QStringList foreign;
    for (const QString &line : lines)
        if (!line.startsWith(kMediaLinePrefix) && !line.startsWith(kStepMarker))
            foreign.append(line);
    return foreign;
}

// Lines that give away an address in memory, as FFmpeg's own prefix does.
inline QStringList linesWithAddresses(const QStringList &lines)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.contains(QStringLiteral("@ 0x")))
            found.append(line);
    return found;
}

inline QStringList linesContaining(const QStringList &lines, const QString &text)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.contains(text))
            found.append(line);
    return found;
}

// The lines after the marker of `step`, up to the next marker.
inline QStringList linesOfStep(const QStringList &lines, const QString &step)
{
    QStringList section;
    bool inside = false;
    for (const QString &line : lines) {
        if (line.startsWith(kStepMarker)) {
            inside = line == kStepMarker + step;
            continue;
        }
        if (inside)
            section.append(line);
    }
    return section;
}

inline QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace tarnwick::test
