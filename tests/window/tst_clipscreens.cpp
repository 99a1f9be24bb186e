#include "ResultChecks.h"
#include "window/ClipScreenModel.h"
#include "window/ClipScreenPlan.h"

#include "model/Clip.h"
#include "model/ClipListModel.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/Project.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::window;

namespace {

// The rows as "A*" for the screen in front of clip A, "B" for one made ahead for clip B.
QStringList rowsOf(const ClipScreenModel &model)
{
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i);
        const auto *clip = at.data(ClipScreenModel::ClipRole).value<Clip *>();
        rows << (clip ? clip->title() : QStringLiteral("?")) +
                    (at.data(ClipScreenModel::IsCurrentRole).toBool() ? QStringLiteral("*")
                                                                      : QString());
    }
    rows.sort();
    return rows;
}

} // namespace

class TestClipScreens : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ModelContainer> m_container;
    Project *m_session = nullptr;
    QList<Clip *> m_clips; // A, B, C in this order

private Q_SLOTS:
    void init()
    {
        QVERIFY_TAKE(m_container, ModelContainer::open(m_dir.filePath("metadata.sqlite")));
        m_session = new Project(QDateTime::currentDateTimeUtc(), "2025-03-14");
        m_container->mainContext()->insert(m_session);
        m_clips.clear();
        for (const char *title : {"A", "B", "C"}) {
            auto *clip = new Clip(title, "Ana", m_clips.size());
            clip->setProject(m_session);
            m_container->mainContext()->insert(clip);
            m_clips << clip;
        }
    }
    void cleanup()
    {
        m_container.reset();
        QFile::remove(m_dir.filePath("metadata.sqlite"));
    }

    // The rule alone: which screens are wanted from which.
    void plan_data()
    {
        QTest::addColumn<QString>("now");      // front and ahead, "-" for none
        QTest::addColumn<QString>("selected"); // and its next
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("wanted");
        QTest::newRow("nothing selected") << "AB"
                                          << "--" << true << "--";
        QTest::newRow("first screen, not settled") << "--"
                                                   << "AB" << false << "A-";
        QTest::newRow("settled: the next gets a screen") << "A-"
                                                         << "AB" << true << "AB";
        QTest::newRow("made ahead stays while playing") << "AB"
                                                        << "AB" << false << "AB";
        QTest::newRow("the last clip has no next") << "C-"
                                                   << "C-" << true << "C-";
        QTest::newRow("ahead selected: comes to the front") << "AB"
                                                            << "BC" << false << "B-";
        QTest::newRow("ahead selected and settled") << "AB"
                                                    << "BC" << true << "BC";
        QTest::newRow("back to the previous clip") << "BC"
                                                   << "AB" << false << "A-";
        QTest::newRow("the next changed (reordered)") << "AB"
                                                      << "AC" << false << "A-";
        QTest::newRow("the next changed, settled") << "AB"
                                                   << "AC" << true << "AC";
    }
    void plan()
    {
        QFETCH(QString, now);
        QFETCH(QString, selected);
        QFETCH(bool, settled);
        QFETCH(QString, wanted);
        const auto clip = [this](QChar c) -> Clip * {
            return c == '-' ? nullptr : m_clips.at(c.toLatin1() - 'A');
        };
        const ClipScreens result = planClipScreens({clip(now[0]), clip(now[1])}, clip(selected[0]),
                                                   clip(selected[1]), settled);
        const auto name = [](const Clip *c) { return c ? c->title() : QStringLiteral("-"); };
        QCOMPARE(name(result.current) + name(result.ahead), wanted);
    }

    // The rows a Repeater sees: a screen made ahead keeps its row (and so its delegate) when
    // its clip is selected; a screen that leaves the front is removed, never reused; and the
    // next clip gets its screen only once the front one reports it has settled.
    void rowsFollowTheSelection()
    {
        ClipListModel list(m_container->mainContext(), m_session);
        QCOMPARE(list.rowCount(), 3);
        ClipScreenModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setClips(&list);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        model.setSelectedClip(m_clips[0]);
        QCOMPARE(rowsOf(model), QStringList({"A*"}));
        model.reportSettled(m_clips[1], true); // not the one in front: not heard
        QCOMPARE(rowsOf(model), QStringList({"A*"}));
        model.reportSettled(m_clips[0], true);
        QCOMPARE(rowsOf(model), QStringList({"A*", "B"}));
        QCOMPARE(model.aheadClip(), m_clips[0 + 1]);
        model.reportSettled(m_clips[0], false); // playing: what is made ahead stays
        QCOMPARE(rowsOf(model), QStringList({"A*", "B"}));

        // B comes to the front in the row it was made in; A's row goes.
        const int bRow =
            model.index(0).data(ClipScreenModel::ClipRole).value<Clip *>() == m_clips[1] ? 0 : 1;
        QPersistentModelIndex bIndex(model.index(bRow));
        removed.clear();
        model.setSelectedClip(m_clips[1]);
        QCOMPARE(rowsOf(model), QStringList({"B*"}));
        QVERIFY(bIndex.isValid());
        QCOMPARE(removed.size(), 1);
        // Settled before B came to the front does not count for it.
        QCOMPARE(model.aheadClip(), nullptr);
        model.reportSettled(m_clips[1], true);
        QCOMPARE(rowsOf(model), QStringList({"B*", "C"}));

        // Back to A: both screens go, A gets a new one.
        removed.clear();
        model.setSelectedClip(m_clips[0]);
        QCOMPARE(rowsOf(model), QStringList({"A*"}));
        QCOMPARE(removed.size(), 2);
        model.reportSettled(m_clips[0], true);
        QCOMPARE(rowsOf(model), QStringList({"A*", "B"}));

        // The next clip deleted: its screen goes, the clip after it is next.
        m_container->mainContext()->remove(m_clips[1]);
        QTRY_COMPARE(list.rowCount(), 2);
        QCOMPARE(rowsOf(model), QStringList({"A*", "C"}));

        model.setSelectedClip(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestClipScreens)
#include "tst_clipscreens.moc"
