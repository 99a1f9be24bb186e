/*
 * Measures how well the labels of the session rows stand out in the real main window, under the
 * palette the application starts with and under darkScheme(). Each data row fills a fresh store
 * with three sessions, selects one by a click and compares every label with the colour found
 * behind it. The application palette is shared by the whole process, so it is saved once before
 * the tests and put back after each of them.
 */
#include "SchemeColours.h"
#include "WindowFixture.h"
#include "ui/ColourContrast.h"

#include <QGuiApplication>
#include <QPalette>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace tarnwick::appsetup;

namespace {

// Walks the item tree depth first. A hidden item ends the walk for its whole subtree, and empty
// texts are left out, so the count in the test covers only labels that draw something.
QList<QQuickItem *> labelsIn(QQuickItem *item)
{
    QList<QQuickItem *> labels;
    if (!item->isVisible())
        return labels;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
        labels << item;
    for (QQuickItem *child : item->childItems())
        labels << labelsIn(child);
    return labels;
}

} // namespace

// The main screens under a light and a dark desktop scheme: the controls and the screens' own
// colours come from one palette, so every text stands out from what it is drawn on.
class TestColourSchemes : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fixture;
    QPalette m_light;

    WindowFixture &f() { return *m_fixture; }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        WindowFixture::cacheHome();
        prepareApplication(*qGuiApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Read after prepareApplication, so cleanup restores whatever palette that call left in
        // place.
        m_light = QGuiApplication::palette();
    }

    void cleanup()
    {
        // The window goes before the palette changes back, so no live window has to follow the
        // change.
        m_fixture.reset();
        QGuiApplication::setPalette(m_light);
    }

    // Each session row's date and status against its row: at least 4.5:1 where the row is
    // not selected; on the selected row no less than the scheme's own selection gives.
    void sessionRowsAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("switchedWhileShown");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark from the start") << true << false;
        QTest::newRow("dark after the start") << true << true;
    }
    void sessionRowsAreReadable()
    {
        QFETCH(bool, dark);
        QFETCH(bool, switchedWhileShown);
        const QPalette scheme = dark ? darkScheme() : m_light;
        if (!switchedWhileShown)
            QGuiApplication::setPalette(scheme);
        m_fixture = std::make_unique<WindowFixture>();
        QVERIFY(f().openStore());
        Project *selected = f().addSession(QDate(2025, 3, 14));
        f().addClip(selected, "Mask clearing", "Ana", 0);
        f().addSession(QDate(2025, 3, 12));
        f().addSession(QDate(2025, 3, 10));
        QVERIFY(f().show());
        // Here the window is already exposed and active, so its items must follow a palette change
        // instead of being created under it.
        if (switchedWhileShown)
            QGuiApplication::setPalette(scheme);
        clickItem(f().window(), itemWithText(f().scene(), QStringLiteral("14 Mar 2025")));
        QTRY_COMPARE(f().state()->selectedProject(), selected);

        QQuickItem *list = findNamed(f().scene(), QStringLiteral("sessionList"));
        QVERIFY(list);
        // The pane behind the list is in the scheme, not in the style's own light colours.
        const QColor window = scheme.color(QPalette::Active, QPalette::Window);
        QTRY_COMPARE(behind(list).colour, window);
        const double selection =
            ui::contrastRatio(scheme.color(QPalette::Active, QPalette::HighlightedText),
                              scheme.color(QPalette::Active, QPalette::Highlight));
        int rows = 0;
        // The content item of a list can hold more than its rows, so only visible item delegates
        // are counted and measured.
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (!row->isVisible() || !row->inherits("QQuickItemDelegate"))
                continue;
            ++rows;
            const bool highlighted = row->property("highlighted").toBool();
            const QList<QQuickItem *> labels = labelsIn(row);
            QCOMPARE(labels.size(), 2);
            for (QQuickItem *label : labels) {
                const Behind under = behind(label);
                QVERIFY(under.colour.isValid());
                // A label that is not fully opaque is mixed with the colour under it first, as its
                // plain colour would overstate the contrast.
                const QColor seen = ui::blended(colourOf(label), under.opacity, under.colour);
                const double ratio = ui::contrastRatio(seen, under.colour);
                const QString what =
                    QStringLiteral("%1 %2 on %3: %4")
                        .arg(label->property("text").toString(), seen.name(), under.colour.name())
                        .arg(ratio);
                // The selected row's limit never rises above 4.5: a scheme selection of 3.9 gives
                // 3.89, one of 7 gives 4.49.
                QVERIFY2(ratio >= (highlighted ? std::min(4.5, selection) - 0.01 : 4.5),
                         qPrintable(what));
            }
        }
        // Without this count the loop would also pass when it found no rows at all.
        QCOMPARE(rows, 3);
        saveScreenshot(f().window(),
                       QStringLiteral("sessions-%1.png")
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
};

QTEST_MAIN(TestColourSchemes)
#include "tst_colourschemes.moc"
