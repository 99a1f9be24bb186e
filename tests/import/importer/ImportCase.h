#pragma once

// One import test case's card and library in a folder of their own, with a real store, and
// the importer run over them. Test classes derive from it next to QObject.

#include "ImportTestGroups.h"
#include "ResultChecks.h"
#include "ScratchFiles.h"

#include "import/MediaImporter.h"
#include "model/ModelContainer.h"
#include "model/ModelContext.h"
#include "model/ProjectStore.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tarnwick::test {

class ImportCase {
protected:
    QTemporaryDir m_dir;
    int m_case = 0;
    QString m_card;
    QString m_cardFolder; // where the camera's files lie on the card
    QString m_library;
    QList<importing::GoProClipGroup> m_groups;
    std::unique_ptr<ModelContainer> m_container;

    ModelContext *context() { return m_container->mainContext(); }
    QString session() { return QDir(m_library).filePath(QStringLiteral("2025-03-14")); }
    QString cardFile(const QString &name) { return m_cardFolder + u'/' + name; }

    // A new card and library for the next case, the camera's files in `folder` of the card.
    void startCase(const QString &folder)
    {
        QVERIFY(m_dir.isValid());
        const QString base = m_dir.filePath(QString::number(++m_case));
        m_card = base + QStringLiteral("/card");
        m_cardFolder = m_card + u'/' + folder;
        m_library = base + QStringLiteral("/library");
        m_groups.clear();
        QDir().mkpath(m_cardFolder);
        reopenStore();
    }

    importing::ImportResult import(importing::MediaImporter &importer, bool copy)
    {
        return QCoro::waitFor(importer.importAndSave(QUrl::fromLocalFile(m_card),
                                                     localTime(2025, 3, 14, 0, 0, 0), context(),
                                                     QUrl::fromLocalFile(m_library), copy));
    }

    // A failed import left the session folder empty, and no segment in the store or the file.
    void verifyRolledBack()
    {
        QCOMPARE(QDir(session()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(temporaryFilesIn(session()), QStringList());
        QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 0);
        reopenStore();
        QCOMPARE(context()->objects(Entity::Kind::Segment).size(), 0);
    }

    void reopenStore()
    {
        m_container.reset();
        QVERIFY_TAKE(m_container, ModelContainer::open(ProjectStore::storePath(m_library)));
    }
};

} // namespace tarnwick::test
