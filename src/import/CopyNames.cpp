/*
 * Plans the file names of an import before anything is copied. One TakenNames set serves all the
 * groups, chapters and proxies, so their order decides who keeps a plain name.
 */
#include "import/CopyNames.h"

#include "import/NativeNames.h"

#include <QSet>

namespace tarnwick::importing {

namespace {

class TakenNames {
public:
    // The name with "-suffix" before its extension; 1 stands for none.
    static QString withSuffix(const QString &name, int suffix)
    {
        if (suffix <= 1)
            return name;
        // A dot in first place is no extension: "a.MP4" becomes "a-2.MP4", but ".a" becomes
        // ".a-2".
        const qsizetype dot = name.lastIndexOf(u'.');
        const qsizetype at = dot <= 0 ? name.size() : dot;
        return name.left(at) + u'-' + QString::number(suffix) + name.mid(at);
    }

    // Names are kept and looked up in upper case, so "a.mp4" blocks "A.MP4".
    bool isFree(const QString &name) const { return !m_taken.contains(name.toUpper()); }

    // The first free suffix from `from` on, taken.
    int take(const QString &name, int from)
    {
        int suffix = from;
        while (!isFree(withSuffix(name, suffix)))
            ++suffix;
        m_taken.insert(withSuffix(name, suffix).toUpper());
        return suffix;
    }

private:
    QSet<QString> m_taken;
};

} // namespace

QList<QList<CopyNames>> planCopyNames(const QList<GoProClipGroup> &groups)
{
    TakenNames taken;
    QList<QList<CopyNames>> plan;
    plan.reserve(groups.size());
    for (const GoProClipGroup &group : groups) {
        QList<CopyNames> names;
        names.reserve(group.chapters.size());
        for (const ChapterFile &chapter : group.chapters) {
            const QString chapterName = libraryFileName(chapter.url);
            const int suffix = taken.take(chapterName, 1);
            CopyNames copy{TakenNames::withSuffix(chapterName, suffix), {}};
            if (!chapter.proxyUrl.isEmpty()) {
                const QString proxyName = libraryFileName(chapter.proxyUrl);
                // The chapter's suffix is tried first, even if the plain proxy name is free:
                // beside GX010001-2.MP4, GL010001.LRV becomes GL010001-2.LRV. If that is taken,
                // the search starts again from the plain name.
                copy.proxy = TakenNames::withSuffix(
                    proxyName,
                    taken.take(proxyName, taken.isFree(TakenNames::withSuffix(proxyName, suffix))
                                              ? suffix
                                              : 1));
            }
            names.append(copy);
        }
        plan.append(names);
    }
    return plan;
}

} // namespace tarnwick::importing
