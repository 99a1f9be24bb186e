#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <functional>

namespace tarnwick::presentation {

// Sees the events of the given types for every receiver in the application before they are
// delivered. The handler swallows an event by returning true. Destroying the monitor removes
// it; that may happen from within its own handler.
class ApplicationEventMonitor : public QObject {
public:
    using Handler = std::function<bool(QObject *receiver, QEvent *event)>;

    ApplicationEventMonitor(QList<QEvent::Type> types, Handler handler);
    ~ApplicationEventMonitor() override;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    QList<QEvent::Type> m_types;
    Handler m_handler;
};

} // namespace tarnwick::presentation
