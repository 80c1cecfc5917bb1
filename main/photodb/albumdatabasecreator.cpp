#include "albumdatabasecreator.h"

#include "constructiontable.h"
#include "findresulttable.h"
#include "photodatetable.h"
#include "photopointtable.h"
#include "phototable.h"
#include "treecategorytable.h"
#include "treecustomtable.h"

#include "compaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool isExistingFile(const QString& path) { return QFileInfo(path).isFile(); }

// A compaction stopped between its renames leaves the original as ".ORG" and no file under the
// name: it must take the name back before a creator makes a new empty file there. What stands
// under those names that the run did not record is kept aside.
void recoverStoppedCompactions(const QString& dir)
{
    QSet<QString> bases;  // ".ORG", ".NEW" and the record of one file are one repair
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.mdb.ORG"), QStringLiteral("*.mdb.NEW"), QStringLiteral("*.mdb.compacting")},
                                                   QDir::Files | QDir::System))
        bases.insert(name.left(name.lastIndexOf(u'.')));
    for (const QString& base : std::as_const(bases)) {
        try {
            db::recoverCompaction(dir + base);
        } catch (...) {
        }
    }
}
}  // namespace

const QStringList& WorkDatabaseNames()
{
    static const QStringList names{CPhotoTable::kFileName,
                                   QString::fromLatin1(CConstructionTable::kFileName),
                                   QString::fromLatin1(CTreeCategoryTable::kFileName),
                                   QString::fromLatin1(CPhotoPointTable::kFileName),
                                   QString::fromLatin1(CPhotoDateTable::kFileName),
                                   QString::fromLatin1(CFindResultTable::kFileName),
                                   QString::fromLatin1(CTreeCustomTable::kFileName)};
    return names;
}

bool IsWorkDatabaseName(const QString& name) { return WorkDatabaseNames().contains(name); }

int CAlbumDatabaseCreator::EnsurePhotoDatabase(const QString& folder, const QString& standardFolder,
                                               const QString& standardName)
{
    const QString dir = withSlash(folder);
    recoverStoppedCompactions(dir);
    CPhotoTable table;
    table.SetFolder(dir);
    table.SetStandardFolder(standardFolder);
    table.CreatePhotoDatabaseFile();  // 21 when it exists: left as it is
    table.CreatePhotoTables();        // creates or upgrades; the column step decides
    if (table.AddItemColumns(standardName) != DAO_OK) return 0;
    return isExistingFile(table.PhotoDatabasePath()) ? 1 : 0;
}

int CAlbumDatabaseCreator::EnsureConstructionDatabase(const QString& folder, const QString& standardFolder,
                                                      const QString& standardName)
{
    const QString dir = withSlash(folder);
    recoverStoppedCompactions(dir);
    {
        // Each step leaves what exists alone; only the file test below decides.
        CConstructionTable table;
        table.SetFolder(dir);
        table.SetStandardFolder(standardFolder);
        table.CreateConstructionDatabaseFile();
        table.CreateNotConvertTable();
        table.AddItemTables(standardName);
    }
    return isExistingFile(dir + QStringLiteral("Construction.mdb")) ? 1 : 0;
}

int CAlbumDatabaseCreator::EnsureTreeDatabases(const QString& folder)
{
    const QString dir = withSlash(folder);
    recoverStoppedCompactions(dir);
    // Each creator leaves an existing file alone (21); its result is not looked at: only the
    // files present afterwards decide.
    {
        CTreeCategoryTable t;
        t.SetFolder(dir);
        t.CreateCategoryTreeFile(QString::fromLatin1(CTreeCategoryTable::kFileName));
    }
    {
        CPhotoPointTable t;
        t.SetFolder(dir);
        t.CreatePhotoPointFile();
    }
    {
        CPhotoDateTable t;
        t.SetFolder(dir);
        t.CreatePhotoDateFile();
    }
    {
        CFindResultTable t;
        t.SetFolder(dir);
        t.CreateFindResultFile();
    }
    {
        CTreeCustomTable t;
        t.SetFolder(dir);
        t.CreateCustomTreeFile(QString::fromLatin1(CTreeCustomTable::kFileName), true);
    }
    for (const char* name : {CTreeCategoryTable::kFileName, CPhotoPointTable::kFileName, CPhotoDateTable::kFileName,
                             CFindResultTable::kFileName, CTreeCustomTable::kFileName})
        if (!isExistingFile(dir + QLatin1String(name))) return 0;
    return 1;
}
