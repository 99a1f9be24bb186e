/*
 * Runs MountedCards through scripted sequences of cards coming in, going out and being chosen, and
 * checks after each step which root is selected and which changes the call returned. Entry i of
 * the events, of the expected choices and of the expected changes belongs to the same step, while
 * the list of roots is compared once, after the last event. A second table checks
 * cardDisplayNames, which turns a list of roots into a list of labels in the same order. The paths
 * are only strings put together here; the test creates none of them.
 */
#include "import/MountedCards.h"

#include <QTest>

using namespace tarnwick;
using namespace tarnwick::importing;

// Which card footage is taken from as cards come and go, and what the user is shown for each.
class TestMountedCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choiceFollowsEvents_data()
    {
        // "+x" a card in, "-x" a card out, "=x" the user chooses it; each followed by the card
        // chosen then and what changed ("c" the list, "s" the choice).
        QTest::addColumn<QStringList>("events");
        // This list and the next need one entry per event, because the loop indexes them by the
        // event's position. cardsAtEnd has its own length.
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("cardsAtEnd");

        QTest::newRow("the first card is chosen")
            << QStringList{"+a"} << QStringList{"a"} << QStringList{"cs"} << QStringList{"a"};
        QTest::newRow("a second card does not take the first one's place")
            << QStringList{"+a", "+b"} << QStringList{"a", "a"} << QStringList{"cs", "c"}
            << QStringList{"a", "b"};
        QTest::newRow("the other card out: the chosen one stays")
            << QStringList{"+a", "+b", "-b"} << QStringList{"a", "a", "a"}
            << QStringList{"cs", "c", "c"} << QStringList{"a"};
        // With a, b and c in and c chosen, "-c" leaves a and b. The choice falls back to a, which
        // came in before b, so the list and the choice both change.
        QTest::newRow("the chosen card out: the one in longest")
            << QStringList{"+a", "+b", "+c", "=c", "-c"} << QStringList{"a", "a", "a", "c", "a"}
            << QStringList{"cs", "c", "c", "s", "cs"} << QStringList{"a", "b"};
        QTest::newRow("the first card out while chosen: the next")
            << QStringList{"+a", "+b", "+c", "-a"} << QStringList{"a", "a", "a", "b"}
            << QStringList{"cs", "c", "c", "cs"} << QStringList{"b", "c"};
        QTest::newRow("a card chosen, another out: the choice stays")
            << QStringList{"+a", "+b", "=b", "-a"} << QStringList{"a", "a", "b", "b"}
            << QStringList{"cs", "c", "s", "c"} << QStringList{"b"};
        QTest::newRow("the last card out: none chosen")
            << QStringList{"+a", "-a"} << QStringList{"a", ""} << QStringList{"cs", "cs"}
            << QStringList{};
        QTest::newRow("after none, the next card in is chosen")
            << QStringList{"+a", "-a", "+b"} << QStringList{"a", "", "b"}
            << QStringList{"cs", "cs", "cs"} << QStringList{"b"};
        // "-b" moves the choice to a. The later "+b" only appends b to the list ("c"), so the
        // user's earlier choice of b is not remembered.
        QTest::newRow("a chosen card put back does not take over again")
            << QStringList{"+a", "+b", "=b", "-b", "+b"} << QStringList{"a", "a", "b", "a", "a"}
            << QStringList{"cs", "c", "s", "cs", "c"} << QStringList{"a", "b"};
        QTest::newRow("a card listed once")
            << QStringList{"+a", "+b", "+a"} << QStringList{"a", "a", "a"}
            << QStringList{"cs", "c", ""} << QStringList{"a", "b"};
        // The first "-a" empties both the list and the choice. The second finds nothing to remove,
        // so its expected change is the empty string: both flags false.
        QTest::newRow("out, not in: nothing")
            << QStringList{"+a", "-x", "-a", "-a"} << QStringList{"a", "a", "", ""}
            << QStringList{"cs", "", "cs", ""} << QStringList{};
        // The bare "=" passes an empty root, which must leave a chosen and not clear the choice.
        QTest::newRow("choosing a card not in, or the chosen one: nothing")
            << QStringList{"+a", "=x", "=a", "="} << QStringList{"a", "a", "a", "a"}
            << QStringList{"cs", "", "", ""} << QStringList{"a"};
        QTest::newRow("an empty root is no card")
            << QStringList{"+", "-"} << QStringList{"", ""} << QStringList{"", ""} << QStringList{};
    }
    void choiceFollowsEvents()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, cardsAtEnd);

        // An empty name stays an empty root. With the prefix added, "+" would insert the folder
        // "/media/diver/" and the empty-root row would test something else.
        auto root = [](const QString &name) {
            return name.isEmpty() ? QString() : QStringLiteral("/media/diver/") + name;
        };
        MountedCards cards;
        for (qsizetype i = 0; i < events.size(); ++i) {
            const QString target = root(events.at(i).mid(1));
            MountedCards::Change change;
            switch (events.at(i).at(0).toLatin1()) {
            case '+':
                change = cards.insert(target);
                break;
            case '-':
                change = cards.remove(target);
                break;
            default:
                change = cards.choose(target);
            }
            const QString step = QStringLiteral("after ") + events.at(i);
            QVERIFY2(cards.selected() == root(chosen.at(i)), qPrintable(step));
            // Both flags are compared, so a change reported too often fails just like a missing
            // one: "c" expects {true, false} and "" expects {false, false}.
            const MountedCards::Change expected{changes.at(i).contains('c'),
                                                changes.at(i).contains('s')};
            QVERIFY2(change == expected, qPrintable(step));
            // Something is chosen exactly while something is in, and it is one of them.
            QCOMPARE(cards.selected().isEmpty(), cards.roots().isEmpty());
            QVERIFY(cards.selected().isEmpty() || cards.roots().contains(cards.selected()));
        }
        QStringList expectedRoots;
        for (const QString &name : cardsAtEnd)
            expectedRoots.append(root(name));
        // The order counts too: cards stand in order of arrival, and a second "+a" after "+b" does
        // not move a to the end.
        QCOMPARE(cards.roots(), expectedRoots);
    }

    void displayNames_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("distinct names") << QStringList{"/media/diver/GOPRO", "/media/diver/GOPRO1"}
                                        << QStringList{"GOPRO", "GOPRO1"};
        // Neither GOPRO could be told from the other by its folder name, so both show the whole
        // path. HERO occurs once and keeps its short name.
        QTest::newRow("one name twice: both by path, the others by name")
            << QStringList{"/media/a/GOPRO", "/run/media/b/GOPRO", "/mnt/HERO"}
            << QStringList{"/media/a/GOPRO", "/run/media/b/GOPRO", "HERO"};
        QTest::newRow("a name with spaces")
            << QStringList{"/media/diver/Boat Camera"} << QStringList{"Boat Camera"};
        // The last part of "/" is empty, so the label falls back to the path; otherwise the user
        // would see a blank entry.
        QTest::newRow("the root folder has no name") << QStringList{"/"} << QStringList{"/"};
    }
    void displayNames()
    {
        QFETCH(QStringList, roots);
        QFETCH(QStringList, names);
        QCOMPARE(cardDisplayNames(roots), names);
    }
};

QTEST_APPLESS_MAIN(TestMountedCards)
#include "tst_mountedcards.moc"
