// What the command line says about the cameras behind the footage: their HiLights, their
// names, and days recorded with an unset clock.

#include "CameraBoxWriter.h"
#include "CliRunner.h"
#include "FootageTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QDateTime kDive(QDate(2024, 6, 2), QTime(9, 0, 0), Qt::UTC);

QList<double> doubles(const QJsonValue &value)
{
    QList<double> list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toDouble());
    return list;
}

} // namespace

class TestCliCamera : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString card(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        // One HERO11 clip of two chapters, one HERO5 clip whose HMMT box lies.
        QVERIFY2(makeFootageTree(card("hilights"),
                                 {{"DCIM/100GOPRO/GX010007.MP4", kDive, 2.0},
                                  {"DCIM/100GOPRO/GX020007.MP4", kDive.addSecs(2), 1.0},
                                  {"DCIM/100GOPRO/GOPR0008.MP4", kDive.addSecs(60), 1.0}},
                                 &error),
                 qPrintable(error));
        const QString folder = card("hilights/DCIM/100GOPRO/");
        QVERIFY2(
            appendUdta(folder + "GX010007.MP4",
                       cameraUdta("H22.01.01.10.00", "HERO11 Black", "C3441", {1800, 500}, false),
                       &error),
            qPrintable(error));
        QVERIFY2(appendUdta(folder + "GX020007.MP4",
                            cameraUdta("H22.01.01.10.00", "HERO11 Black", "C3441", {300}, false),
                            &error),
                 qPrintable(error));
        QVERIFY2(
            appendUdta(folder + "GOPR0008.MP4",
                       mp4Box("FIRM", "HD5.02.02.60.00") + mp4Box("HMMT", hmmtPayload({100}), 400),
                       &error),
            qPrintable(error));
    }

    void groupShowsHiLightsAndCameras()
    {
        const CliRun r = runCli({QStringLiteral("group"), card("hilights")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray clips = r.json().array();
        QCOMPARE(clips.size(), 2);

        const QJsonObject hero11 = clips.at(0).toObject();
        QCOMPARE(doubles(hero11.value("hiLights")), (QList<double>{0.5, 1.8, 2.3}));
        const QJsonArray chapters = hero11.value("chapters").toArray();
        QCOMPARE(chapters.size(), 2);
        QCOMPARE(doubles(chapters.at(0)["hiLights"]), (QList<double>{0.5, 1.8}));
        QCOMPARE(doubles(chapters.at(1)["hiLights"]), (QList<double>{0.3}));
        const QJsonObject camera = chapters.at(0)["camera"].toObject();
        QCOMPARE(camera.value("model").toString(), QStringLiteral("HERO11 Black"));
        QCOMPARE(camera.value("firmware").toString(), QStringLiteral("H22.01.01.10.00"));
        QCOMPARE(camera.value("serial").toString(), QStringLiteral("C3441"));
        QVERIFY(!chapters.at(0).toObject().contains("cameraBoxProblems"));

        const QJsonObject hero5 =
            clips.at(1).toObject().value("chapters").toArray().at(0).toObject();
        QCOMPARE(hero5.value("camera")["model"].toString(), QStringLiteral("HERO5 Black"));
        QVERIFY(hero5.value("hiLights").toArray().isEmpty());
        QCOMPARE(hero5.value("cameraBoxProblems").toArray().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliCamera)
#include "tst_cli_camera.moc"
