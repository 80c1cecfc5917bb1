// The catalogue as the standard change reads it: opened read-only beside the work's pool, its
// failures returned, and a standard's folders kept under the base folders whatever its names.
#include "daodatabasepool.h"
#include "database.h"
#include "qstringprint.h"
#include "standarddocument.h"
#include "standardlisttable.h"
#include "standardrecord.h"
#include "standardselectdlg.h"
#include "tabledef.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// dbName starts with a marker text, so a test can tell a document that was left alone from one
// that was given an empty name.
struct Doc : CStandardDocument {
    qint32 id = 0;
    QString xmlFolder, dbFolder, dateFormat, dbName = QStringLiteral("unchanged");
    qint32 GetStandardId() const override { return id; }
    void SetStandardId(qint32 v) override { id = v; }
    void SetStandardXmlFolder(const QString& f) override { xmlFolder = f; }
    void SetStandardDbFolder(const QString& f) override { dbFolder = f; }
    QString GetStandardDbFolder() const override { return dbFolder; }
    void SetDateDataFormat(const QString& f) override { dateFormat = f; }
    void SetStandardDbName(const QString& n) override { dbName = n; }
};

// Ends in a slash, so the file name is appended directly.
QString catalogueFolder() { return TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/"); }

// One user's standard (MakeFormat 1) with the given names, id 5.
void makeCatalogue(const QString& className, const QString& publisher, const QString& name, const QString& year)
{
    QDir().mkpath(catalogueFolder());
    const QString path = catalogueFolder() + CStandardListTable::fileName();
    // Starts from an empty file each time, so the catalogue holds just the one standard of the
    // current case.
    QFile::remove(path);
    db::Database::create(path);
    db::Database d;
    d.open(path);
    using T = db::FieldType;
    // Creates a table with its fields in the order listed. That order counts, because the INSERT
    // statements below name no columns.
    auto table = [&](const char* name, std::initializer_list<std::pair<const char*, T>> fields) {
        db::TableDef t(QString::fromLatin1(name));
        for (const auto& [n, type] : fields) t.appendField({QString::fromLatin1(n), type});
        d.createTable(t);
    };
    table("TBL_STANDARD_ID_SELECT", {{"StandardID", T::Long}, {"StandardName", T::Text}, {"IssueYear", T::Text},
                                     {"PublishClassifiedID", T::Integer}, {"PublisherID", T::Long}, {"Classified", T::Integer},
                                     {"MakeFormat", T::Integer}, {"DateDataFormat", T::Text}, {"ConstructionInfoDispTab", T::Integer},
                                     {"ReferenceDataKind", T::Integer}, {"Order", T::Long}});
    table("TBL_STANDARD_ID_PUBLISHER_CLASSIFIED", {{"PublisherClassifiedID", T::Integer}, {"PublisherClassifiedName", T::Text}});
    table("TBL_STANDARD_ID_PUBLISHER", {{"PublisherID", T::Long}, {"PublisherName", T::Text}});
    table("TBL_STANDARD_ID_DELIVER", {{"StandardID", T::Long}, {"ConstructionXMLFileName", T::Text}, {"QuistalFileName", T::Text}});
    // Eleven values for the eleven columns above, by position: id 5, name and year, then 1 for
    // class, publisher, Classified and MakeFormat, then the date format and the rest. The two 1s
    // for class and publisher lead to the rows inserted next.
    d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_SELECT VALUES (5, ?, ?, 1, 1, 1, 1, '-', 63, 0, 1)"), {name, year});
    d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_PUBLISHER_CLASSIFIED VALUES (1, ?)"), {className});
    d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_PUBLISHER VALUES (1, ?)"), {publisher});
    d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_DELIVER VALUES (5, 'INDEX_C.XML', 'PHOTO.XML')"));
}

}  // namespace

