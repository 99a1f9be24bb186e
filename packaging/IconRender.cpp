// Renders the application's SVG icon into the PNG sizes of the hicolor icon theme:
//   tarnwick-icon-render ICON.svg OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/<name of ICON>.png for each size.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char **argv)
{
    // Qt takes its own options, such as -platform, out of the list that arguments() returns, so
    // the positions below hold even when one is given.
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: tarnwick-icon-render ICON.svg OUTPUT_DIR SIZE...\n");
        return 1;
    }
    const QString icon = arguments.at(1);
    // Drops just the last suffix, so dots inside the name stay: a.b.svg becomes a.b.
    const QString name = QFileInfo(icon).completeBaseName();
    for (const QString &sizeText : arguments.mid(3)) {
        const int size = sizeText.toInt();
        QImageReader reader(icon);
        // Set before read() so that the SVG is drawn at this size, not scaled from a finished
        // picture.
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(icon), qPrintable(reader.errorString()));
            return 1;
        }
        // A size of 48 gives OUTPUT_DIR/48x48/apps, one arg() filling both %2.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        QDir().mkpath(folder);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!image.save(file)) {
            std::fprintf(stderr, "%s cannot be written\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
