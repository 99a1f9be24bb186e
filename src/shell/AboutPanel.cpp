/*
 * Feeds AboutWindow.qml: the panel hands itself to the window as `panel`, its texts are worked out
 * once at construction, and show() opens the kept window in the engine.
 */
#include "shell/AboutPanel.h"

#include "help/HelpImages.h"

namespace tarnwick::shell {

AboutPanel::AboutPanel(QQmlEngine *engine, const BuildFacts &build, QObject *parent)
    : QObject(parent), m_engine(engine), m_texts(AboutTexts::of(build)),
      m_window(QUrl(QStringLiteral("qrc:/Tarnwick/Shell/AboutWindow.qml")),
               {{QStringLiteral("panel"), QVariant::fromValue(this)}})
{
}

AboutPanel::~AboutPanel() = default;

QUrl AboutPanel::icon() const
{
    return help::HelpImages::builtInApplicationIcon();
}

void AboutPanel::show()
{
    m_window.show(*m_engine);
}

} // namespace tarnwick::shell
