/*
 * Keeps the list of inserted cards together with the chosen one, and makes display names for them.
 * Each change reports whether the list, the choice or both moved, and an event that alters nothing
 * returns an empty change.
 */
#include "import/MountedCards.h"

#include <QDir>

namespace tarnwick::importing {

MountedCards::Change MountedCards::insert(const QString &root)
{
    if (root.isEmpty() || m_roots.contains(root))
        return {};
    m_roots.append(root);
    Change change{true, false};
    if (m_selected.isEmpty()) {
        m_selected = root;
        change.selection = true;
    }
    return change;
}

MountedCards::Change MountedCards::remove(const QString &root)
{
    if (!m_roots.removeOne(root))
        return {};
    Change change{true, false};
    if (m_selected == root) {
        // The root is already out of the list here, so the first entry is the longest present of
        // those left.
        m_selected = m_roots.isEmpty() ? QString() : m_roots.constFirst();
        change.selection = true;
    }
    return change;
}

MountedCards::Change MountedCards::choose(const QString &root)
{
    if (root == m_selected || !m_roots.contains(root))
        return {};
    m_selected = root;
    return {false, true};
}

QStringList cardDisplayNames(const QStringList &roots)
{
    QStringList names;
    names.reserve(roots.size());
    for (const QString &root : roots)
        names.append(QDir(root).dirName());
    QStringList shown = names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Counted in the untouched names: counting in the shown ones would miss the second of a
        // pair once the first had become a path.
        if (names.at(i).isEmpty() || names.count(names.at(i)) > 1)
            shown[i] = QDir::toNativeSeparators(roots.at(i));
    }
    return shown;
}

} // namespace tarnwick::importing
