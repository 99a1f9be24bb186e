/*
 * Generates test footage by building an ffmpeg command line from a fixture and running it as a
 * child process. Pictures and sound come from ffmpeg's own synthetic sources, so no input files
 * are needed. makeVideo adds the inputs first, then encoder and container options, with the output
 * path last, because ffmpeg applies options to the file that follows them. makeScreenFootage is a
 * preset over it, while runProgram takes any program.
 */
#include "MediaFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tarnwick::test {

int runProgram(const QString &program, const QStringList &arguments, QString *output, int timeoutMs)
{
    QProcess process;
    // Programs such as ffmpeg print errors on standard error; merging the channels puts them into
    // output, where makeVideo takes its failure message from.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        if (output)
            *output = process.errorString();
        return -1;
    }
    process.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A crash has no exit code of its own, so it is reported as -1, like a failed start.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

Result<> makeVideo(const QString &path, const VideoFixture &f)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-y")};
    const QString duration = QString::number(f.seconds, 'f', 6);
    const bool video = !f.videoCodec.isEmpty();
    if (video) {
        QString source;
        // The comma inside mod() is escaped because a bare one would end the filter. Chroma of 128
        // is neutral, which leaves grey. With a step of 8, frame 33 gets 264 mod 256, luma 8.
        if (f.greyFrames)
            source = QStringLiteral("nullsrc=s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                    "geq=lum='mod(N*%5\\,256)':cb=128:cr=128")
                         .arg(f.width)
                         .arg(f.height)
                         .arg(f.fps)
                         .arg(duration)
                         .arg(f.greyStep);
        else
            source = QStringLiteral("testsrc2=s=%1x%2:r=%3:d=%4")
                         .arg(f.width)
                         .arg(f.height)
                         .arg(f.fps)
                         .arg(duration);
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << source;
    }
    if (f.audio) {
        const QString layout = f.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                    .arg(f.sampleRate)
                    .arg(duration);
        // The sine source is mono; as an output option this spreads it over the wanted channels.
        args << QStringLiteral("-ac") << QString::number(f.channels);
        Q_UNUSED(layout);
    }
    if (video) {
        args << QStringLiteral("-c:v") << f.videoCodec << QStringLiteral("-pix_fmt")
             << QStringLiteral("yuv420p");
        // These two encoders know the ultrafast preset; other encoders may not accept it.
        if (f.videoCodec == QLatin1String("libx264") || f.videoCodec == QLatin1String("libx265"))
            args << QStringLiteral("-preset") << QStringLiteral("ultrafast");
        // x265 logs on its own, past ffmpeg's -loglevel, so it is quietened separately.
        if (f.videoCodec == QLatin1String("libx265"))
            args << QStringLiteral("-tag:v") << QStringLiteral("hvc1")
                 << QStringLiteral("-x265-params") << QStringLiteral("log-level=error");
        // Every frame a key frame keeps exact-seek tests independent of the GOP.
        if (f.greyFrames)
            args << QStringLiteral("-g") << QStringLiteral("1");
    }
    if (f.audio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ar")
             << QString::number(f.sampleRate);
    if (f.creationTime.isValid())
        args << QStringLiteral("-metadata")
             << QStringLiteral("creation_time=%1")
                    .arg(f.creationTime.toUTC().toString(Qt::ISODateWithMs));
    // When both flags are set, faststart wins and the file is not fragmented.
    if (f.faststart)
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    else if (f.fragmented)
        args << QStringLiteral("-movflags") << QStringLiteral("frag_keyframe+empty_moov");
    args << QStringLiteral("-t") << duration << QStringLiteral("-f") << QStringLiteral("mp4")
         << path;

    QString output;
    const int rc = runProgram(QStringLiteral("ffmpeg"), args, &output);
    if (rc != 0)
        return Failure{QStringLiteral("ffmpeg failed (%1): %2").arg(rc).arg(output)};
    return {};
}

Result<QString> makeScreenFootage(const QString &folder, const QString &name, double seconds)
{
    VideoFixture f;
    f.seconds = seconds;
    f.width = 320;
    f.height = 180;
    f.fps = 25;
    const QString path = folder + QLatin1Char('/') + name;
    if (const Result<> made = makeVideo(path, f); !made.ok())
        return Failure{made.error()};
    return path;
}

} // namespace tarnwick::test
