#pragma once
// ICustomFolderEditor: what the custom folder dialogs need of the custom tree mode of the active
// sorting pane. The mode implements it (or its caller adapts it); the dialogs change nothing
// themselves.
#include "customlinkitems.h"

#include <QString>

class ICustomFolderEditor {
public:
    virtual ~ICustomFolderEditor() = default;
    // The selected folder: level (-1 root), its Property1..9 and its text. False without one.
    virtual bool SelectedFolder(int* level, CustomLevelLinks* links, QString* name) const = 0;
    // 1 when the folder was added below the selected one (the name check shows its refusals).
    virtual int AddFolder(const QString& name, const CustomLevelLinks& links, bool replay) = 0;
    // 1 when the selected folder was renamed.
    virtual int RenameFolder(const QString& name) = 0;
    // 1 when the selected folder's links were set and its subtree rebuilt.
    virtual int SetLevelLinks(const CustomLevelLinks& links) = 0;
    // The document's copied custom folder is dropped (its links no longer fit).
    virtual void ClearCopiedFolder() = 0;
};
