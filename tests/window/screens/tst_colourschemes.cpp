#include "WindowFixture.h"
#include "ui/ColourContrast.h"

#include <QGuiApplication>
#include <QPalette>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A dark desktop scheme as a platform theme hands it over, every role set.
QPalette darkScheme()
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &active, const QColor &disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, QColor(0x2a, 0x2e, 0x32), QColor(0x2a, 0x2e, 0x32));
    set(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Base, QColor(0x1b, 0x1e, 0x20), QColor(0x1b, 0x1e, 0x20));
    set(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29), QColor(0x23, 0x26, 0x29));
    set(QPalette::Text, QColor(0xfc, 0xfc, 0xfc), QColor(0x65, 0x66, 0x66));
    set(QPalette::Button, QColor(0x31, 0x36, 0x3b), QColor(0x2f, 0x34, 0x39));
    set(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9), QColor(0x2f, 0x34, 0x39));
    set(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Light, QColor(0x40, 0x46, 0x4c), QColor(0x40, 0x46, 0x4c));
    set(QPalette::Midlight, QColor(0x36, 0x3b, 0x40), QColor(0x36, 0x3b, 0x40));
    set(QPalette::Mid, QColor(0x1d, 0x20, 0x23), QColor(0x1d, 0x20, 0x23));
    set(QPalette::Dark, QColor(0x16, 0x18, 0x1a), QColor(0x16, 0x18, 0x1a));
    set(QPalette::Shadow, QColor(0x0f, 0x10, 0x11), QColor(0x0f, 0x10, 0x11));
    set(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b), QColor(0x31, 0x36, 0x3b));
    set(QPalette::ToolTipText, QColor(0xfc, 0xfc, 0xfc), QColor(0xfc, 0xfc, 0xfc));
    set(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1), QColor(0x6e, 0x71, 0x73));
    set(QPalette::Link, QColor(0x1d, 0x99, 0xf3), QColor(0x1d, 0x99, 0xf3));
    return p;
}

QColor colourOf(const QQuickItem *item)
{
    return item ? item->property("color").value<QColor>() : QColor();
}

// What a text is drawn on: the first opaque background among its ancestors (a control's
// background item, or a rectangle), and how opaque the text itself is above it.
struct Behind {
    QColor colour;
    double opacity = 1;
};
Behind behind(QQuickItem *text)
{
    Behind found;
    found.opacity = text->opacity();
    for (QQuickItem *item = text->parentItem(); item; item = item->parentItem()) {
        const auto *background = item->property("background").value<QQuickItem *>();
        if (background && background->isVisible() && background->opacity() > 0.99 &&
            colourOf(background).alphaF() > 0.99) {
            found.colour = colourOf(background);
            return found;
        }
        if (item->inherits("QQuickRectangle") && colourOf(item).alphaF() > 0.99) {
            found.colour = colourOf(item);
            return found;
        }
        found.opacity *= item->opacity();
    }
    return found;
}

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
        m_light = QGuiApplication::palette();
    }

    void cleanup()
    {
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
                const QColor seen = ui::blended(colourOf(label), under.opacity, under.colour);
                const double ratio = ui::contrastRatio(seen, under.colour);
                const QString what =
                    QStringLiteral("%1 %2 on %3: %4")
                        .arg(label->property("text").toString(), seen.name(), under.colour.name())
                        .arg(ratio);
                QVERIFY2(ratio >= (highlighted ? std::min(4.5, selection) - 0.01 : 4.5),
                         qPrintable(what));
            }
        }
        QCOMPARE(rows, 3);
        saveScreenshot(f().window(),
                       QStringLiteral("sessions-%1.png")
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
};

QTEST_MAIN(TestColourSchemes)
#include "tst_colourschemes.moc"
