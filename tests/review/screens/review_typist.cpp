// Shows one clip's review screen over a store and types into its title field with real key
// presses, for the test that kills it:
//   tw_review_typist STORE CLIP_ID TEXT
// Prints "typed TITLE" with the clip's title after each key press, "saved TITLE" when a save
// has stored it, and "done" when the whole text is typed; then keeps running until killed.
#include "ReviewScreenFixtures.h"
#include "appsetup/QmlEngineSetup.h"
#include "model/Clip.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QSettings>
#include <QTimer>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarnwick_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ReviewPlugin)

using namespace tarnwick;
using namespace tarnwick::appsetup;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    prepareApplication(app);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    // The user's own settings stay out of it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QFileInfo(args[1]).absolutePath());
    auto opened = ModelContainer::open(args[1]);
    const auto container = std::move(opened).valueOr(nullptr);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
        return 1;
    }
    ModelContext *context = container->mainContext();
    auto *clip = qobject_cast<Clip *>(context->object(Entity::Kind::Clip, args[2].toLongLong()));
    if (!clip)
        return 1;
    const QString text = args[3];

    QObject::connect(context, &ModelContext::saved, &app, [clip] {
        std::printf("saved %s\n", qPrintable(clip->title()));
        std::fflush(stdout);
    });

    const auto engine = makeEngine();
    test::ReviewWindow screen(*engine, clip,
                              QUrl::fromLocalFile(QFileInfo(args[1]).absolutePath()));
    if (!screen.show())
        return 1;
    screen.click(screen.named("titleField"));

    int typed = 0;
    QTimer keys;
    keys.setInterval(30);
    QObject::connect(&keys, &QTimer::timeout, &app, [&] {
        if (typed == text.size()) {
            keys.stop();
            std::printf("done\n");
            std::fflush(stdout);
            return;
        }
        test::typeText(screen.window(), text.mid(typed, 1));
        ++typed;
        std::printf("typed %s\n", qPrintable(clip->title()));
        std::fflush(stdout);
    });
    keys.start();
    return app.exec();
}
