/*
 * Checks which card VolumeMonitor holds as volumes come and go, how mount table text is parsed and
 * compared, and what a failed eject leaves behind. Scripted tests fill a fake source, move it into
 * the monitor and keep a raw pointer to send events through. Events arrive through the event loop,
 * so the checks retry or process pending events first. Volumes are folders in one temporary
 * directory, where an entry named DCIM makes a card. One test uses real mounts and is skipped
 * where mounting is not possible.
 */
#include "MediaFixtures.h"
#include "ScratchFiles.h"

#include "import/MountInfoVolumeSource.h"
#include "import/MountTable.h"
#include "import/VolumeEjector.h"
#include "import/VolumeMonitor.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Volumes and events as the test says, delivered like the system's.
class FakeVolumeSource : public VolumeEventSource {
public:
    // The starting state, to be filled before the source is moved into a monitor. The order
    // matters: of two cards listed here, the later one is expected to be held.
    QList<QUrl> volumes;
    QList<QUrl> mountedVolumes() const override { return volumes; }
    // The events leave the volumes list as it was, so a monitor that merely listed the volumes
    // again would not see the change.
    void mount(const QUrl &root) { Q_EMIT volumeMounted(root); }
    void unmount(const QUrl &root) { Q_EMIT volumeUnmounted(root); }
};

} // namespace

class TestVolumeMonitor : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Volume names starting with "card" hold DCIM (a folder, or a file for "cardfile").
    QUrl volume(const QString &name)
    {
        // The same name gives the same folder and URL again, so a mount and a later unmount of
        // "card1" mean one volume. The folder stays on disk after an unmount event, so its DCIM
        // says nothing about whether the card is still in.
        const QString root = m_dir.filePath(QStringLiteral("volumes/") + name);
        QDir().mkpath(root);
        // "cardfile" also starts with "card", so it has to be tested first or it would get a
        // folder.
        if (name == QLatin1String("cardfile"))
            writeRandomFile(root + QStringLiteral("/DCIM"), 10, 1);
        else if (name.startsWith(QLatin1String("card")))
            QDir().mkpath(root + QStringLiteral("/DCIM"));
        return QUrl::fromLocalFile(root);
    }
    QString heldName(const VolumeMonitor &m)
    {
        // An empty string stands for no card; otherwise the last path part is enough, so
        // ".../volumes/card1" gives "card1".
        return m.detectedCardURL().isEmpty() ? QString()
                                             : QDir(m.detectedCardURL().toLocalFile()).dirName();
    }

