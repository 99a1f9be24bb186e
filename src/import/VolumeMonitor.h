#pragma once

#include "import/MountedCards.h"
#include "import/VolumeEventSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace tarnwick::importing {

// Publishes the camera cards that are in (volumes with something named "DCIM" at their
// root) and the one footage is imported from. A card mounted later is listed beside the
// chosen one without taking its place; a card taken out leaves the others as they are.
class VolumeMonitor : public QObject {
    Q_OBJECT
    // In the order they came.
    Q_PROPERTY(QList<QUrl> cardURLs READ cardURLs NOTIFY cardsChanged FINAL)
    // One per card in cardURLs' order: what the user is shown.
    Q_PROPERTY(QStringList cardNames READ cardNames NOTIFY cardsChanged FINAL)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY cardsChanged FINAL)
    // Empty when no card is in; set to a card that is not in, nothing changes.
    Q_PROPERTY(QUrl selectedCardURL READ selectedCardURL WRITE setSelectedCardURL NOTIFY
                   selectedCardChanged FINAL)
    // The chosen card's row in cardURLs, -1 without one; it moves as cards come and go.
    Q_PROPERTY(int selectedCardIndex READ selectedCardIndex WRITE setSelectedCardIndex NOTIFY
                   selectedCardIndexChanged FINAL)

public:
    // Watches the system's volumes.
    explicit VolumeMonitor(QObject *parent = nullptr);
    // Watches the given source, which the monitor keeps.
    explicit VolumeMonitor(std::unique_ptr<VolumeEventSource> source, QObject *parent = nullptr);
    ~VolumeMonitor() override;

    QList<QUrl> cardURLs() const;
    QStringList cardNames() const { return cardDisplayNames(m_cards.roots()); }
    bool hasCard() const { return !m_cards.roots().isEmpty(); }
    QUrl selectedCardURL() const;
    void setSelectedCardURL(const QUrl &url);
    int selectedCardIndex() const;
    void setSelectedCardIndex(int row);

    static bool isCameraCard(const QUrl &volumeRoot);

Q_SIGNALS:
    void cardsChanged();
    void selectedCardChanged();
    void selectedCardIndexChanged();

private:
    void handleVolumeMount(const QUrl &volumeRoot);
    void handleVolumeUnmount(const QUrl &volumeRoot);
    void announce(MountedCards::Change change);

    std::unique_ptr<VolumeEventSource> m_source;
    MountedCards m_cards;
    QMetaObject::Connection m_mountObserver;
    QMetaObject::Connection m_unmountObserver;
};

} // namespace tarnwick::importing
