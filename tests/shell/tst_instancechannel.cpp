/*
 * Exercises the text protocol by which a second start asks a running one to come forward, and the
 * handling of the token that goes with the request. The table-driven tests call the building and
 * parsing functions directly, with no socket involved. The last test puts the pieces together: a
 * channel listens, a client on a worker thread sends its token, and then a raw socket sends a
 * malformed line. The slots share nothing but the temporary directory, so they do not depend on
 * each other's results.
 */
#include "shell/ActivationToken.h"
#include "shell/InstanceChannel.h"

#include <QFuture>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace tarnwick;
using namespace tarnwick::shell;

// QTest keeps column values by their meta type, so both optional types are declared before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<quint32>)

// How a second start reaches the first: the line it sends with the launcher's token, and the
// token the first one takes from it.
class TestInstanceChannel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void aRequestCarriesAUsableToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("none") << QByteArray() << QByteArray("come-forward\n");
        QTest::newRow("x11 startup id")
            << QByteArray("kwin-1234-host-app-0_TIME98765")
            << QByteArray("come-forward kwin-1234-host-app-0_TIME98765\n");
        QTest::newRow("wayland token")
            << QByteArray("a1b2-c3d4") << QByteArray("come-forward a1b2-c3d4\n");
        // A token that would break the line or the message it goes into is left out.
        QTest::newRow("newline") << QByteArray("abc\ncome-forward") << QByteArray("come-forward\n");
        QTest::newRow("space") << QByteArray("two words") << QByteArray("come-forward\n");
        QTest::newRow("control") << QByteArray("ab\x01") << QByteArray("come-forward\n");
        // The last letter is the two UTF-8 bytes C3 A9, both above the ASCII range.
        QTest::newRow("not ascii") << QByteArray("caf\xc3\xa9") << QByteArray("come-forward\n");
        // All 513 characters are printable, so the length alone is the reason for leaving this
        // token out.
        QTest::newRow("too long") << QByteArray(513, 'x') << QByteArray("come-forward\n");
    }
    void aRequestCarriesAUsableToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, line);
        QCOMPARE(InstanceChannel::request(token), line);
        // The expected line is parsed back as well. For a refused token such as "two words" the
        // line is the bare word, and the result must be an optional that holds an empty token, not
        // an empty optional: it is still a request.
        const std::optional<QByteArray> taken = InstanceChannel::tokenOfRequest(line);
        QVERIFY(taken);
        QCOMPARE(*taken, isUsableActivationToken(token) ? token : QByteArray());
    }

    void onlyRequestsAreAnswered_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<QByteArray>>("token");
        // An optional holding an empty array means a request without a token. The rows below that
        // end in a default-constructed optional mean that the line is no request at all.
        QTest::newRow("bare, from an older start")
            << QByteArray("come-forward\n") << std::optional<QByteArray>(QByteArray());
        QTest::newRow("with token")
            << QByteArray("come-forward id_TIME5\n") << std::optional<QByteArray>("id_TIME5");
        // Without the closing newline the line is not complete, even though the word is right.
        QTest::newRow("unfinished") << QByteArray("come-forward") << std::optional<QByteArray>();
        QTest::newRow("other word") << QByteArray("go-away\n") << std::optional<QByteArray>();
        QTest::newRow("longer word")
            << QByteArray("come-forwards\n") << std::optional<QByteArray>();
        QTest::newRow("two spaces")
            << QByteArray("come-forward  id\n") << std::optional<QByteArray>();
        QTest::newRow("token with a space")
            << QByteArray("come-forward id more\n") << std::optional<QByteArray>();
        // The space announces a token, so nothing after it makes the line malformed, while the
        // bare word without the space is accepted.
        QTest::newRow("empty token")
            << QByteArray("come-forward \n") << std::optional<QByteArray>();
    }
    void onlyRequestsAreAnswered()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<QByteArray>, token);
        QCOMPARE(InstanceChannel::tokenOfRequest(line), token);
    }

    void theStartupIdNamesItsTime_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<std::optional<quint32>>("time");
        QTest::newRow("launcher's") << QByteArray("plasmashell-2201-host-tarnwick-3_TIME81234567")
                                    << std::optional<quint32>(81234567);
        QTest::newRow("largest") << QByteArray("x_TIME4294967295")
                                 << std::optional<quint32>(4294967295u);
        // One more than the largest quint32. The result must be empty, not a time wrapped round to
        // 0.
        QTest::newRow("beyond 32 bits")
            << QByteArray("x_TIME4294967296") << std::optional<quint32>();
        QTest::newRow("no time") << QByteArray("0a9f3c-startup") << std::optional<quint32>();
        // The digits count only when they run to the end of the id.
        QTest::newRow("time not last") << QByteArray("x_TIME12_more") << std::optional<quint32>();
        QTest::newRow("no digits") << QByteArray("x_TIME") << std::optional<quint32>();
    }
    void theStartupIdNamesItsTime()
    {
        QFETCH(QByteArray, id);
        QFETCH(std::optional<quint32>, time);
        QCOMPARE(startupIdTime(id), time);
    }

    void eachPlatformTakesItsOwnToken_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("x11") << "xcb" << QByteArray("startup_TIME7");
        QTest::newRow("wayland") << "wayland" << QByteArray("wl-token");
        QTest::newRow("wayland with egl") << "wayland-egl" << QByteArray("wl-token");
        QTest::newRow("offscreen") << "offscreen" << QByteArray();
    }
    void eachPlatformTakesItsOwnToken()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, token);
        // Both variables are set in every row, so the result shows which one the platform name
        // selects. "offscreen" must yield an empty token although two are on offer.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("wl-token"));
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("startup_TIME7"));
        QCOMPARE(LaunchTokens::ofEnvironment(environment).forPlatform(platform), token);
    }

    // Over a real socket: the second start's token reaches the first, and a line that is no
    // request gets no answer.
    void theTokenCrossesTheChannel()
    {
        const QString library = m_dir.filePath(QStringLiteral("library"));
        InstanceChannel channel(library);
        const Result<> listening = channel.listen();
        QVERIFY2(listening.ok(), qPrintable(listening.error()));
        // The spy is attached before the client starts, so the signal cannot be missed.
        QSignalSpy asked(&channel, &InstanceChannel::comeForwardRequested);

        // The request runs on a pool thread. This thread stays free to process events in the QTRY
        // macros, which is how the channel gets to serve the connection while the call is under
        // way.
        QFuture<bool> second = QtConcurrent::run(
            [library] { return InstanceChannel::askToComeForward(library, "start_TIME42"); });
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toByteArray(), QByteArray("start_TIME42"));
        QTRY_VERIFY(second.isFinished());
        QVERIFY(second.result());

        QLocalSocket stranger;
        stranger.connectToServer(InstanceChannel::serverName(library));
        QVERIFY(stranger.waitForConnected());
        stranger.write("come-forward two words\n");
        // The channel has to close the connection itself, since the stranger never does. Only
        // after that does an empty readAll prove that no answer was sent, and the unchanged count
        // of 1 that no signal followed.
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(stranger.readAll(), QByteArray());
        QCOMPARE(asked.count(), 1);
    }
};

QTEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
