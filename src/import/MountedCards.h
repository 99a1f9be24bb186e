#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::importing {

// The camera cards that are in, in the order they came, and the one footage is taken from.
// A card that comes in never takes the place of the chosen one; only the chosen card's going
// moves the choice, to the card that has been in longest. Roots are compared as given: the
// caller cleans them.
class MountedCards {
public:
    // What an event changed.
    struct Change {
        bool cards = false;
        bool selection = false;
        bool operator==(const Change &) const = default;
    };

    const QStringList &roots() const { return m_roots; }
    // Empty exactly when no card is in.
    QString selected() const { return m_selected; }

    // A card not listed yet joins the end; it is chosen only when it is the only one.
    Change insert(const QString &root);
    // Only a listed card goes; when it was the chosen one, the first card left is chosen.
    Change remove(const QString &root);
    // The user's choice; a card that is not in changes nothing.
    Change choose(const QString &root);

private:
    QStringList m_roots;
    QString m_selected;
};

// What the user is shown for each root: the volume's folder name, or the whole path where
// two cards have the same name.
QStringList cardDisplayNames(const QStringList &roots);

} // namespace tarnwick::importing
