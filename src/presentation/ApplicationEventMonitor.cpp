#include "presentation/ApplicationEventMonitor.h"

#include <QCoreApplication>

namespace tarnwick::presentation {

ApplicationEventMonitor::ApplicationEventMonitor(QList<QEvent::Type> types, Handler handler)
    : m_types(std::move(types)), m_handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationEventMonitor::~ApplicationEventMonitor()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ApplicationEventMonitor::eventFilter(QObject *receiver, QEvent *event)
{
    if (!m_types.contains(event->type()))
        return false;
    // The handler may destroy this monitor (a stop that ends the presentation), so it runs
    // from a copy and nothing of the monitor is touched afterwards.
    const Handler handler = m_handler;
    return handler(receiver, event);
}

} // namespace tarnwick::presentation
