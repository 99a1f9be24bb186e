/*
 * Checks the reading of camera boxes at rising levels: a bare HMMT payload, a GPMF payload, a
 * whole udta payload and complete files, so a failure shows at which level reading breaks. Each
 * test is a table: its _data slot builds bytes, mostly with writer helpers such as mp4Box() and
 * hmmtPayload(), and the slot of the same name parses them and compares. In the parser tables
 * damaged input must leave a reported problem and no values from the damaged part, while what was
 * read elsewhere is kept. Only the file tests write to the temporary directory.
 */
#include "CameraBoxWriter.h"
#include "MediaFixtures.h"
#include "ResultChecks.h"
#include "media/Asset.h"
#include "media/CameraBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace tarnwick;
using namespace tarnwick::media;
using namespace tarnwick::test;

namespace {

// Boxes and GPMF store numbers with the top byte first, so 100 becomes 00 00 00 64 on any host.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

class TestCameraBoxes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsHmmt_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<bool>("refused");

        QTest::newRow("count 0") << hmmtPayload({}) << QList<qint64>{} << false;
        QTest::newRow("count 1") << hmmtPayload({1500}) << QList<qint64>{1500} << false;
        // The second argument of hmmtPayload() sets the stored count, and -1 leaves the true one.
        // Presses must come back in ascending order, whatever order the file has.
        QTest::newRow("count 3, unsorted, padded as cameras write it")
            << hmmtPayload({9000, 1200, 4000}, -1, 100) << QList<qint64>{1200, 4000, 9000} << false;
        QTest::newRow("a repeated press once")
            << hmmtPayload({700, 700}) << QList<qint64>{700} << false;
        // Three are announced and two are there. The whole box is refused; the two readable values
        // are not returned either.
        QTest::newRow("count larger than the box")
            << hmmtPayload({1000, 2000}, 3) << QList<qint64>{} << true;
        // With four-byte values the size would be 4 + 4 * 0xffffffff, which wraps to 0 in 32 bits,
        // so a check done in that width would let this count through.
        QTest::newRow("count near 2^32")
            << hmmtPayload({1000}, 0xffffffffLL) << QList<qint64>{} << true;
        // The length is given because the bytes are NULs, which would otherwise end the literal.
        // Two bytes cannot hold the four-byte count, and that is a fault, unlike a count of 0.
        QTest::newRow("no count at all") << QByteArray("\0\0", 2) << QList<qint64>{} << true;
    }
    void readsHmmt()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<qint64>, expected);
        QFETCH(bool, refused);
        const HiLightRead read = parseHmmt(payload);
        QCOMPARE(read.milliseconds, expected);
        // A refused box must give a reason and an accepted one must give none; the wording is left
        // open.
        QCOMPARE(!read.problems.isEmpty(), refused);
    }

    void readsGpmf_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<qint64>>("hiLights");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("problems");
        QTest::addColumn<QString>("firmware");

        // Adjacent entries are simply joined, and the nest around them supplies the enclosing
        // header.
        const QByteArray device =
            gpmfText("MINF", "HERO11 Black") + gpmfText("CASN", "C3461324698034");
        QTest::newRow("model, serial and presses in a device")
            << gpmfNest("DEVC", device + gpmfHiLights({2500, 400})) << QList<qint64>{400, 2500}
            << QStringLiteral("HERO11 Black") << QStringLiteral("C3461324698034") << 0 << QString();
        QTest::newRow("firmware under its GPMF key; the udta box's name is not one")
            << gpmfNest("DEVC",
                        gpmfText("FMWR", "H22.01.01.10.00") + gpmfText("FIRM", "HD5.02.02.60.00"))
            << QList<qint64>{} << QString() << QString() << 0 << QStringLiteral("H22.01.01.10.00");
        // The arguments after the key are type, bytes per value and number of values: 4 times 3
        // matches the 12 bytes of data.
        QTest::newRow("presses as one MANL with a repeat")
            << gpmfNest("HLMT", gpmfEntry("MANL", 'L', 4, 3, be32(100) + be32(200) + be32(300)))
            << QList<qint64>{100, 200, 300} << QString() << QString() << 0 << QString();
        // Skipped in silence: the entry is well formed, so no problem is expected either.
        QTest::newRow("MANL outside HLMT is not a HiLight")
            << gpmfEntry("MANL", 'L', 4, 1, be32(100)) << QList<qint64>{} << QString() << QString()
            << 0 << QString();
        // The literal is split after \x01 because the B of "Black" is a hex digit and would be
        // taken into the escape. The length of 15 counts 6 + 1 + 5 characters and the three NULs,
        // and the control byte must vanish without taking the space before it.
        QTest::newRow("text padded with NULs and control bytes")
            << gpmfText("MINF", QByteArray("HERO9 \x01"
                                           "Black\0\0\0",
                                           15))
            << QList<qint64>{} << QStringLiteral("HERO9 Black") << QString() << 0 << QString();
        QTest::newRow("MANL of the wrong type")
            << gpmfNest("HLMT", gpmfEntry("MANL", 'S', 2, 1, QByteArray("\0\1", 2)))
            << QList<qint64>{} << QString() << QString() << 1 << QString();
        // The eight header bytes announce 4 * 65535 = 262140 bytes of data and none follow. The
        // model read before them must survive.
        QTest::newRow("entry larger than the box keeps what came before")
            << (gpmfText("MINF", "HERO10 Black") + QByteArray("HLMT\0\4\xff\xff", 8))
            << QList<qint64>{} << QStringLiteral("HERO10 Black") << QString() << 1 << QString();
        // Five bytes where a GPMF header needs eight.
        QTest::newRow("header cut short") << QByteArray("DEVC\0", 5) << QList<qint64>{} << QString()
                                          << QString() << 1 << QString();

        QByteArray deep = gpmfHiLights({5});
        // Twelve more levels around a valid press. The reader has to stop at a depth limit,
        // dropping the press and reporting one problem, not one for each level.
        for (int i = 0; i < 12; ++i)
            deep = gpmfNest("DEVC", deep);
        QTest::newRow("nesting deeper than cameras write")
            << deep << QList<qint64>{} << QString() << QString() << 1 << QString();
    }
    void readsGpmf()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<qint64>, hiLights);
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(int, problems);
        QFETCH(QString, firmware);
        const GpmfRead read = parseGpmf(payload);
        QCOMPARE(read.firmware, firmware);
        QCOMPARE(read.hiLightMilliseconds, hiLights);
        QCOMPARE(read.model, model);
        QCOMPARE(read.serial, serial);
        // The number is compared here, not just whether there is a problem, so one defect reported
        // twice would fail.
        QCOMPARE(read.problems.size(), problems);
    }

    void readsUdta_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<qint64>>("hiLights");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("problem");

        // With no GPMF present the model has to come from the firmware text, and the two CAME
        // bytes of 0x1f become the serial as hex digits, "1f1f".
        QTest::newRow("HERO5: firmware names the model, presses in HMMT")
            << (mp4Box("FIRM", "HD5.02.02.60.00") + mp4Box("CAME", QByteArray(2, '\x1f')) +
                mp4Box("HMMT", hmmtPayload({3000, 1000}, -1, 100)))
            << QList<qint64>{1000, 3000} << QStringLiteral("HERO5 Black")
            << QStringLiteral("HD5.02.02.60.00") << QStringLiteral("1f1f") << false;
        // This firmware alone stands for "HERO11 Black" in the table further down, so getting
        // "Mini" proves that the model named in GPMF wins.
        QTest::newRow("HERO11: GPMF names model and serial")
            << cameraUdta("H22.01.01.10.00", "HERO11 Black Mini", "C34", {800}, false)
            << QList<qint64>{800} << QStringLiteral("HERO11 Black Mini")
            << QStringLiteral("H22.01.01.10.00") << QStringLiteral("C34") << false;
        // An unknown firmware is no fault: its text is kept, the model stays empty and no problem
        // is reported.
        QTest::newRow("unknown firmware, no GPMF: no model")
            << mp4Box("FIRM", "XX9.99") << QList<qint64>{} << QString() << QStringLiteral("XX9.99")
            << QString() << false;
        // The third argument of mp4Box() is the size written into the header, here 400, more than
        // the data that follows. The press inside is dropped although its own bytes are complete.
        QTest::newRow("HMMT last, running past the end of udta")
            << (mp4Box("FIRM", "HD4.02.05.00.00") + mp4Box("HMMT", hmmtPayload({1000}), 400))
            << QList<qint64>{} << QStringLiteral("HERO4 Black") << QStringLiteral("HD4.02.05.00.00")
            << QString() << true;
        // The box states its own size correctly and only the count inside is wrong, so the walk
        // can step over it and still find FIRM.
        QTest::newRow("HMMT counting more than it holds, firmware still read")
            << (mp4Box("HMMT", hmmtPayload({1000}, 50)) + mp4Box("FIRM", "HD6.01.02.01.00"))
            << QList<qint64>{} << QStringLiteral("HERO6 Black") << QStringLiteral("HD6.01.02.01.00")
            << QString() << true;
        QTest::newRow("a box header cut short at the end")
            << (mp4Box("FIRM", "HD7.01.01.90.00") + QByteArray("\0\0\0", 3)) << QList<qint64>{}
            << QStringLiteral("HERO7 Black") << QStringLiteral("HD7.01.01.90.00") << QString()
            << true;
        // A size of 4 cannot even cover the eight-byte header, so there is no sound place to go on
        // from and the walk has to stop.
        QTest::newRow("a box smaller than its own header")
            << mp4Box("HMMT", hmmtPayload({1}), 4) << QList<qint64>{} << QString() << QString()
            << QString() << true;
    }
    void readsUdta()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<qint64>, hiLights);
        QFETCH(QString, model);
        QFETCH(QString, firmware);
        QFETCH(QString, serial);
        QFETCH(bool, problem);
        const CameraBoxes boxes = parseUdta(payload);
        QCOMPARE(boxes.hiLightMilliseconds, hiLights);
        QCOMPARE(boxes.camera.model, model);
        QCOMPARE(boxes.camera.firmware, firmware);
        QCOMPARE(boxes.camera.serial, serial);
        QCOMPARE(!boxes.problems.isEmpty(), problem);
    }

    void namesModelsByFirmware_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("model");
        // QTest turns a plain literal into a QString for the row, so these values need no wrapper.
        QTest::newRow("HERO5 Black") << "HD5.02.02.60.00"
                                     << "HERO5 Black";
        // Shares the HD5 prefix with the row above. Only the second part, 03 instead of 02, tells
        // the two models apart, so matching on the prefix alone is not enough.
        QTest::newRow("HERO5 Session") << "HD5.03.02.51.00"
                                       << "HERO5 Session";
        QTest::newRow("HERO11 Black") << "H22.01.01.10.00"
                                      << "HERO11 Black";
        QTest::newRow("HERO12 Black") << "H23.01.01.99.00"
                                      << "HERO12 Black";
        QTest::newRow("lower case") << "hd8.01.02.50.00"
                                    << "HERO8 Black";
        QTest::newRow("unknown") << "H99.01.00"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void namesModelsByFirmware()
    {
        QFETCH(QString, firmware);
        QFETCH(QString, model);
        QCOMPARE(cameraModelForFirmware(firmware), model);
        // Ties the two lookups together: a model that the firmware names here must also have a
        // release date, and an empty model must give an invalid one.
        QCOMPARE(cameraModelReleaseDate(model).isValid(), !model.isEmpty());
    }

    // The header read finds the camera's udta in a real file, leaving the rest as it was.
    // FFmpeg itself refuses a file whose HMMT count is far beyond its box; the camera box
    // read still says why.
    void readsTheBoxesOfGeneratedFootage_data()
    {
        QTest::addColumn<QByteArray>("udta");
        QTest::addColumn<QList<qint64>>("hiLights");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("problem");
        QTest::addColumn<bool>("demuxerReads");

        QTest::newRow("HERO5 with HMMT")
            << cameraUdta("HD5.02.02.60.00", "", "", {250, 750}, true) << QList<qint64>{250, 750}
            << QStringLiteral("HERO5 Black") << false << true;
        QTest::newRow("HERO11 with GPMF")
            << cameraUdta("H22.01.01.10.00", "HERO11 Black", "C1", {500}, false)
            << QList<qint64>{500} << QStringLiteral("HERO11 Black") << false << true;
        // Three announced and two stored: the camera box read gives a problem and still names the
        // model, while the full header read fails.
        QTest::newRow("HMMT count one beyond its box")
            << (mp4Box("FIRM", "HD5.02.02.60.00") + mp4Box("HMMT", hmmtPayload({1, 2}, 3)))
            << QList<qint64>{} << QStringLiteral("HERO5 Black") << true << false;
        QTest::newRow("HMMT count far beyond its box")
            << (mp4Box("FIRM", "HD5.02.02.60.00") + mp4Box("HMMT", be32(1000000)))
            << QList<qint64>{} << QStringLiteral("HERO5 Black") << true << false;
        // Here the count is right and only the box size is wrong. The header read accepts that,
        // but the presses are dropped all the same.
        QTest::newRow("HMMT last, running past the end of udta")
            << (mp4Box("FIRM", "HD5.02.02.60.00") + mp4Box("HMMT", hmmtPayload({1}), 64))
            << QList<qint64>{} << QStringLiteral("HERO5 Black") << true << true;
        QTest::newRow("no camera boxes")
            << QByteArray() << QList<qint64>{} << QString() << false << true;
    }
    void readsTheBoxesOfGeneratedFootage()
    {
        QFETCH(QByteArray, udta);
        QFETCH(QList<qint64>, hiLights);
        QFETCH(QString, model);
        QFETCH(bool, problem);
        QFETCH(bool, demuxerReads);

        // One file for each row, named after it, so no row gets a udta box appended to a file that
        // already has one.
        const QString path =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".mp4"));
        VideoFixture fixture;
        fixture.audio = false;
        fixture.width = 64;
        fixture.height = 36;
        QVERIFY_OK(makeVideo(path, fixture));
        // Empty bytes mean that the file stays as generated, which is the case without camera
        // boxes.
        if (!udta.isEmpty())
            QVERIFY_OK(appendUdta(path, udta));

        // Reads the boxes directly from the file, so it has to give its answer even in the rows
        // where the header read below fails.
        const CameraBoxes boxes = readCameraBoxes(path);
        QCOMPARE(boxes.hiLightMilliseconds, hiLights);
        QCOMPARE(boxes.camera.model, model);
        QCOMPARE(!boxes.problems.isEmpty(), problem);

        const Result<AssetHeader> header = Asset::readHeader(path);
        QCOMPARE(header.ok(), demuxerReads);
        // A failed Result holds no header to look into, so the remaining checks apply only to
        // files the demuxer accepts.
        if (!demuxerReads)
            return;
        // The added box must leave the movie itself readable with its one second length.
        QCOMPARE(header->duration, MediaTime::make(1, 1));
        QCOMPARE(header->cameraBoxes.hiLightMilliseconds, hiLights);
        // Both ways of reading must agree on the camera, not only on the model checked above.
        QCOMPARE(header->cameraBoxes.camera, boxes.camera);
    }

    // Files whose top-level boxes lie about their sizes end the walk, never a read past them.
    void survivesHostileTopLevelBoxes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        // 24 bytes exist, 8 of header and 16 of zeros, while the header claims 4096.
        QTest::newRow("moov larger than the file") << mp4Box("moov", QByteArray(16, '\0'), 4096);
        // The outer moov is honest, so the reader does enter it and then meets a udta claiming 1
        // GiB.
        QTest::newRow("udta larger than moov")
            << mp4Box("moov", mp4Box("udta", mp4Box("HMMT", be32(1)), 1 << 30));
        // A 32-bit size of 1 means that a 64-bit size follows the type. This one is 2^63 - 1, so
        // adding even one byte of offset would overflow a signed 64-bit position.
        QTest::newRow("64-bit size past the end")
            << (QByteArray("\0\0\0\1moov", 8) + QByteArray("\x7f\xff\xff\xff\xff\xff\xff\xff", 8));
        // Stepping on by 4 would land inside the same header. The moov that follows is empty, so
        // nothing may be found whether or not the walk gets there.
        QTest::newRow("a box of size 4 loops nowhere")
            << (mp4Box("free", {}, 4) + mp4Box("moov", {}));
    }
    void survivesHostileTopLevelBoxes()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("hostile.bin"));
        QFile file(path);
        // The rows reuse one file name, so the old content has to go; a longer earlier row would
        // otherwise leave its tail behind.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        // QFile buffers its writes. Without closing first, the reader could see an empty file and
        // every row would pass for the wrong reason.
        file.close();
        const CameraBoxes boxes = readCameraBoxes(path);
        // The test asks only for a normal return without values; whether a problem is reported is
        // not checked here.
        QVERIFY(boxes.hiLightMilliseconds.isEmpty());
        QVERIFY(boxes.camera.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCameraBoxes)
#include "tst_camera_boxes.moc"
