#include "WindowFixture.h"

#include "ui/DateFormat.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTest>
#include <sqlite3.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

// The window tells when the library cannot be written, until a save succeeds, and when a
// session cannot be read, until dismissed.
class TestStoreProblems : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fixture;
    WindowFixture &f() { return *m_fixture; }

    QQuickItem *named(const char *name) { return findNamed(f().scene(), QLatin1String(name)); }
    bool showing(const char *name)
    {
        QQuickItem *item = named(name);
        return item && item->isVisible() && effectiveOpacity(item) > 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        WindowFixture::cacheHome();
        prepareApplication(*qGuiApp);
    }
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Another process holds the library's write lock longer than a save waits for it: the
    // edit stays pending, the window says so, and the line goes with the save that follows.
    void saveFailureShowsUntilSaved()
    {
        QVERIFY(f().openStore());
        Project *session = f().addSession(QDate(2025, 3, 14));
        Clip *clip = f().addClip(session, "Ascent", "Ana", 0);
        QVERIFY(f().context()->save().ok());
        QVERIFY(f().show());
        QVERIFY(!showing("saveProblem"));

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(f().storePath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        clip->setTitle("Ascent and descent");
        QTRY_VERIFY_WITH_TIMEOUT(showing("saveProblem"), 60000);
        QVERIFY2(named("saveProblem")->property("text").toString().contains("locked"),
                 qPrintable(named("saveProblem")->property("text").toString()));
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QTRY_VERIFY_WITH_TIMEOUT(!showing("saveProblem"), 60000);
        QVERIFY(!f().context()->hasChanges());

        f().closeAll();
        QVERIFY(f().openStore());
        QCOMPARE(f().context()->projects().first()->clips().first()->title(),
                 QString("Ascent and descent"));
    }

    // A session whose rows cannot be read shows no clips and the reason, until dismissed.
    void unreadableSessionSaysWhy()
    {
        QVERIFY(f().openStore());
        Project *session = f().addSession(QDate(2025, 3, 14));
        f().addClip(session, "Ascent", "Ana", 0);
        QVERIFY(f().context()->save().ok());
        f().closeAll();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(f().storePath().toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(db, "UPDATE Clip SET trimInSeconds = 'soon'", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);

        QVERIFY(f().openStore());
        QVERIFY(f().show());
        f().state()->setSelectedProject(f().context()->projects().first());
        QTRY_VERIFY(showing("loadProblem"));
        const QString text = named("loadProblem")->property("text").toString();
        QVERIFY2(text.contains("trimInSeconds"), qPrintable(text));
        QQuickItem *dismiss = findButton(f().scene(), "Dismiss");
        QVERIFY(dismiss);
        // At the banner's right end once its row is laid out.
        QTRY_VERIFY(dismiss->mapToScene(QPointF(dismiss->width(), 0)).x() >
                    f().window()->width() - 40);
        clickItem(f().window(), dismiss);
        QTRY_VERIFY(!showing("loadProblem"));
    }

    // A session whose own row cannot be read: the window opens the library, lists that
    // session as damaged and names its row in the problem line; the other sessions are
    // listed, open and present as usual, the damaged one neither presents nor archives.
    void damagedSessionRowCostsOnlyThatSession()
    {
        QVERIFY(f().openStore());
        Project *ready = f().addSession(QDate(2025, 3, 14));
        f().addClip(ready, "Ascent", "Ana", 0);
        Project *doomed = f().addSession(QDate(2025, 3, 15));
        f().addClip(doomed, "Descent", "Ben", 0);
        f().addSession(QDate(2025, 3, 16));
        QVERIFY(f().context()->save().ok());
        const qint64 id = doomed->persistentId();
        const qint64 readyId = ready->persistentId();
        f().closeAll();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(f().storePath().toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql =
            "UPDATE Project SET date = 'soon' WHERE id = " + QByteArray::number(id);
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        QVERIFY(f().openStore());
        QVERIFY(f().show());
        QTRY_VERIFY(showing("loadProblem"));
        const QString text = named("loadProblem")->property("text").toString();
        QVERIFY2(text.contains(QStringLiteral("Project with id %1").arg(id)) &&
                     text.contains("“date”"),
                 qPrintable(text));
        const QString first = ui::abbreviatedDate(QDate(2025, 3, 14), QLocale());
        const QString last = ui::abbreviatedDate(QDate(2025, 3, 16), QLocale());
        QQuickItem *list = named("sessionList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QTRY_VERIFY(itemWithText(list, "⚠ Damaged Session"));
        QVERIFY(itemWithText(list, "Cannot be read"));
        QQuickItem *present = findButton(f().scene(), "Present");
        QVERIFY(present);

        QQuickItem *readyRow = itemWithText(list, first);
        QVERIFY2(readyRow, qPrintable(shownTexts(list).join(" | ")));
        QVERIFY(itemWithText(list, last));
        clickItem(f().window(), readyRow);
        QTRY_COMPARE(f().state()->selectedProject()->persistentId(), readyId);
        QTRY_VERIFY(present->isEnabled());
        QTRY_VERIFY(itemWithText(f().scene(), "Ascent"));

        clickItem(f().window(), itemWithText(list, "⚠ Damaged Session"));
        QTRY_COMPARE(f().state()->selectedProject()->persistentId(), id);
        QTRY_VERIFY(!present->isEnabled());
        QVERIFY(!itemWithText(f().scene(), "Descent"));
        saveScreenshot(f().window(), "session-damaged.png");

        clickItem(f().window(), itemWithText(list, "⚠ Damaged Session"), Qt::RightButton);
        QQuickItem *archive = nullptr;
        QTRY_VERIFY((archive = itemWithText(f().scene(), "Archive")));
        QVERIFY(!archive->isEnabled());
        QTest::keyClick(f().window(), Qt::Key_Escape);
        QTRY_VERIFY(!itemWithText(f().scene(), "Archive"));
    }
};

QTEST_MAIN(TestStoreProblems)
#include "tst_storeproblems.moc"
