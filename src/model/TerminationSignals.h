#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarnwick {

// Turns SIGTERM and SIGINT into an orderly QCoreApplication::quit(), so that everything
// destroyed on the way out (the store's pending changes above all) is written first. Before
// the main loop runs, received() is what tells a local loop to end.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tarnwick
