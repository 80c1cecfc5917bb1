#pragma once
// CTreeTemplateWriter: saves the folder structure of a work's classification tree (kind 0,
// "T_<name>.mdb": the folders renumbered 1.. in tree order, all collapsed) or of its custom tree
// (kind 3, "CT_<name>.mdb": every row copied unchanged, root included) into the template folder.
//
// Overwriting an existing template first renames it to "<file>.ORG"; a failed or cancelled
// export deletes the half-made file and puts the ".ORG" back, so the old template survives; a
// successful one deletes the backup. The work's tree databases (pool) are only read.
// UI thread only.
#include <QString>
#include <functional>

namespace db {
class Database;
}

class CTreeTemplateWriter {
public:
    enum Result : int {
        Written = 0,
        SourceEmpty,   // no folders to save
        BackupFailed,  // the existing template could not be set aside
        ExportFailed,  // the new file could not be written (the old one restored)
        Cancelled,     // stopped by the user (the old one restored)
    };
    enum : int { KindCategory = 0, KindCustom = 3 };

    // source: the work's "TreeFrm.mdb" (kind 0) or "CustomTree.mdb" (kind 3).
    CTreeTemplateWriter(int kind, db::Database* source, const QString& templateFolder);

    // "T_" / "CT_" + name + ".mdb" in the template folder.
    QString TemplatePath(const QString& name) const;
    // Whether the source has something to save (kind 3: more than the root row).
    bool HasFolders() const;
    // Polled once per row; true stops the export (asked of the user by the caller).
    void SetCancelCheck(std::function<bool()> check) { m_cancel = std::move(check); }
    void SetProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }

    // Writes the template of name (overwrite: an existing file is replaced through ".ORG").
    Result Write(const QString& name);

    // The nine characters a file name cannot hold.
    static bool HasFileNameChars(const QString& text);

private:
    Result exportTo(const QString& path);
    Result exportCategory(const QString& path);
    Result exportCustom(const QString& path);

    int m_kind;
    db::Database* m_source;
    QString m_folder;
    std::function<bool()> m_cancel;
    std::function<void(int, int)> m_progress;
};
