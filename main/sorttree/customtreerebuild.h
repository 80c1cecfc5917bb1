#pragma once
// CCustomTreeRebuild: replaces a work's custom sorting tree by a sorting definition ("CT_" file)
// and files every photo with a photo file that is not in the trash again into the new tree by
// its item values (missing folders are created; a photo without a level-0 value goes to
// 未仕分け, -1).
//
// All or nothing: the work's "CustomTree.mdb" and "Photo.mdb" (the pool's, inside the work-long
// transaction) change under savepoints; when any step fails the previous tree and the photos'
// filing come back and Rebuild reports failure.
//
// A definition is refused before anything changes when it cannot be opened, lacks the table or
// its root row (FolderNo 0, ParentFolderNo -10), or links a level to an item that the custom tree
// cannot link (a definition of another standard or a damaged file). UI thread only.
#include "treenoderecords.h"

#include <QList>
#include <QString>
#include <functional>

class CCustomTreeRebuild {
public:
    enum Result : int { Done = 0, DefinitionUnreadable, DefinitionInvalid, WorkUnavailable, RebuildFailed };

    explicit CCustomTreeRebuild(const QString& albumFolder);

    // Reads and checks a definition: its rows in table order. A failure sets why (a message).
    static Result ReadDefinition(const QString& path, QList<CustomNodeRecord>* rows, QString* why = nullptr);

    // progress(phase, done, total): phase 0 copying rows, 1 reading photos, 2 filing groups.
    void SetProgress(std::function<void(int, int, int)> progress) { m_progress = std::move(progress); }
    // Test seam: called before each step (phase 0 a row copied, 2 a group of photos filed);
    // false fails the rebuild there.
    void SetStepHook(std::function<bool(int phase, int index)> hook) { m_stepHook = std::move(hook); }

    Result Rebuild(const QList<CustomNodeRecord>& rows);

private:
    bool copyRows(const QList<CustomNodeRecord>& rows);
    bool refilePhotos();

    QString m_folder;
    std::function<void(int, int, int)> m_progress;
    std::function<bool(int, int)> m_stepHook;
};