private Q_SLOTS:
    void transitions_data()
    {
        QTest::addColumn<QStringList>("mountedAtStart");
        QTest::addColumn<QString>("heldAtStart");
        // "+name" mounts a volume, "-name" unmounts it; each followed by the card then held.
        QTest::addColumn<QStringList>("events");
        // Needs one entry per event, since the test reads both lists with the same index.
        QTest::addColumn<QStringList>("held");
        // Notifications after creation.
        QTest::addColumn<int>("notifications");

        QTest::newRow("card already inserted")
            << QStringList{QStringLiteral("disk"), QStringLiteral("card1")}
            << QStringLiteral("card1") << QStringList{} << QStringList{} << 0;
        QTest::newRow("two at start: the later one, a third switches")
            << QStringList{QStringLiteral("card1"), QStringLiteral("card2")}
            << QStringLiteral("card2") << QStringList{QStringLiteral("+card3")}
            << QStringList{QStringLiteral("card3")} << 1;
        // card1 is still mounted, but the monitor does not fall back to it: nothing is held until
        // another mount event.
        QTest::newRow("unmount held while another is mounted")
            << QStringList{QStringLiteral("card1"), QStringLiteral("card2")}
            << QStringLiteral("card2") << QStringList{QStringLiteral("-card2")}
            << QStringList{QString()} << 1;
        // Neither volume is the held one, so the card stays and no notification is sent.
        QTest::newRow("unmount of another volume")
            << QStringList{QStringLiteral("card1")} << QStringLiteral("card1")
            << QStringList{QStringLiteral("-disk"), QStringLiteral("-card2")}
            << QStringList{QStringLiteral("card1"), QStringLiteral("card1")} << 0;
        // A volume without DCIM neither becomes the card nor displaces one, so only "+card1"
        // notifies.
        QTest::newRow("volume without DCIM")
            << QStringList{} << QString()
            << QStringList{QStringLiteral("+disk"), QStringLiteral("+card1"),
                           QStringLiteral("+disk")}
            << QStringList{QString(), QStringLiteral("card1"), QStringLiteral("card1")} << 1;
        QTest::newRow("DCIM as a file counts")
            << QStringList{} << QString() << QStringList{QStringLiteral("+cardfile")}
            << QStringList{QStringLiteral("cardfile")} << 1;
        // Four events make two changes, none to card1 and card1 to none. The repeated mount and
        // the repeated unmount are silent.
        QTest::newRow("same card mounted twice notifies once")
            << QStringList{} << QString()
            << QStringList{QStringLiteral("+card1"), QStringLiteral("+card1"),
                           QStringLiteral("-card1"), QStringLiteral("-card1")}
            << QStringList{QStringLiteral("card1"), QStringLiteral("card1"), QString(), QString()}
            << 2;
    }
    void transitions()
    {
        QFETCH(QStringList, mountedAtStart);
        QFETCH(QString, heldAtStart);
        QFETCH(QStringList, events);
        QFETCH(QStringList, held);
        QFETCH(int, notifications);

        auto source = std::make_unique<FakeVolumeSource>();
        for (const QString &name : mountedAtStart)
            source->volumes.append(volume(name));
        // The monitor takes ownership of the source, so this pointer is good only as long as the
        // monitor lives.
        FakeVolumeSource *fake = source.get();
        VolumeMonitor m(std::move(source));
        // Compared without running the event loop, so the constructor itself must find a card that
        // is already mounted.
        QCOMPARE(heldName(m), heldAtStart);
        // Attached after construction, which leaves the card found at the start out of the count.
        QSignalSpy changes(&m, &VolumeMonitor::detectedCardURLChanged);

        for (qsizetype i = 0; i < events.size(); ++i) {
            const QString name = events.at(i).mid(1);
            if (events.at(i).startsWith(QLatin1Char('+')))
                fake->mount(volume(name));
            else
                fake->unmount(volume(name));
            // Delivered through the event loop, like the system's notifications.
            QTRY_COMPARE(heldName(m), held.at(i));
        }
        // Where the held card should not change, QTRY_COMPARE can pass before the event has been
        // delivered. Draining the queue here lets a surplus notification still be counted.
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), notifications);
    }

    void eventsWithoutAFileLocationAreIgnored()
    {
        auto source = std::make_unique<FakeVolumeSource>();
        source->volumes.append(volume(QStringLiteral("card1")));
        FakeVolumeSource *fake = source.get();
        VolumeMonitor m(std::move(source));
        // The last path part is that of the held card, so comparing names alone would wrongly
        // release it.
        fake->unmount(QUrl(QStringLiteral("https://example.invalid/card1")));
        fake->unmount(QUrl());
        fake->mount(QUrl());
        // No change is expected, so there is nothing to wait for; the three events have to be
        // delivered before the card is compared.
        QCoreApplication::processEvents();
        QCOMPARE(heldName(m), QStringLiteral("card1"));
        // A trailing slash names the same volume.
        fake->unmount(
            QUrl::fromLocalFile(volume(QStringLiteral("card1")).toLocalFile() + QLatin1Char('/')));
        QTRY_COMPARE(heldName(m), QString());
    }

    void eventsAfterTheMonitorIsGoneAreDropped()
    {
        auto source = std::make_unique<FakeVolumeSource>();
        FakeVolumeSource *fake = source.get();
        auto m = std::make_unique<VolumeMonitor>(std::move(source));
        // Sent while the monitor is alive but not yet delivered, because the event loop does not
        // run before the reset.
        fake->mount(volume(QStringLiteral("card1")));
        m.reset(); // the queued delivery must find nothing
        // There is no value to compare: the test passes if the delivery does not touch the
        // destroyed monitor. The source went with it, so the raw pointer must not be used here
        // either.
        QCoreApplication::processEvents();
    }

    void mountTableParsing()
    {
        // The optional fields before the lone dash vary in number: one for /proc, two for the
        // card, none for /run/x. The parser has to look for the dash instead of counting columns.
        // "\\040" puts the octal escape for a space into the data, and the garbage line is to be
        // skipped without losing the line after it.
        const QByteArray table = "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                 "61 22 8:17 / /media/diver/GoPro\\040Card rw,relatime shared:40 "
                                 "master:1 - vfat /dev/sdb1 rw,fmask=0022\n"
                                 "garbage line\n"
                                 "62 22 0:50 / /run/x rw - tmpfs tmpfs rw\n";
        const QList<MountEntry> entries = parseMountInfo(table);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1).mountId, 61);
        QCOMPARE(entries.at(1).mountPoint, QStringLiteral("/media/diver/GoPro Card"));
        QCOMPARE(entries.at(1).fileSystemType, QStringLiteral("vfat"));
        QCOMPARE(entries.at(1).source, QStringLiteral("/dev/sdb1"));

        // Mounted again at the same place: the old one went, a new one came.
        QList<MountEntry> after = entries;
        // Index 2 is /run/x. The card keeps its path but changes its mount ID from 61 to 70, and
        // /mnt/usb is new.
        after.removeAt(2);
        after[1].mountId = 70;
        after.append(
            {71, QStringLiteral("/mnt/usb"), QStringLiteral("ext4"), QStringLiteral("/dev/sdc1")});
        const MountChanges changes = diffMounts(entries, after);
        // The card appears in both lists because its ID differs although its path does not. A
        // comparison by path alone would miss the remount. The unchanged /proc is in neither list.
        QCOMPARE(changes.unmounted, (QStringList{QStringLiteral("/media/diver/GoPro Card"),
                                                 QStringLiteral("/run/x")}));
        QCOMPARE(changes.mounted, (QStringList{QStringLiteral("/media/diver/GoPro Card"),
                                               QStringLiteral("/mnt/usb")}));
    }

    // The real source: a bind mount of a folder holding DCIM, and a tmpfs without it.
    void realMounts()
    {
        if (!canMount())
            QSKIP("mounting needs root");
        const QString cardContent = m_dir.filePath(QStringLiteral("real/content"));
        // DCIM exists only in the content folder, so the mount point looks like a card only while
        // the bind mount is in place.
        QVERIFY(QDir().mkpath(cardContent + QStringLiteral("/DCIM/100GOPRO")));
        const QString cardPoint = m_dir.filePath(QStringLiteral("real/card"));
        const QString plainPoint = m_dir.filePath(QStringLiteral("real/plain"));
        QVERIFY(QDir().mkpath(cardPoint));

        VolumeMonitor monitor;
        QSignalSpy changed(&monitor, &VolumeMonitor::detectedCardURLChanged);
        {
            ScratchMount plain(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), plainPoint,
                               QStringLiteral("size=1m"));
            if (!plain.isMounted())
                QSKIP(qPrintable(QStringLiteral("tmpfs mount refused: ") + plain.error()));
            ScratchMount card(QStringLiteral("none"), cardContent, cardPoint,
                              QStringLiteral("bind"));
            if (!card.isMounted())
                QSKIP(qPrintable(QStringLiteral("bind mount refused: ") + card.error()));
            QTRY_COMPARE(monitor.detectedCardURL(), QUrl::fromLocalFile(cardPoint));

            // Seen at once by a monitor created while the card is in.
            VolumeMonitor later;
            // Compared without retrying, as the card must come from the listing made during
            // construction.
            QCOMPARE(later.detectedCardURL(), QUrl::fromLocalFile(cardPoint));

            plain.unmount();
            // That nothing happens cannot be waited for, so this gives the tmpfs unmount time to
            // arrive before checking that the card is still held.
            QTest::qWait(200);
            QCOMPARE(monitor.detectedCardURL(), QUrl::fromLocalFile(cardPoint));
            card.unmount();
            QTRY_COMPARE(monitor.detectedCardURL(), QUrl());
            QTRY_COMPARE(later.detectedCardURL(), QUrl());
        }
        // One change when the card appeared and one when it went; the tmpfs adds none.
        QCOMPARE(changed.count(), 2);
    }

    // Without UDisks2 (or for a volume it does not manage) the eject answers false, does not
    // block, and the card stays held.
    void ejectFailureIsHarmless()
    {
        auto source = std::make_unique<FakeVolumeSource>();
        source->volumes.append(volume(QStringLiteral("card1")));
        VolumeMonitor m(std::move(source));
        VolumeEjector ejector;
        QSignalSpy finished(&ejector, &VolumeEjector::ejectFinished);
        ejector.eject(m.detectedCardURL());
        // The eject may already have answered inside the call. Waiting then would be for a second
        // signal that does not come, and would time out.
        if (finished.isEmpty())
            QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        // A failed eject does not release the card.
        QCOMPARE(heldName(m), QStringLiteral("card1"));
        QCOMPARE(QCoro::waitFor(
                     VolumeEjector::unmountAndEject(QUrl(QStringLiteral("https://x.invalid/")))),
                 false);
    }
};

QTEST_GUILESS_MAIN(TestVolumeMonitor)
#include "tst_volumemonitor.moc"