// With the work's pool registered and the program folder read-only (an installed copy), the
// catalogue is still read, and the pool neither holds it nor leaves copies beside it.
TEST(StandardCatalogue, IsReadReadOnlyBesideTheWorksPool)
{
    makeCatalogue(QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral("要領"), QStringLiteral("2024"));
    const QString path = catalogueFolder() + CStandardListTable::fileName();
    CDaoDatabasePool pool;
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    // Registered for the whole application, so the catalogue could be opened through the pool; the
    // check further down shows that it was not.
    SetApplicationDatabasePool(&pool);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    ::chmod(QFile::encodeName(catalogueFolder()).constData(), 0555);

    CStandardListTable table;
    table.SetFolder(catalogueFolder());
    // The result is only stored here. A failing ASSERT would return at once and leave the folder
    // read-only and the pool registered for the tests that follow, so it waits until both are
    // undone.
    const int rc = table.OpenOrdered(4, 4);
    StandardRecord r;
    if (rc == 0) EXPECT_EQ(table.ReadStandard(&r), 0);
    table.CloseRecordset(1);
    EXPECT_FALSE(pool.HoldsDatabase(path));

    ::chmod(QFile::encodeName(catalogueFolder()).constData(), 0755);
    // The pool is a local object, so the application must forget it before this function ends.
    SetApplicationDatabasePool(nullptr);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(r.StandardID, 5);
    // A Backup folder here would be the trace of an opening that makes copies beside the file.
    EXPECT_FALSE(QFileInfo::exists(catalogueFolder() + QStringLiteral("Backup")));

    // A catalogue that is missing or no database: the open's code, not success.
    QString date = QStringLiteral("kept"), cx = date, px = date;
    // Removing a file needs write permission on its folder, which was given back above.
    QFile::remove(path);
    EXPECT_EQ(table.FindDeliverFileNames(QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral("要領"), QStringLiteral("2024"),
                                         &date, &cx, &px),
              24);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file now exists but is no database, which has its own code: 25, against 24 for the
    // missing file.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(table.OpenOrdered(4, 4), 25);
    EXPECT_EQ(date, QStringLiteral("kept"));
}

// A standard's folders are its names as folder levels under the base; names that would climb
// out of "XML/UserDB" (or name no level) give no folders and the document keeps its standard.
TEST(StandardCatalogue, FoldersStayUnderTheBaseWhateverTheNames)
{
    // applied tells whether the names must be accepted; it selects both the expected result and
    // the set of checks.
    struct Case {
        const char* name;
        QString className, publisher, standard, year;
        bool applied;
    };
    // Each refused case puts the bad name at a different level: standard, publisher, class and
    // year. A check that looked at one level only would let the others through. Two spaces count
    // as an empty level.
    const Case cases[] = {
        {"plain names", QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral("要領"), QStringLiteral("2024"), true},
        {"a parent step", QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral(".."), QStringLiteral("2024"), false},
        {"a path in a name", QStringLiteral("地方"), QStringLiteral("../../.."), QStringLiteral("要領"), QStringLiteral("2024"), false},
        {"a backslash path", QStringLiteral("..\\..\\x"), QStringLiteral("某県"), QStringLiteral("要領"), QStringLiteral("2024"), false},
        {"an empty level", QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral("要領"), QStringLiteral("  "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeCatalogue(c.className, c.publisher, c.standard, c.year);
        Doc doc;
        doc.id = 5;
        EXPECT_EQ(CStandardSelectDlg(&doc).ApplyStandard(0), c.applied ? 0 : 2);
        if (c.applied) {
            // cleanPath resolves any ".." in the text, so a path such as UserDB/../x cannot pass
            // by its beginning alone. The slash added to the base keeps out a neighbour whose name
            // merely starts with UserDB.
            const QString base = QDir::cleanPath(TestEnv::programFolder() + QStringLiteral("/XML/UserDB"));
            EXPECT_TRUE(QDir::cleanPath(doc.dbFolder).startsWith(base + u'/')) << doc.dbFolder.toStdString();
            // The database name is the standard's name followed by the year without a separator,
            // here 要領2024.
            EXPECT_EQ(doc.dbName, c.standard + c.year);
        } else {
            EXPECT_TRUE(doc.dbFolder.isEmpty());
            // A refusal comes before anything is written to the document, so the marker text is
            // still there.
            EXPECT_EQ(doc.dbName, QStringLiteral("unchanged"));
        }
    }
}
