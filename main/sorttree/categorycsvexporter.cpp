/*
 * Turns the classification table into CSV lines and saves them in one go. readTree loads the rows,
 * writeBranch walks them from parent 0 and passes a line for each folder without children to
 * WriteLine, and WriteFile encodes the collected lines and writes the file. RunExport adds the
 * file dialog and the closing message, but does not call CanExport, so the caller has to make that
 * check first.
 */
#include "categorycsvexporter.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "messagebox.h"
#include "treecategorytable.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

const char* const CCategoryCsvExporter::kHeader = "\"写真-大分類\",\"写真区分\",\"工種\",\"種別\",\"細別\"\n";

CCategoryCsvExporter::CCategoryCsvExporter(const QString& workFolder, db::Database* treeDb) : m_workFolder(workFolder), m_db(treeDb)
{
    if (!m_db)
        if (CDaoDatabasePool* pool = GetApplicationDatabasePool())
            m_db = pool->GetDatabase(workFolder + QString::fromLatin1(CTreeCategoryTable::kFileName));
    m_choosePath = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(),
                                            QStringLiteral("CSVファイル (*.csv);;すべてのファイル (*.*)"), nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };
}

CCategoryCsvExporter::~CCategoryCsvExporter() = default;

// A failure gives false, while an empty table gives true with an empty list. CanExport relies on
// the difference: it warns about an empty tree but stays silent on a failure.
bool CCategoryCsvExporter::readTree(QList<CategoryNodeRecord>* nodes)
{
    nodes->clear();
    if (!m_db) return false;
    CTreeCategoryTable table;
    table.SetFolder(m_workFolder);
    table.AttachDatabase(m_db);
    if (table.OpenAll(QString::fromLatin1(CTreeCategoryTable::kFileName), dbOpenSnapshot, dbReadOnly) != DAO_OK) return false;
    int rc = table.GetRecordCount() > 0 ? table.MoveFirst() : DAO_EOF;
    for (; rc == DAO_OK; rc = table.MoveNext()) {
        CategoryNodeRecord node;
        if ((rc = table.ReadNode(&node)) != DAO_OK) break;
        nodes->append(node);
    }
    table.CloseRecordset(0);
    // Reaching the end of the records is the normal way out; any other code means that a move or a
    // read failed.
    return rc == DAO_EOF || rc == DAO_OK;
}

bool CCategoryCsvExporter::CanExport(QWidget* parent)
{
    QList<CategoryNodeRecord> nodes;
    if (!m_db || !readTree(&nodes)) return false;
    if (!nodes.isEmpty()) return true;
    MessageBoxEx(QStringLiteral("工種仕分け一覧に仕分けフォルダが存在しないため、この機能を使用することができません。\n"
                                "仕分けフォルダを作成してください。"),
                 MB_ICONWARNING | MB_OK, QString(), parent);
    return false;
}

void CCategoryCsvExporter::RunExport(QWidget* parent)
{
    QString path = m_choosePath(parent);
    if (path.isEmpty()) return;
    // A name typed as "list" becomes "list.csv"; a name with a suffix is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    if (WriteFile(path))
        MessageBoxEx(QStringLiteral("ファイルの出力が完了しました。"), MB_ICONINFORMATION | MB_OK, QString(), parent);
    else
        MessageBoxEx(QStringLiteral("ファイルの出力に失敗しました。"), MB_ICONERROR | MB_OK, QString(), parent);
}

void CCategoryCsvExporter::WriteLine(const QString& text) { m_lines.append(text); }

// False tells the caller that the folder has no children, and the caller then writes the path
// itself. Only the ends of branches become lines.
bool CCategoryCsvExporter::writeBranch(const QList<CategoryNodeRecord>& nodes, qint32 parent, const QString& prefix, int depth)
{
    if (depth >= 5) return false;  // a loop of parents in a damaged table ends here
    QList<const CategoryNodeRecord*> children;
    for (const CategoryNodeRecord& n : nodes)
        if (n.ParentFolderNo == parent && n.FolderNo != parent) children.append(&n);
    if (children.isEmpty()) return false;
    for (const CategoryNodeRecord* child : children) {
        QString name = child->Name;
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString path = prefix + QStringLiteral(",\"") + name + QLatin1Char('"');
        if (!writeBranch(nodes, child->FolderNo, path, depth + 1)) {
            QString line = path;
            while (line.startsWith(QLatin1Char(','))) line.remove(0, 1);
            // A level 0 folder A without children gives "A" and four commas; a level 2 folder has
            // two commas between its three names and gets two more. Both have five fields.
            line += QString(qMax(0, 4 - child->LevelCode), QLatin1Char(','));
            WriteLine(line + QLatin1Char('\n'));
        }
    }
    return true;
}

bool CCategoryCsvExporter::WriteFile(const QString& path)
{
    // Lines of an earlier export must not appear in this one.
    m_lines.clear();
    QList<CategoryNodeRecord> nodes;
    if (!readTree(&nodes)) return false;
    // Five levels at most: a damaged table with rows outside them is refused.
    for (const CategoryNodeRecord& n : nodes)
        if (n.LevelCode < 0 || n.LevelCode > 4) return false;
    WriteLine(QString::fromUtf8(kHeader));
    const bool any = writeBranch(nodes, 0, QString(), 0);
    if (!any) return false;

    QByteArray bytes;
    for (QString line : m_lines) {
        line.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        bool ok = true;
        bytes += cp932::encode(cp932::toCp932Forms(line), &ok);
        // A character that code page 932 lacks ends the export here, before the file is opened.
        if (!ok) return false;
    }
    QSaveFile file(path);
    // Without the fallback, opening fails when no temporary file can be made, instead of writing
    // straight over the existing file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
