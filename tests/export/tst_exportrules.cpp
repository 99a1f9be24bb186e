// The export's pure rules: file names from user input, never replacing a file, the notes'
// layers over time, the film's size.

#include "export/ExportJob.h"
#include "export/ExportNames.h"
#include "export/FrameCompositor.h"
#include "export/NoteLayers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::exporting;

// Qt Test finds the private slots through the meta-object and runs them one by one. A slot with a
// partner ending in _data runs once for each row of that table, and the partner is not a test
// itself. The columns are matched by name and type when fetched, so a renamed column has to change
// in both slots.
class ExportRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unsafeNamesBecomeOneFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << "2025-03-14 Ann Lee"
                               << "2025-03-14 Ann Lee";
        QTest::newRow("separators") << "a/b\\c"
                                    << "a_b_c";
        // Both slashes turn into underscores, giving ".._.._etc_passwd", and then the leading dots
        // go, which leaves "_.._etc_passwd". Dots further in may stay, since without a separator
        // they climb nowhere.
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "_.._etc_passwd";
        QTest::newRow("reserved") << "what?*:<>|\""
                                  << "what_______";
        QTest::newRow("control") << QStringLiteral("a\u0001b\u200Fc") << "a_b_c";
        QTest::newRow("hidden") << ".profile"
                                << "profile";
        // Removing the leading dots leaves nothing here, so the result falls back to the same
        // "Export" as an empty name.
        QTest::newRow("only dots") << "..."
                                   << "Export";
        QTest::newRow("empty") << ""
                               << "Export";
        QTest::newRow("newline") << "Ann\nLee"
                                 << "Ann Lee";
        QTest::newRow("long") << QString(300, u'x') << QString(120, u'x');
    }
    void unsafeNamesBecomeOneFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QCOMPARE(safeFileStem(name), stem);
        QVERIFY(!safeFileStem(name).contains(u'/'));
    }

    void stemNamesDateAndStudent()
    {
        QCOMPARE(exportStem(QDate(2025, 3, 14), QStringLiteral("Ann/Lee")),
                 QStringLiteral("2025-03-14 Ann_Lee"));
        // A student name of blanks counts as no name, and the stem then says "Whole Session" after
        // the ISO date.
        QCOMPARE(exportStem(QDate(2025, 3, 14), QStringLiteral("  ")),
                 QStringLiteral("2025-03-14 Whole Session"));
    }

    // A finished film takes the first free name and never replaces a file, its own earlier
    // film or a link planted under the name.
    void publishingNeverReplaces()
    {
        QTemporaryDir dir;
        const QString stem = QStringLiteral("2025-03-14 Ann");
        // The lambda must return void because QVERIFY expands to a bare return on failure. The
        // file closes when it goes out of scope, so the bytes are on disk before the next step
        // reads or moves them.
        auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(dir.filePath(stem + ".mp4"), "first");
        // The link's target does not exist, so QFile::exists would report this name as free.
        // Opening it for writing would create "elsewhere", which the last check of this test rules
        // out.
        QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath(stem + " (2).mp4")));

        const Result<QString> partial = createPartialFile(dir.path(), stem);
        QVERIFY2(partial.ok(), qPrintable(partial.error()));
        QVERIFY(QFileInfo(*partial).fileName().startsWith(u'.'));
        write(*partial, "second");
        const Result<QString> published = publishFilm(*partial, dir.path(), stem);
        QVERIFY2(published.ok(), qPrintable(published.error()));
        // The plain name holds the first film and "(2)" holds the dangling link, so "(3)" is the
        // first free one.
        QCOMPARE(QFileInfo(*published).fileName(), stem + " (3).mp4");
        QVERIFY(!QFile::exists(*partial));
        QFile first(dir.filePath(stem + ".mp4"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("first"));
        QVERIFY(!QFile::exists(dir.filePath("elsewhere")));
    }

    void partialFileNeedsAFolder()
    {
        const Result<QString> partial =
            createPartialFile(QStringLiteral("/nonexistent/folder"), QStringLiteral("x"));
        QVERIFY(!partial.ok());
        QVERIFY(partial.error().contains("/nonexistent/folder"));
    }

    // Times in seconds; the debrief shows a note for 4 s and fades over 0.3 s.
    void noteLayersFollowTheDebrief_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("at");
        QTest::addColumn<QList<int>>("notes");
        QTest::addColumn<QList<double>>("opacities");
        const QList<double> one{1.0};
        const QList<double> two{1.0, 3.0};
        QTest::newRow("before") << one << 0.99 << QList<int>{} << QList<double>{};
        // At exactly 1.0 s the fade is still at zero, and a note with no opacity gives no layer at
        // all.
        QTest::newRow("at its time") << one << 1.0 << QList<int>{} << QList<double>{};
        QTest::newRow("half faded in") << one << 1.15 << QList<int>{0} << QList<double>{0.5};
        QTest::newRow("shown") << one << 2.0 << QList<int>{0} << QList<double>{1.0};
        // The full 4 s end at 5.0 and the fade runs on to 5.3, so 5.15 is halfway out. At 5.3
        // itself the layer is gone.
        QTest::newRow("fading out") << one << 5.15 << QList<int>{0} << QList<double>{0.5};
        QTest::newRow("gone") << one << 5.3 << QList<int>{} << QList<double>{};
        // The note at 3.0 cuts the first one short of its 4 s. At 3.15 one is half in and the
        // other half out, with the older layer listed first.
        QTest::newRow("replaced: both")
            << two << 3.15 << QList<int>{0, 1} << QList<double>{0.5, 0.5};
        QTest::newRow("replaced: new one") << two << 3.5 << QList<int>{1} << QList<double>{1.0};
        QTest::newRow("same time: the later")
            << QList<double>{1.0, 1.0} << 2.0 << QList<int>{1} << QList<double>{1.0};
    }
    void noteLayersFollowTheDebrief()
    {
        QFETCH(QList<double>, times);
        QFETCH(double, at);
        QFETCH(QList<int>, notes);
        QFETCH(QList<double>, opacities);
        QList<ExportNote> list;
        for (double t : times)
            list.append({t, QStringLiteral("note")});
        const QList<NoteLayer> layers = noteLayersAt(list, at, 4.0, 0.3);
        // A mismatch returns here, which keeps the indexing of notes and opacities below within
        // range.
        QCOMPARE(layers.size(), notes.size());
        for (qsizetype k = 0; k < layers.size(); ++k) {
            QCOMPARE(int(layers[k].note), notes[k]);
            // Times such as 1.15 have no exact binary form, so the opacity is compared with a
            // tolerance.
            QVERIFY2(std::abs(layers[k].opacity - opacities[k]) < 0.01,
                     qPrintable(QString::number(layers[k].opacity)));
        }
    }

    // The ceiling limits the height, and 0 means none. Width follows the shape: 2704 x 2028 at 720
    // gives 2704 * 720 / 2028 = 960. A smaller source is never enlarged, and odd sides drop to
    // even ones even without a ceiling.
    void filmSizeKeepsShapeUnderTheCeiling_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<QSize>("film");
        QTest::newRow("4K to 1080") << QSize(3840, 2160) << 1080 << QSize(1920, 1080);
        QTest::newRow("4K to 720") << QSize(3840, 2160) << 720 << QSize(1280, 720);
        QTest::newRow("4K at source") << QSize(3840, 2160) << 0 << QSize(3840, 2160);
        QTest::newRow("small stays") << QSize(320, 180) << 1080 << QSize(320, 180);
        QTest::newRow("4:3 to 720") << QSize(2704, 2028) << 720 << QSize(960, 720);
        QTest::newRow("odd height") << QSize(641, 361) << 0 << QSize(640, 360);
    }
    void filmSizeKeepsShapeUnderTheCeiling()
    {
        QFETCH(QSize, source);
        QFETCH(int, ceiling);
        QFETCH(QSize, film);
        QCOMPARE(filmSize(source, ceiling), film);
    }

    void otherShapesAreCentredWithBars()
    {
        QCOMPARE(FrameCompositor::fittedRect(QSize(1920, 1080), QSize(1920, 1080)),
                 QRect(0, 0, 1920, 1080));
        QCOMPARE(FrameCompositor::fittedRect(QSize(1440, 1080), QSize(1920, 1080)),
                 QRect(240, 0, 1440, 1080));
        // Scaling by 2/3 gives a height of 533.3, expected as 534. The 186 rows left over split
        // into 92 above and 94 below, so the picture starts and ends on even rows.
        QCOMPARE(FrameCompositor::fittedRect(QSize(1920, 800), QSize(1280, 720)),
                 QRect(0, 92, 1280, 534));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// has to follow the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(ExportRulesTest)
#include "tst_exportrules.moc"
