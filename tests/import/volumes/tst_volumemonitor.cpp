/*
 * Checks how VolumeMonitor turns mounts and unmounts into a list of cards and one chosen card,
 * first with scripted events and then with real mounts. The fake source supplies the volumes
 * present at creation and emits later events on demand. The monitor takes ownership of it, so the
 * tests steer it through a raw pointer taken before the move. Events are handled in the event
 * loop, which therefore has to run before their effect is checked. Other tests cover parsing and
 * comparing mount tables, and an eject that fails.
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
using namespace tarnwick::importing;

namespace {

// Volumes and events as the test says, delivered like the system's.
class FakeVolumeSource : public VolumeEventSource {
public:
    // Filled before the source is handed to the monitor. mount() and unmount() only emit and leave
    // this list alone, so a test can also mount a volume twice or unmount one that was never in.
    QList<QUrl> volumes;
    QList<QUrl> mountedVolumes() const override { return volumes; }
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
        // Calling this again for the same name gives the same URL, so it also serves to name a
        // volume in an unmount event. The folder and its DCIM stay on disk then; only the event
        // says that the card has gone.
        const QString root = m_dir.filePath(QStringLiteral("volumes/") + name);
        QDir().mkpath(root);
        // This name also starts with "card", so it has to be tested first; otherwise DCIM would be
        // made as a folder.
        if (name == QLatin1String("cardfile"))
            writeRandomFile(root + QStringLiteral("/DCIM"), 10, 1);
        else if (name.startsWith(QLatin1String("card")))
            QDir().mkpath(root + QStringLiteral("/DCIM"));
        return QUrl::fromLocalFile(root);
    }
    static QString nameOf(const QUrl &root)
    {
        // No card gives an empty name, as the tables expect. QDir would take an empty path for the
        // current folder.
        return root.isEmpty() ? QString() : QDir(root.toLocalFile()).dirName();
    }
    QString heldName(const VolumeMonitor &m) { return nameOf(m.selectedCardURL()); }
    QStringList cardsIn(const VolumeMonitor &m)
    {
        QStringList names;
        for (const QUrl &card : m.cardURLs())
            names.append(nameOf(card));
        return names;
    }

private Q_SLOTS:
    void transitions_data()
    {
        QTest::addColumn<QStringList>("mountedAtStart");
        QTest::addColumn<QString>("heldAtStart");
        // "+name" mounts a volume, "-name" unmounts it; each followed by the card then chosen.
        QTest::addColumn<QStringList>("events");
        // One entry per event, indexed by the event's position; an empty string means that no card
        // is chosen.
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("cardsAtEnd");
        // Notifications after creation: of the list, of the chosen card.
        QTest::addColumn<int>("listNotifications");
        QTest::addColumn<int>("notifications");

        // The disk stands first in the list, yet card1 is chosen because only it has DCIM. Both
        // counts are 0, since the spies are attached after the monitor has been built.
        QTest::newRow("card already inserted")
            << QStringList{QStringLiteral("disk"), QStringLiteral("card1")}
            << QStringLiteral("card1") << QStringList{} << QStringList{}
            << QStringList{QStringLiteral("card1")} << 0 << 0;
        QTest::newRow("two at start: the first one, a third is listed beside it")
            << QStringList{QStringLiteral("card1"), QStringLiteral("card2")}
            << QStringLiteral("card1") << QStringList{QStringLiteral("+card3")}
            << QStringList{QStringLiteral("card1")}
            << QStringList{QStringLiteral("card1"), QStringLiteral("card2"),
                           QStringLiteral("card3")}
            << 1 << 0;
        QTest::newRow("a second card in and out: the first stays chosen")
            << QStringList{QStringLiteral("card1")} << QStringLiteral("card1")
            << QStringList{QStringLiteral("+card2"), QStringLiteral("-card2")}
            << QStringList{QStringLiteral("card1"), QStringLiteral("card1")}
            << QStringList{QStringLiteral("card1")} << 2 << 0;
        // One unmount changes both things: card1 leaves the list and the choice passes to card2,
        // so each signal comes once.
        QTest::newRow("unmount of the chosen card while another is in")
            << QStringList{QStringLiteral("card1"), QStringLiteral("card2")}
            << QStringLiteral("card1") << QStringList{QStringLiteral("-card1")}
            << QStringList{QStringLiteral("card2")} << QStringList{QStringLiteral("card2")} << 1
            << 1;
        // Neither volume is in the list of cards, so removing them must not notify anyone.
        QTest::newRow("unmount of another volume")
            << QStringList{QStringLiteral("card1")} << QStringLiteral("card1")
            << QStringList{QStringLiteral("-disk"), QStringLiteral("-card2")}
            << QStringList{QStringLiteral("card1"), QStringLiteral("card1")}
            << QStringList{QStringLiteral("card1")} << 0 << 0;
        // Of the three events only "+card1" counts. The disk is ignored both before and after it,
        // which leaves one notification of each kind.
        QTest::newRow("volume without DCIM")
            << QStringList{} << QString()
            << QStringList{QStringLiteral("+disk"), QStringLiteral("+card1"),
                           QStringLiteral("+disk")}
            << QStringList{QString(), QStringLiteral("card1"), QStringLiteral("card1")}
            << QStringList{QStringLiteral("card1")} << 1 << 1;
        QTest::newRow("DCIM as a file counts")
            << QStringList{} << QString() << QStringList{QStringLiteral("+cardfile")}
            << QStringList{QStringLiteral("cardfile")} << QStringList{QStringLiteral("cardfile")}
            << 1 << 1;
        // The second "+card1" and the second "-card1" change nothing, so four events give two
        // notifications of each kind: the card came and the card went.
        QTest::newRow("same card mounted twice notifies once")
            << QStringList{} << QString()
            << QStringList{QStringLiteral("+card1"), QStringLiteral("+card1"),
                           QStringLiteral("-card1"), QStringLiteral("-card1")}
            << QStringList{QStringLiteral("card1"), QStringLiteral("card1"), QString(), QString()}
            << QStringList{} << 2 << 2;
    }
    void transitions()
    {
        QFETCH(QStringList, mountedAtStart);
        QFETCH(QString, heldAtStart);
        QFETCH(QStringList, events);
        QFETCH(QStringList, held);
        QFETCH(QStringList, cardsAtEnd);
        QFETCH(int, listNotifications);
        QFETCH(int, notifications);

        auto source = std::make_unique<FakeVolumeSource>();
        for (const QString &name : mountedAtStart)
            source->volumes.append(volume(name));
        // Taken before the move below, which leaves source empty. The pointer is good only as long
        // as the monitor keeps the source.
        FakeVolumeSource *fake = source.get();
        VolumeMonitor m(std::move(source));
        QCOMPARE(heldName(m), heldAtStart);
        // The spies start here, so the cards found at creation are not counted.
        QSignalSpy listChanges(&m, &VolumeMonitor::cardsChanged);
        QSignalSpy changes(&m, &VolumeMonitor::selectedCardChanged);

        for (qsizetype i = 0; i < events.size(); ++i) {
            const QString name = events.at(i).mid(1);
            const bool mounting = events.at(i).startsWith(QLatin1Char('+'));
            if (mounting)
                fake->mount(volume(name));
            else
                fake->unmount(volume(name));
            // Delivered through the event loop, like the system's notifications: a marker
            // event queued behind it says it has been handled.
            bool handled = false;
            QMetaObject::invokeMethod(
                &m, [&] { handled = true; }, Qt::QueuedConnection);
            QTRY_VERIFY(handled);
            QVERIFY2(heldName(m) == held.at(i), qPrintable(events.at(i)));
            QCOMPARE(m.hasCard(), !held.at(i).isEmpty());
            // A negative row stands for no card. The chosen URL, hasCard() and the row must agree
            // after every event, not just at the end.
            QCOMPARE(m.selectedCardIndex() >= 0, !held.at(i).isEmpty());
        }
        // Gives a surplus notification that is still queued the chance to arrive before the counts
        // are read.
        QCoreApplication::processEvents();
        QCOMPARE(cardsIn(m), cardsAtEnd);
        // The display names equal the folder names here because no two volumes in a row of the
        // table share a name.
        QCOMPARE(m.cardNames(), cardsAtEnd);
        QCOMPARE(listChanges.count(), listNotifications);
        QCOMPARE(changes.count(), notifications);
    }

    // The user's choice holds while its card is in, whatever else comes and goes; the
    // chosen card's row follows the list.
    void choosingACard()
    {
        auto source = std::make_unique<FakeVolumeSource>();
        for (const char *name : {"card1", "card2", "card3"})
            source->volumes.append(volume(QString::fromLatin1(name)));
        FakeVolumeSource *fake = source.get();
        VolumeMonitor m(std::move(source));
        QCOMPARE(m.selectedCardIndex(), 0);
        QSignalSpy chosen(&m, &VolumeMonitor::selectedCardChanged);
        // Watched apart from the choice, because the row can change while the chosen card stays
        // the same.
        QSignalSpy rowMoved(&m, &VolumeMonitor::selectedCardIndexChanged);

        // Rows and roots that are no card change nothing.
        m.setSelectedCardIndex(-1);
        // Three cards have rows 0 to 2, so 3 is the first one past the end.
        m.setSelectedCardIndex(3);
        m.setSelectedCardURL(volume(QStringLiteral("disk")));
        // The last part of this URL matches a card that is in, but it is no local file, so it must
        // not select card2.
        m.setSelectedCardURL(QUrl(QStringLiteral("https://example.invalid/card2")));
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(heldName(m), QStringLiteral("card1"));

        m.setSelectedCardIndex(2);
        QCOMPARE(heldName(m), QStringLiteral("card3"));
        QCOMPARE(chosen.count(), 1);
        // By location, a trailing slash naming the same card.
        m.setSelectedCardURL(
            QUrl::fromLocalFile(volume(QStringLiteral("card2")).toLocalFile() + QLatin1Char('/')));
        QCOMPARE(heldName(m), QStringLiteral("card2"));
        QCOMPARE(m.selectedCardIndex(), 1);
        QCOMPARE(chosen.count(), 2);
        // The choices made above may have moved the row already; from here only the effect of the
        // unmount is counted.
        rowMoved.clear();

        // card1 stands before the chosen card2, so its going moves card2 from row 1 to row 0. The
        // row signal comes once, while the count of choices stays at 2.
        fake->unmount(volume(QStringLiteral("card1")));
        QTRY_COMPARE(m.cardURLs().size(), 2);
        QCOMPARE(heldName(m), QStringLiteral("card2"));
        QCOMPARE(m.selectedCardIndex(), 0);
        QCOMPARE(rowMoved.count(), 1);
        QCOMPARE(chosen.count(), 2);

        // A card put back joins at the end, giving card2, card3, card1, and does not take the
        // choice from card2.
        fake->mount(volume(QStringLiteral("card1")));
        QTRY_COMPARE(m.cardURLs().size(), 3);
        QCOMPARE(heldName(m), QStringLiteral("card2"));
        QCOMPARE(cardsIn(m), (QStringList{QStringLiteral("card2"), QStringLiteral("card3"),
                                          QStringLiteral("card1")}));

        // The choice passes to card3 and not to card1: card1 was there from the start, but its
        // return counts as a new arrival, so card3 has now been in longer.
        fake->unmount(volume(QStringLiteral("card2")));
        QTRY_COMPARE(m.cardURLs().size(), 2);
        QCOMPARE(heldName(m), QStringLiteral("card3"));
        QCOMPARE(chosen.count(), 3);
    }

    void eventsWithoutAFileLocationAreIgnored()
    {
        auto source = std::make_unique<FakeVolumeSource>();
        source->volumes.append(volume(QStringLiteral("card1")));
        FakeVolumeSource *fake = source.get();
        VolumeMonitor m(std::move(source));
        // The path ends in card1 but is not a local file. Matching by name alone would drop the
        // card here.
        fake->unmount(QUrl(QStringLiteral("https://example.invalid/card1")));
        fake->unmount(QUrl());
        fake->mount(QUrl());
        // Lets the three events above be handled first; without it the next check would pass even
        // if one of them removed the card.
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
        // Held by a pointer so that the test can destroy the monitor while a delivery is still
        // queued. The source belongs to the monitor, so fake is not used after the reset.
        auto m = std::make_unique<VolumeMonitor>(std::move(source));
        fake->mount(volume(QStringLiteral("card1")));
        m.reset(); // the queued delivery must find nothing
        // There is no result to compare. The test passes when running the queued events does not
        // reach the destroyed monitor.
        QCoreApplication::processEvents();
    }

    void mountTableParsing()
    {
        // Lines in the format of /proc/self/mountinfo: the mount id comes first, the mount point
        // fifth, and the type and source follow the lone dash. One, two or no optional fields
        // stand before that dash, so what follows it cannot be found by a fixed position. "\\040"
        // puts the octal escape \040 into the table, which must be read as a space.
        const QByteArray table = "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                 "61 22 8:17 / /media/diver/GoPro\\040Card rw,relatime shared:40 "
                                 "master:1 - vfat /dev/sdb1 rw,fmask=0022\n"
                                 "garbage line\n"
                                 "62 22 0:50 / /run/x rw - tmpfs tmpfs rw\n";
        const QList<MountEntry> entries = parseMountInfo(table);
        // Four lines give three entries: the garbage line is skipped and the line after it is
        // still read.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1).mountId, 61);
        QCOMPARE(entries.at(1).mountPoint, QStringLiteral("/media/diver/GoPro Card"));
        QCOMPARE(entries.at(1).fileSystemType, QStringLiteral("vfat"));
        QCOMPARE(entries.at(1).source, QStringLiteral("/dev/sdb1"));

        // Mounted again at the same place: the old one went, a new one came.
        QList<MountEntry> after = entries;
        // Drops /run/x, the last entry. The card's entry, at index 1, then gets id 70 in place of
        // 61 and keeps its mount point.
        after.removeAt(2);
        after[1].mountId = 70;
        after.append(
            {71, QStringLiteral("/mnt/usb"), QStringLiteral("ext4"), QStringLiteral("/dev/sdc1")});
        // Comparing mount points alone would miss the card's remount. As its id differs, its path
        // is expected in both lists, while the unchanged /proc is in neither.
        const MountChanges changes = diffMounts(entries, after);
        QCOMPARE(changes.unmounted, (QStringList{QStringLiteral("/media/diver/GoPro Card"),
                                                 QStringLiteral("/run/x")}));
        QCOMPARE(changes.mounted, (QStringList{QStringLiteral("/media/diver/GoPro Card"),
                                               QStringLiteral("/mnt/usb")}));
    }

    // The real source: bind mounts of folders holding DCIM, and a tmpfs without it. A second
    // card in and out again leaves the first one chosen.
    void realMounts()
    {
        // Mounting takes privileges that an ordinary test run lacks, so the test is skipped and
        // does not fail.
        if (!canMount())
            QSKIP("mounting needs root");
        // Both card mounts below bind this one folder, so each of them shows a DCIM without any
        // device being needed.
        const QString cardContent = m_dir.filePath(QStringLiteral("real/content"));
        QVERIFY(QDir().mkpath(cardContent + QStringLiteral("/DCIM/100GOPRO")));
        const QString cardPoint = m_dir.filePath(QStringLiteral("real/card"));
        const QString secondPoint = m_dir.filePath(QStringLiteral("real/second"));
        const QString plainPoint = m_dir.filePath(QStringLiteral("real/plain"));
        QVERIFY(QDir().mkpath(cardPoint));
        QVERIFY(QDir().mkpath(secondPoint));
        const QUrl first = QUrl::fromLocalFile(cardPoint);

        // Built without a source argument, so unlike in the tests above the events come from the
        // system's own mounts.
        VolumeMonitor monitor;
        QSignalSpy changed(&monitor, &VolumeMonitor::selectedCardChanged);
        {
            ScratchMount plain(QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), plainPoint,
                               QStringLiteral("size=1m"));
            // The system can still refuse a mount after the first check has passed; that says
            // nothing about the monitor, so it skips too.
            if (!plain.isMounted())
                QSKIP(qPrintable(QStringLiteral("tmpfs mount refused: ") + plain.error()));
            ScratchMount card(QStringLiteral("none"), cardContent, cardPoint,
                              QStringLiteral("bind"));
            if (!card.isMounted())
                QSKIP(qPrintable(QStringLiteral("bind mount refused: ") + card.error()));
            QTRY_COMPARE(monitor.selectedCardURL(), first);

            // Seen at once by a monitor created while the card is in.
            VolumeMonitor later;
            // Compared without waiting, because a new monitor must know the mounted cards as soon
            // as it is built.
            QCOMPARE(later.selectedCardURL(), first);

            {
                // This mount lasts only for the inner block. The checks after the block rely on
                // its being gone by then, although nothing unmounts it by name.
                ScratchMount second(QStringLiteral("none"), cardContent, secondPoint,
                                    QStringLiteral("bind"));
                QVERIFY2(second.isMounted(), qPrintable(second.error()));
                QTRY_COMPARE(monitor.cardURLs(),
                             (QList<QUrl>{first, QUrl::fromLocalFile(secondPoint)}));
                QCOMPARE(monitor.selectedCardURL(), first);
                // A volume without DCIM goes while two cards are in; neither the list nor the
                // choice may follow it.
                plain.unmount();
            }
            // The second card's going is seen after the tmpfs's.
            QTRY_COMPARE(monitor.cardURLs(), QList<QUrl>{first});
            QTRY_COMPARE(later.cardURLs(), QList<QUrl>{first});
            QCOMPARE(monitor.selectedCardURL(), first);
            QCOMPARE(later.selectedCardURL(), first);
            card.unmount();
            QTRY_COMPARE(monitor.selectedCardURL(), QUrl());
            QTRY_COMPARE(later.selectedCardURL(), QUrl());
            QVERIFY(!monitor.hasCard());
        }
        // The two changes are the first card's coming and its going. The tmpfs and the second card
        // never touched the choice.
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
        ejector.eject(m.selectedCardURL());
        // The signal may already have come during eject(). wait() reacts only to a new one, so
        // calling it then would run into the 30-second limit and fail.
        if (finished.isEmpty())
            QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        // No unmount event came from the source, so the monitor still holds the card after the
        // failed eject.
        QCOMPARE(heldName(m), QStringLiteral("card1"));
        // A URL that is no local file has no mount point to look up, so the answer is false here
        // as well.
        QCOMPARE(QCoro::waitFor(
                     VolumeEjector::unmountAndEject(QUrl(QStringLiteral("https://x.invalid/")))),
                 false);
    }
};

// Supplies an application object with an event loop, which the queued deliveries need, but no
// graphical interface.
QTEST_GUILESS_MAIN(TestVolumeMonitor)
#include "tst_volumemonitor.moc"
