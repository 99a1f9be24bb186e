#include "GreyFrames.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"
#include "WindowFixture.h"
#include "media/view/PosterCache.h"
#include "media/view/PosterLoader.h"
#include "media/view/PosterView.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QtQuickTest/quicktest.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

namespace {

// Takes the file addresses the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Called by its name through QDesktopServices, so it has to stay a slot that takes one QUrl.
    void open(const QUrl &url) { urls << url; }
};

// The symbol a row's eye button shows.
QString eyeSymbol(QQuickItem *row)
{
    // QQmlProperty resolves the dotted name into the button's icon group, which QObject::property
    // would not. Without the provider prefix, what remains is a name such as "eye.slash".
    const QUrl source = QQmlProperty::read(findNamed(row, "eyeButton"), "icon.source").toUrl();
    return source.toString().remove("image://symbol/");
}

// What the popups over the scene say (a tooltip's text, not the button's own).
QStringList popupTexts(QQuickItem *scene)
{
    QStringList texts;
    for (QQuickItem *child : scene->childItems())
        if (child->inherits("QQuickOverlay"))
            texts << shownTexts(child);
    return texts;
}

} // namespace

// The middle column in the main window: rows, eye, dot, drag to reorder, the folder button
// and poster frames, with real clicks and drags.
class TestClipList : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_grey; // 2 s at 30 fps, frame n grey 4n
    // Lives from init to cleanup; f() and the row helpers may be used only in between.
    std::unique_ptr<WindowFixture> m_fixture;
    Project *m_session = nullptr;

    WindowFixture &f() { return *m_fixture; }

    // The rows on show, top to bottom.
    QList<QQuickItem *> rows() const
    {
        QList<QQuickItem *> found = findAllNamed(m_fixture->scene(), QStringLiteral("clipRow"));
        // Rows that are in the scene but fully transparent do not count as shown.
        found.removeIf([](QQuickItem *row) { return effectiveOpacity(row) == 0; });
        // Sorted by position in the scene, because the order of the items found need not be the
        // order on screen.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return found;
    }

    // The topmost row that draws this text, or null when there is none.
    QQuickItem *rowOf(const QString &text) const
    {
        for (QQuickItem *row : rows())
            if (itemWithText(row, text))
                return row;
        return nullptr;
    }

    // A copy of the grey footage in the session's folder, as an import leaves it.
    QString copyIntoLibrary(const QString &name)
    {
        const QString relative = "2025-03-14/" + name;
        QDir().mkpath(f().root() + "/2025-03-14");
        // QFile::copy does not overwrite, so clips within one test need different file names. The
        // path returned is relative to the library folder.
        if (!QFile::copy(m_grey, f().root() + '/' + relative))
            return {};
        return relative;
    }

    void showSession()
    {
        // The window comes first, because the view state is known only after show. The wait for
        // the date makes sure the selection has reached the screen.
        QVERIFY(f().show());
        f().state()->setSelectedProject(m_session);
        QTRY_VERIFY(itemWithText(f().scene(), "14 Mar 2025"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        WindowFixture::cacheHome();
        prepareApplication(*qGuiApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_grey = m_media.filePath("grey.mp4");
        QVERIFY_OK(makeGreyVideo(m_grey, 2.0, 30, false, "libx264", QSize(160, 90)));
    }

    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        QVERIFY(f().openStore());
        m_session = f().addSession(QDate(2025, 3, 14));
    }

    // The fixture's members go in reverse order: engine, services, store, and last the temporary
    // folder they all worked in.
    void cleanup() { m_fixture.reset(); }

    void rowsShowTheirClips()
    {
        Clip *blank = f().addClip(m_session, "", "", 0, {copyIntoLibrary("GX010042.MP4")});
        // In at 15/30 = 0.5 s, out at 1100/600 = 1.83 s: 1.33 s remain, shown as 0:01. The two
        // times use different scales on purpose of the check below.
        blank->setTrimIn(MediaTime::make(15, 30));
        blank->setTrimOut(MediaTime::make(1100, 600));
        Clip *ready =
            f().addClip(m_session, "Descent", "Ana", 1, {f().root() + "/gone.MP4"}, false);
        // With no in point, an out point of 65 s gives 1:05, although the footage itself is
        // missing.
        ready->setTrimOut(MediaTime::make(65, 1));
        Clip *spaces = f().addClip(m_session, "   ", "Ben", 2, {copyIntoLibrary("GX010043.MP4")});
        spaces->setWatchState(false);
        // A file that is there but holds no video.
        QVERIFY(writeRandomFile(f().root() + "/2025-03-14/GX010044.MP4", 4096, 7));
        f().addClip(m_session, "Ascent", "Ben", 3, {"2025-03-14/GX010044.MP4"});
        showSession();

        QTRY_COMPARE(rows().size(), 4);
        const QList<QQuickItem *> r = rows();
        QVERIFY(itemWithText(r[0], "Untitled"));
        QVERIFY(itemWithText(r[0], "No student"));
        QCOMPARE(findNamed(r[0], "clipLength")->property("text").toString(), "0:01");
        QVERIFY(itemWithText(r[1], "Descent") && itemWithText(r[1], "Ana"));
        QCOMPARE(findNamed(r[1], "clipLength")->property("text").toString(), "1:05");
        // Spaces are shown as they are stored; the clip is not ready.
        QVERIFY(itemWithText(r[2], "   ") && itemWithText(r[2], "Ben"));
        QCOMPARE(findNamed(r[2], "clipLength")->property("text").toString(), "0:02");

        // The dot is green only when ready, whatever the eye says.
        const QColor green = findNamed(r[1], "statusDot")->property("color").value<QColor>();
        QCOMPARE(findNamed(r[1], "statusDot")->opacity(), 1.0);
        QCOMPARE(findNamed(r[0], "statusDot")->opacity(), 0.4);
        QCOMPARE(findNamed(r[2], "statusDot")->opacity(), 0.4);
        QVERIFY(findNamed(r[0], "statusDot")->property("color").value<QColor>() != green);
        // A ready clip that is excluded: green dot, crossed-out eye.
        QCOMPARE(eyeSymbol(r[1]), "eye.fill");
        QCOMPARE(eyeSymbol(r[2]), "eye.slash");
        // A title with visible text makes the clip ready. The row found earlier must follow the
        // change, while its eye stays crossed out.
        spaces->setTitle("Safety stop");
        QTRY_COMPARE(findNamed(r[2], "statusDot")->opacity(), 1.0);
        QCOMPARE(findNamed(r[2], "statusDot")->property("color").value<QColor>(), green);
        QCOMPARE(eyeSymbol(r[2]), "eye.slash");

        // Missing footage is marked; the others get their frame at the in point.
        QTRY_VERIFY(itemWithText(r[1], "Footage missing"));
        QVERIFY(!itemWithText(r[0], "Footage missing"));
        QVERIFY(!itemWithText(r[2], "Footage missing"));
        // A file that exists but cannot be decoded gets its own text, distinct from missing
        // footage.
        QTRY_VERIFY(itemWithText(r[3], "No preview"));
        QVERIFY(!itemWithText(r[3], "Footage missing"));
        QVERIFY(!itemWithText(r[0], "No preview"));
        auto *poster = qobject_cast<media::PosterView *>(findNamed(r[0], "poster"));
        QVERIFY(poster);
        // Both posters must be ready before the window is grabbed, or the pixel below could come
        // from an empty one.
        QTRY_COMPARE(poster->status(), media::PosterView::Status::Ready);
        QTRY_COMPARE(qobject_cast<media::PosterView *>(findNamed(r[2], "poster"))->status(),
                     media::PosterView::Status::Ready);
        const QImage shot = f().window()->grabWindow();
        // The grabbed image is in device pixels, the item's centre in logical ones, hence the
        // scaling.
        const QPoint centre = centreInWindow(poster) * f().window()->devicePixelRatio();
        // The in point of 0.5 s at 30 fps is frame 15. With grey 4n that is 60, and a tolerance of
        // 3 accepts 57 to 63, which still excludes frame 14 at 56 and frame 16 at 64.
        QVERIFY2(std::abs(qGray(shot.pixel(centre)) - 15 * kGreyStep) <= 3,
                 qPrintable(QString::number(qGray(shot.pixel(centre)))));
        saveScreenshot(f().window(), "clip-list.png");
    }

    // Untitled clips read when their first chapter began, in local time, so that they can be
    // told apart; a titled clip, or one without a known start, shows no time.
    void untitledClipsShowWhenRecorded()
    {
        const QDate day(2025, 3, 14);
        Clip *morning = f().addClip(m_session, "", "", 0, {"a/GX010001.MP4"});
        // Chapter 1 is listed last: the time is the first chapter's, not the first segment's.
        Clip *later = f().addClip(m_session, "", "Ana", 1);
        for (const auto &[index, start] : {std::pair{2, QTime(10, 53)}, {1, QTime(10, 42)}}) {
            auto *s = new Segment(QString("a/GX0%10002.MP4").arg(index), QDateTime(day, start),
                                  QDateTime(day, start.addSecs(2)), index, "avc1", 48000, 2);
            s->setClip(later);
            f().context()->insert(s);
        }
        QCOMPARE(later->segments().first()->chapterIndex(), 2);
        // 23:30 UTC is half past midnight in Berlin.
        Clip *utc = f().addClip(m_session, "", "", 2, {"a/GX010003.MP4"});
        utc->segments().first()->setRecordingStart(QDateTime(day, QTime(23, 30), Qt::UTC));
        Clip *titled = f().addClip(m_session, "Descent", "Ben", 3, {"a/GX010004.MP4"});
        Clip *noStart = f().addClip(m_session, "", "", 4, {"a/GX010005.MP4"});
        noStart->segments().first()->setRecordingStart(QDateTime());
        Clip *noFootage = f().addClip(m_session, "", "", 5);
        showSession();
        QTRY_COMPARE(rows().size(), 6);

        struct Case {
            Clip *clip;
            QString time;
        };
        const QList<Case> cases{{morning, "09:00"}, {later, "10:42"}, {utc, "00:30"},
                                {titled, ""},       {noStart, ""},    {noFootage, ""}};
        const QList<QQuickItem *> r = rows();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QQuickItem *time = findNamed(r[i], "recordingTime");
            QVERIFY(time);
            const bool shown = effectiveOpacity(time) > 0;
            QCOMPARE(shown ? time->property("text").toString() : QString(), cases[i].time);
            QVERIFY(itemWithText(r[i], cases[i].clip->title().isEmpty() ? QStringLiteral("Untitled")
                                                                        : cases[i].clip->title()));
        }
        // A title given later hides the time.
        morning->setTitle("Mask clearing");
        QTRY_COMPARE(effectiveOpacity(findNamed(r[0], "recordingTime")), 0.0);
        saveScreenshot(f().window(), "clip-list-untitled.png");
    }

    // The session from init has no clips, so the placeholder must appear in place of rows.
    void emptySession()
    {
        showSession();
        QTRY_VERIFY(itemWithText(f().scene(), "No Clips"));
        QVERIFY(itemWithText(f().scene(), "This project has no clips yet."));
        saveScreenshot(f().window(), "clip-list-empty.png");
    }

    // The eye flips inclusion, which the Present button follows; the dot does not.
    void eyeFlipsInclusion()
    {
        Clip *clip = f().addClip(m_session, "Descent", "Ana", 0);
        showSession();
        QQuickItem *present = findButton(f().scene(), "Present");
        QTRY_VERIFY(present->isEnabled());
        QQuickItem *eye = nullptr;
        // The assignment inside the check is repeated on each try, so the pointer is set as soon
        // as the button exists.
        QTRY_VERIFY((eye = findNamed(f().scene(), "eyeButton")));

        struct Step {
            bool included;
            const char *symbol;
        };
        // The clip starts out included: the first click excludes it, the second brings it back.
        for (const Step step : {Step{false, "eye.slash"}, Step{true, "eye.fill"}}) {
            clickItem(f().window(), eye);
            QTRY_COMPARE(clip->watchState(), step.included);
            QTRY_COMPARE(present->isEnabled(), step.included);
            QCOMPARE(eyeSymbol(findNamed(f().scene(), "clipRow")), step.symbol);
            QCOMPARE(findNamed(f().scene(), "statusDot")->opacity(), 1.0);
        }
        // The test never saves; the window has to do so itself after a click.
        QTRY_VERIFY(!f().context()->hasChanges());
    }

    // The eye's tooltip says what the next click does, and follows each click under the
    // pointer: shown already, or still waiting to show when the click comes.
    void eyeTooltipFollowsTheClick()
    {
        Clip *clip = f().addClip(m_session, "Descent", "Ana", 0);
        showSession();
        QQuickItem *eye = nullptr;
        QTRY_VERIFY((eye = findNamed(f().scene(), "eyeButton")));
        QQuickTest::qWaitForPolish(f().window());

        struct Step {
            bool waitForTheTip; // rest on the eye until its tooltip shows before clicking
            bool included;
            const char *shown;
            const char *gone;
        };
        const QList<Step> steps{
            {false, false, "Include in presentation", "Exclude from presentation"},
            {true, true, "Exclude from presentation", "Include in presentation"},
            {true, false, "Include in presentation", "Exclude from presentation"},
            {false, true, "Exclude from presentation", "Include in presentation"},
        };
        for (const Step &step : steps) {
            // Off the eye and back on, so that its tooltip waits to show again.
            QTest::mouseMove(f().window(), QPoint(1, f().window()->height() - 1));
            QTRY_VERIFY(!eye->property("hovered").toBool());
            QTRY_VERIFY(popupTexts(f().scene()).isEmpty());
            QTest::mouseMove(f().window(), centreInWindow(eye));
            QTRY_VERIFY(eye->property("hovered").toBool());
            if (step.waitForTheTip)
                QTRY_VERIFY(popupTexts(f().scene()).contains(step.gone));
            clickItem(f().window(), eye);
            QTRY_COMPARE(clip->watchState(), step.included);
            QTRY_VERIFY2(popupTexts(f().scene()).contains(step.shown),
                         qPrintable(popupTexts(f().scene()).join(" | ")));
            QVERIFY(!popupTexts(f().scene()).contains(step.gone));
        }
        saveScreenshot(f().window(), "clip-list-eye-tooltip.png");
    }

    // Dragging the last of clips ordered 3, 7, 9 to the top with the mouse numbers them
    // 0, 1, 2 in the new order, and the store keeps it.
    void dragToReorder()
    {
        Clip *a = f().addClip(m_session, "A", "Ana", 3);
        Clip *b = f().addClip(m_session, "B", "Ben", 7);
        Clip *c = f().addClip(m_session, "C", "Cai", 9);
        showSession();
        QTRY_COMPARE(rows().size(), 3);

        QQuickItem *last = rowOf("C");
        QQuickItem *first = rowOf("A");
        const QPoint from = centreInWindow(last);
        // The drop point is a quarter of the way down the first row, above its middle, so the clip
        // lands before A and not after it.
        const QPoint to = first->mapToScene({first->width() / 2, first->height() / 4}).toPoint();
        QTest::mousePress(f().window(), Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 10;
        // Moves in small steps, as a hand would, so the list sees a drag under way; the tenth step
        // ends exactly on the target.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(f().window(), from + (to - from) * i / steps);
        saveScreenshot(f().window(), "clip-list-dragging.png");
        QTest::mouseRelease(f().window(), Qt::LeftButton, Qt::NoModifier, to);

        QTRY_COMPARE(c->order(), 0);
        QCOMPARE(a->order(), 1);
        QCOMPARE(b->order(), 2);
        QTRY_VERIFY(itemWithText(rows().value(0), "C"));
        QVERIFY(itemWithText(rows().value(1), "A"));
        QVERIFY(itemWithText(rows().value(2), "B"));
        // A drag is no click: nothing got selected.
        QCOMPARE(f().state()->selectedClip(), nullptr);

        // Waits until the new order is saved, since the store is closed next and changes still
        // pending would be lost.
        QTRY_VERIFY(!f().context()->hasChanges());
        f().closeAll();
        QVERIFY(f().openStore());
        QMap<QString, qint64> stored;
        // Closing the store ended the use of a, b and c, so the reopened clips are matched by
        // title. The cast is sound because only objects of the clip kind are asked for.
        for (Entity *e : f().context()->objects(Entity::Kind::Clip))
            stored.insert(static_cast<Clip *>(e)->title(), static_cast<Clip *>(e)->order());
        QCOMPARE(stored, (QMap<QString, qint64>{{"C", 0}, {"A", 1}, {"B", 2}}));
    }

    void clicksAndKeysSelect()
    {
        Clip *a = f().addClip(m_session, "A", "Ana", 0);
        Clip *b = f().addClip(m_session, "B", "Ben", 1);
        showSession();
        QTRY_COMPARE(rows().size(), 2);
        clickItem(f().window(), rowOf("A"));
        QTRY_COMPARE(f().state()->selectedClip(), a);
        // The keys step from the clip selected by the click: Down goes from A to B, Up back to A.
        QTest::keyClick(f().window(), Qt::Key_Down);
        QTRY_COMPARE(f().state()->selectedClip(), b);
        QTest::keyClick(f().window(), Qt::Key_Up);
        QTRY_COMPARE(f().state()->selectedClip(), a);
    }

    // The folder button opens the session folder; one that is not there opens nothing.
    void opensTheSessionFolder()
    {
        OpenedUrls opened;
        // The handler is a local object, so it is unregistered at the end of the test, before it
        // goes out of scope.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        showSession();
        QQuickItem *button = findButton(f().scene(), "Open in File Manager");
        QVERIFY(button);
        clickItem(f().window(), button);
        // Nothing is expected to happen, so there is nothing to wait for; pending events are run
        // once so that a wrong request would show up.
        QCoreApplication::processEvents();
        QCOMPARE(opened.urls, QList<QUrl>()); // no folder yet: an import by reference

        QDir().mkpath(f().root() + "/2025-03-14");
        clickItem(f().window(), button);
        QTRY_COMPARE(opened.urls.size(), 1);
        // Canonical paths make the comparison independent of symbolic links in the temporary
        // folder's path.
        QCOMPARE(QFileInfo(opened.urls.first().toLocalFile()).canonicalFilePath(),
                 QFileInfo(f().root() + "/2025-03-14").canonicalFilePath());
        QDesktopServices::unsetUrlHandler("file");
    }

    // Posters are made once; the next start of the window reads them from the user's cache,
    // and nothing is written into the library.
    void postersSurviveARestart()
    {
        for (int i = 0; i < 3; ++i) {
            Clip *clip =
                f().addClip(m_session, QString("Clip %1").arg(i), "Ana", i,
                            {copyIntoLibrary(QString("GX01%1.MP4").arg(i, 4, 10, QChar('0')))});
            clip->setTrimIn(MediaTime::make(10 * i, 30));
        }
        QVERIFY(f().context()->save().ok());
        const QStringList library = filesBelow(f().root());
        const media::PosterStatistics before = media::posterStatistics();
        const qsizetype cachedBefore = filesBelow(media::PosterCache::defaultFolder()).size();
        showSession();
        auto allReady = [this] {
            const auto posters = findAllNamed(f().scene(), "poster");
            return posters.size() == 3 && std::all_of(posters.begin(), posters.end(), [](auto *p) {
                       return qobject_cast<media::PosterView *>(p)->status() ==
                              media::PosterView::Status::Ready;
                   });
        };
        QTRY_VERIFY(allReady());
        QCOMPARE(media::posterStatistics().decoded, before.decoded + 3);
        QCOMPARE(filesBelow(media::PosterCache::defaultFolder()).size(), cachedBefore + 3);

        f().closeWindow();
        showSession();
        QTRY_VERIFY(allReady());
        QCOMPARE(media::posterStatistics().decoded, before.decoded + 3);
        QCOMPARE(media::posterStatistics().fromCache, before.fromCache + 3);
        for (QQuickItem *row : rows()) {
            auto *poster = findNamed(row, "poster");
            const int index = itemWithText(row, "Clip 0")   ? 0
                              : itemWithText(row, "Clip 1") ? 10
                                                            : 20;
            const QImage shot = f().window()->grabWindow();
            const QPoint centre = centreInWindow(poster) * f().window()->devicePixelRatio();
            QVERIFY(std::abs(qGray(shot.pixel(centre)) - index * kGreyStep) <= 3);
        }
        QStringList libraryAfter = filesBelow(f().root());
        libraryAfter.removeIf(
            [](const QString &name) { return name.startsWith("metadata.sqlite"); });
        QStringList libraryBefore = library;
        libraryBefore.removeIf(
            [](const QString &name) { return name.startsWith("metadata.sqlite"); });
        QCOMPARE(libraryAfter, libraryBefore);
    }
};

// Needs a GUI application, as the tests show real windows and initTestCase uses qGuiApp.
QTEST_MAIN(TestClipList)
#include "tst_cliplist.moc"
