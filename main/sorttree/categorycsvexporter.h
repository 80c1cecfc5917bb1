#pragma once
// CCategoryCsvExporter: writes the work-type classification tree of the open work
// (TBL_PHOTO_MNG_TREE_CATEGORY of "TreeFrm.mdb") as a code page 932 CSV file: the header line,
// then one line per folder without sub-folders with the quoted names of its path from level 0,
// padded with one comma per level below it so that every line has five fields. Lines end CR LF.
//
// The file appears whole or not at all: the lines are collected first and written through a
// temporary file that takes the chosen name only when everything was written. A folder that
// cannot be written leaves no file behind and reports failure.
//
// Subclasses that hand the lines elsewhere override WriteLine. UI thread only.
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}
class QWidget;
struct CategoryNodeRecord;

class CCategoryCsvExporter {
public:
    static const char* const kHeader;

    // treeDb: the work's "TreeFrm.mdb"; null takes it from the application pool (workFolder ends
    // in a separator).
    explicit CCategoryCsvExporter(const QString& workFolder, db::Database* treeDb = nullptr);
    virtual ~CCategoryCsvExporter();

    // True when the tree has at least one folder; otherwise shows the warning (none without a
    // database).
    bool CanExport(QWidget* parent = nullptr);
    // Asks for the file and writes it, reporting the outcome in a message.
    void RunExport(QWidget* parent = nullptr);
    // True when at least one folder was written; on false nothing is left at path.
    bool WriteFile(const QString& path);

    // The save dialog; tests and scripted callers replace it (empty = cancelled).
    void SetPathChooser(std::function<QString(QWidget*)> chooser) { m_choosePath = std::move(chooser); }

protected:
    virtual void WriteLine(const QString& text);

private:
    bool readTree(QList<CategoryNodeRecord>* nodes);
    bool writeBranch(const QList<CategoryNodeRecord>& nodes, qint32 parent, const QString& prefix, int depth);

    QString m_workFolder;
    db::Database* m_db = nullptr;
    QStringList m_lines;
    std::function<QString(QWidget*)> m_choosePath;
};
