/*
 * Turns the rows of an open tree database into a new template file. Write is the entry: it checks
 * that there is something to save, moves an existing file aside, and lets exportTo pick the export
 * for the kind. Both exports first read all source rows into memory, then create the target file
 * and add the rows one by one, polling the cancel check before each. Their result decides whether
 * Write keeps the new file or puts the old one back.
 */
#include "treetemplatewriter.h"

#include "database.h"
#include "dberror.h"
#include "treecategorytable.h"
#include "treecustomtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

QString withTrailingSeparator(QString folder)
{
    // An empty folder stays empty: with a slash added it would name the root directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

}  // namespace

CTreeTemplateWriter::CTreeTemplateWriter(int kind, db::Database* source, const QString& templateFolder)
    : m_kind(kind), m_source(source), m_folder(withTrailingSeparator(templateFolder))
{
}

QString CTreeTemplateWriter::TemplatePath(const QString& name) const
{
    // With folder "C:/tmpl" and name "A", kind 3 gives "C:/tmpl/CT_A.mdb"; a kind other than 3
    // gives "C:/tmpl/T_A.mdb".
    return m_folder + (m_kind == KindCustom ? QStringLiteral("CT_") : QStringLiteral("T_")) + name + QStringLiteral(".mdb");
}

bool CTreeTemplateWriter::HasFileNameChars(const QString& text)
{
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (const QChar c : text)
        if (forbidden.contains(c)) return true;
    return false;
}

bool CTreeTemplateWriter::HasFolders() const
{
    // Without a database there is nothing to save, so Write answers SourceEmpty before it touches
    // the disk.
    if (!m_source) return false;
    try {
        const QString table = m_kind == KindCustom ? QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM") : QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY");
        const int rows = m_source->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        // The custom tree counts its root row, so one row still means no folders there, while one
        // row is enough for the classification tree.
        return m_kind == KindCustom ? rows > 1 : rows > 0;
    } catch (const db::DbError&) {
        // A query that fails, for instance because the table is missing, counts as a tree without
        // folders.
        return false;
    }
}

CTreeTemplateWriter::Result CTreeTemplateWriter::Write(const QString& name)
{
    // Checked before the folder is made and the old file renamed, so an empty source leaves an
    // existing template as it was.
    if (!HasFolders()) return SourceEmpty;
    QDir().mkpath(m_folder);
    const QString path = TemplatePath(name);
    const QString backup = path + QStringLiteral(".ORG");
    bool backedUp = false;
    if (QFile::exists(path)) {
        // QFile::rename does not overwrite, so a leftover backup would make the next step fail.
        QFile::remove(backup);  // a backup left by an interrupted run
        if (!QFile::rename(path, backup)) return BackupFailed;
        backedUp = true;
    }
    const Result r = exportTo(path);
    if (r != Written) {
        // The half-made file has to go first, because the rename back cannot replace an existing
        // file.
        QFile::remove(path);
        if (backedUp) QFile::rename(backup, path);
        return r;
    }
    if (backedUp) QFile::remove(backup);
    return Written;
}

CTreeTemplateWriter::Result CTreeTemplateWriter::exportTo(const QString& path)
{
    return m_kind == KindCustom ? exportCustom(path) : exportCategory(path);
}

// Parents have to come before their children in the source: each row's new parent number is looked
// up among the rows already written.
CTreeTemplateWriter::Result CTreeTemplateWriter::exportCategory(const QString& path)
{
    QList<CategoryNodeRecord> nodes;
    {
        CTreeCategoryTable source;
        source.AttachDatabase(m_source);
        if (source.OpenAll(QString::fromLatin1(CTreeCategoryTable::kFileName), dbOpenSnapshot, dbReadOnly) != DAO_OK) return ExportFailed;
        int rc = source.GetRecordCount() > 0 ? source.MoveFirst() : DAO_EOF;
        for (; rc == DAO_OK; rc = source.MoveNext()) {
            CategoryNodeRecord n;
            // Leaving the loop with the error in rc, not DAO_EOF, is what makes the check after it
            // report ExportFailed.
            if ((rc = source.ReadNode(&n)) != DAO_OK) break;
            nodes.append(n);
        }
        source.CloseRecordset(0);
        if (rc != DAO_EOF) return ExportFailed;
    }
    const QFileInfo info(path);
    CTreeCategoryTable target;
    target.SetFolder(withTrailingSeparator(info.absolutePath()));
    if (target.CreateCategoryTreeFile(info.fileName()) != DAO_OK) return ExportFailed;
    if (target.OpenDatabase(path, true, false) != DAO_OK) return ExportFailed;
    // Maps folder numbers of the source to those of the template. If folders 7 and, below it, 12
    // come first, 7 becomes 1, then 12 is written with parent 1 and becomes 2.
    QHash<qint32, qint32> renumbered;
    for (int i = 0; i < nodes.size(); ++i) {
        if (m_cancel && m_cancel()) return Cancelled;
        CategoryNodeRecord n = nodes[i];
        const qint32 old = n.FolderNo;
        if (n.LevelCode > 0) {
            // A parent not yet written ends the export, since its new number is unknown and the
            // old one could point to a different folder.
            if (!renumbered.contains(n.ParentFolderNo)) return ExportFailed;
            n.ParentFolderNo = renumbered.value(n.ParentFolderNo);
        } else {
            n.ParentFolderNo = 0;
        }
        n.Attribute = 0;
        n.FolderNo = 0;
        n.ViewOder = 0;  // after its new siblings
        if (target.AddNode(&n) != DAO_OK) return ExportFailed;
        // AddNode has put the new number into the record; the children that follow find it here.
        renumbered.insert(old, n.FolderNo);
        if (m_progress) m_progress(i + 1, int(nodes.size()));
    }
    target.CloseDatabase();
    return Written;
}

// Needs no number map, unlike exportCategory: the rows keep their own folder and parent numbers.
CTreeTemplateWriter::Result CTreeTemplateWriter::exportCustom(const QString& path)
{
    QList<CustomNodeRecord> rows;
    {
        CTreeCustomTable source;
        source.AttachDatabase(m_source);
        if (source.OpenNodes(QString::fromLatin1(CTreeCustomTable::kFileName), dbOpenSnapshot, dbReadOnly,
                             QStringLiteral("SELECT * FROM TBL_PHOTO_MNG_TREE_CUSTOM;")) != DAO_OK)
            return ExportFailed;
        int rc = source.GetRecordCount() > 0 ? source.MoveFirst() : DAO_EOF;
        for (; rc == DAO_OK; rc = source.MoveNext()) {
            CustomNodeRecord n;
            if ((rc = source.ReadNode(&n)) != DAO_OK) break;
            rows.append(n);
        }
        source.CloseRecordset(0);
        if (rc != DAO_EOF) return ExportFailed;
    }
    const QFileInfo info(path);
    CTreeCustomTable target;
    target.SetFolder(withTrailingSeparator(info.absolutePath()));
    if (target.CreateCustomTreeFile(info.fileName(), false) != DAO_OK) return ExportFailed;
    if (target.OpenDatabase(path, true, false) != DAO_OK) return ExportFailed;
    for (int i = 0; i < rows.size(); ++i) {
        if (m_cancel && m_cancel()) return Cancelled;
        CustomNodeRecord n = rows[i];
        if (target.AddNode(&n) != DAO_OK) return ExportFailed;
        if (m_progress) m_progress(i + 1, int(rows.size()));
    }
    target.CloseDatabase();
    return Written;
}
