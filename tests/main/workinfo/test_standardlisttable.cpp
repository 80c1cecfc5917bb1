// The catalogue of delivery standards ("StandardList.mdb"): the shipped editions with their
// folders and file names, and the reader's rules on a catalogue made here.
#include "database.h"
#include "standardlisttable.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Ends in a slash, as the other folders handed to SetFolder in these tests do, because the
// catalogue's path is formed by putting fileName() straight after the folder.
QString treeFolder() { return TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/"); }

// Reads from the current row on and never rewinds, so it belongs directly after a successful open.
// A row that fails to read fails the expectation but is still appended, so the size of the result
// equals the record count. The recordset stays open; closing it is left to the caller.
QList<StandardRecord> readAll(CStandardListTable& t)
{
    QList<StandardRecord> out;
    // The count is taken once, before the first step. MoveNext also runs after the last row, so
    // the recordset is left past its end.
    for (int i = 0, n = t.GetRecordCount(); i < n; ++i, t.MoveNext()) {
        StandardRecord r;
        EXPECT_EQ(t.ReadStandard(&r), 0);
        out << r;
    }
    return out;
}

}  // namespace

TEST(StandardList, ShippedEditionsWithTheirFoldersAndFiles)
{
    TestEnv::seedProgramFolder();
    CStandardListTable t;
    ASSERT_EQ(t.SetFolder(treeFolder()), 0);
    ASSERT_EQ(t.OpenOrdered(dbOpenSnapshot, dbReadOnly), 0);
    // A second open while a recordset is open is refused and must leave the first one usable:
    // readAll below still reads the rows of OpenOrdered.
    EXPECT_EQ(t.OpenWithPublishers(dbOpenSnapshot, dbReadOnly), DAO_RECORDSET_EXISTS);
    const QList<StandardRecord> ordered = readAll(t);
    // With the argument 1 the database is closed along with the recordset, which the next line
    // checks. The name lookups in the loop below start from this closed state.
    t.CloseRecordset(1);
    EXPECT_FALSE(t.IsDatabaseOpen());

    // Holds only what differs between the two editions; everything else is compared with literals
    // in the loop.
    struct Expected {
        int id;
        QString issueYear, constructionDtd;
    };
    const Expected expected[] = {{1, QStringLiteral("平成28年3月"), QStringLiteral("INDEX_C04.DTD")},
                                 {2, QStringLiteral("令和5年3月"), QStringLiteral("INDEX_C05.DTD")}};
    // An assertion rather than an expectation, because the loop indexes ordered[0] and ordered[1].
    ASSERT_EQ(ordered.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const StandardRecord& r = ordered[i];
        SCOPED_TRACE(r.IssueYear.toStdString());
        EXPECT_EQ(r.StandardID, expected[i].id);
        EXPECT_EQ(r.IssueYear, expected[i].issueYear);
        EXPECT_EQ(r.StandardName, QStringLiteral("デジタル写真管理情報基準"));
        EXPECT_EQ(r.PublisherClassifiedName, QStringLiteral("国"));
        EXPECT_EQ(r.PublisherName, QStringLiteral("国土交通省"));
        EXPECT_EQ(r.PublisherID, 1);
        EXPECT_EQ(r.MakeFormat, 0);
        EXPECT_EQ(r.DateDataFormat, QStringLiteral("-"));
        EXPECT_EQ(r.ConstructionInfoDispTab, 63);
        // Order has the same value as the id in both editions, 1 and 2, so the ordered query lists
        // 平成28年3月 before 令和5年3月.
        EXPECT_EQ(r.Order, expected[i].id);

        // A maker's standard lives in the folders named after it.
        const QString rel = r.PublisherClassifiedName + QLatin1Char('/') + r.PublisherName + QLatin1Char('/') +
                            r.StandardName + QLatin1Char('/') + r.IssueYear;
        // Database and delivery files use the same relative path under two roots. For the first
        // edition rel is 国/国土交通省/デジタル写真管理情報基準/平成28年3月, once below MakerDB and once below
        // MakerFolder.
        const QString dbFolder = TestEnv::programFolder() + QStringLiteral("/XML/MakerDB/") + rel;
        const QString xmlFolder = TestEnv::programFolder() + QStringLiteral("/XML/MakerFolder/") + rel;
        // The file name is the standard's name and its year with nothing between them, as in
        // デジタル写真管理情報基準平成28年3月.MDB.
        EXPECT_TRUE(QFileInfo(dbFolder + QLatin1Char('/') + r.StandardName + r.IssueYear + QStringLiteral(".MDB")).isFile());
        EXPECT_TRUE(QFileInfo(dbFolder + QStringLiteral("/Check.ini")).isFile());

        QString dateFormat, constructionXml, photoXml;
        // The lookup goes by the four names instead of the id and needs no open recordset: it
        // opens the catalogue itself and has closed it again on return, as the IsDatabaseOpen
        // check shows.
        EXPECT_EQ(t.FindDeliverFileNames(r.PublisherClassifiedName, r.PublisherName, r.StandardName, r.IssueYear,
                                         &dateFormat, &constructionXml, &photoXml),
                  0);
        EXPECT_EQ(dateFormat, QStringLiteral("-"));
        EXPECT_EQ(constructionXml, QStringLiteral("INDEX_C.XML"));
        EXPECT_EQ(photoXml, QStringLiteral("PHOTO.XML"));
        EXPECT_FALSE(t.IsDatabaseOpen());
        EXPECT_TRUE(QFileInfo(xmlFolder + QLatin1Char('/') + constructionXml).isFile());
        // Both editions name their index INDEX_C.XML, so the DTD beside it is what tells them
        // apart: INDEX_C04.DTD for the first and INDEX_C05.DTD for the second.
        EXPECT_TRUE(QFileInfo(xmlFolder + QLatin1Char('/') + expected[i].constructionDtd).isFile());
        EXPECT_TRUE(QFileInfo(xmlFolder + QStringLiteral("/PHOTO/") + photoXml).isFile());
        EXPECT_TRUE(QFileInfo(xmlFolder + QStringLiteral("/PHOTO/PHOTO05.DTD")).isFile());
    }

    // The same standards through the query with both PublisherID columns.
    ASSERT_EQ(t.OpenWithPublishers(dbOpenSnapshot, dbReadOnly), 0);
    const QList<StandardRecord> all = readAll(t);
    t.CloseRecordset(1);
    // Guards the access to all[1] below.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].PublisherID, 1);
    EXPECT_EQ(all[1].PublisherName, QStringLiteral("国土交通省"));
}

// A lookup that matches nothing is no error: it returns 0 and leaves the three outputs as they
// were. Quotes inside a name are part of the text to compare and must not change the condition of
// the query.
TEST(StandardList, LookupByNamesBindsTheNames)
{
    TestEnv::seedProgramFolder();
    CStandardListTable t;
    t.SetFolder(treeFolder());
    // The four names stand in the order in which FindDeliverFileNames takes them; what is the
    // label shown when a case fails.
    struct Case {
        const char* what;
        QString classified, publisher, name, year;
    };
    // Each case alters one name and keeps the other three as in the shipped 平成28年3月 edition, so
    // the altered name alone keeps the row from matching.
    const Case cases[] = {
        {"no such standard", QStringLiteral("国"), QStringLiteral("国土交通省"), QStringLiteral("その他基準"),
         QStringLiteral("平成28年3月")},
        {"quote in a name", QStringLiteral("国\" OR \"\"=\""), QStringLiteral("国土交通省"),
         QStringLiteral("デジタル写真管理情報基準"), QStringLiteral("平成28年3月")},
        {"injected condition", QStringLiteral("国"), QStringLiteral("国土交通省"), QStringLiteral("x\" OR 1=1 OR \"\"=\""),
         QStringLiteral("平成28年3月")},
        {"long name", QStringLiteral("国"), QString(3000, QChar(0x6f22)), QStringLiteral("デジタル写真管理情報基準"),
         QStringLiteral("平成28年3月")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three different letters let one comparison cover all outputs: the joined text is still
        // "abc" only if none was overwritten, cleared or swapped.
        QString a = QStringLiteral("a"), b = QStringLiteral("b"), p = QStringLiteral("c");
        EXPECT_EQ(t.FindDeliverFileNames(c.classified, c.publisher, c.name, c.year, &a, &b, &p), 0);
        EXPECT_EQ(a + b + p, QStringLiteral("abc"));
    }
}

TEST(StandardList, CatalogueRules)
{
    // Missing catalogue: every open gives the missing-file code.
    {
        CStandardListTable t;
        t.SetFolder(TestEnv::root() + QStringLiteral("/nowhere/"));
        EXPECT_EQ(t.OpenOrdered(dbOpenSnapshot, dbReadOnly), DAO_FILE_NOT_FOUND);
        EXPECT_EQ(t.OpenWithPublishers(dbOpenSnapshot, dbReadOnly), DAO_FILE_NOT_FOUND);
        // One empty string serves as every name and every output, since only the return code
        // counts here.
        QString x;
        EXPECT_EQ(t.FindDeliverFileNames(x, x, x, x, &x, &x, &x), DAO_FILE_NOT_FOUND);
        StandardRecord r;
        EXPECT_EQ(t.ReadStandard(&r), DAO_NO_RECORDSET);
        // The null argument is reported ahead of the missing recordset: none is open here either,
        // yet the code differs from the one on the line before.
        EXPECT_EQ(t.ReadStandard(nullptr), DAO_NULL_ARGUMENT);
    }

    // A catalogue of our own: one complete standard and one with Null columns.
    const QString folder = TestEnv::root() + QStringLiteral("/cat/");
    QDir().mkpath(folder);
    {
        // The writing handle lives only inside this block, so it is gone before the reader opens
        // the same file.
        db::Database::create(folder + CStandardListTable::fileName());
        db::Database d;
        d.open(folder + CStandardListTable::fileName());
        using T = db::FieldType;
        db::TableDef select(QStringLiteral("TBL_STANDARD_ID_SELECT"));
        // The first element is spelled as std::pair because the braced ones after it take their
        // type from it. The order of the columns matters, since the INSERT statements below give
        // their values by position. This table says PublishClassifiedID where the class table says
        // PublisherClassifiedID.
        for (auto [n, type] : {std::pair{"StandardID", T::Long}, {"StandardName", T::Text}, {"IssueYear", T::Text},
                               {"PublishClassifiedID", T::Integer}, {"PublisherID", T::Long}, {"Classified", T::Integer},
                               {"MakeFormat", T::Integer}, {"DateDataFormat", T::Text}, {"ConstructionInfoDispTab", T::Integer},
                               {"ReferenceDataKind", T::Integer}, {"Order", T::Long}})
            select.appendField({QString::fromLatin1(n), type});
        d.createTable(select);
        db::TableDef cls(QStringLiteral("TBL_STANDARD_ID_PUBLISHER_CLASSIFIED"));
        cls.appendField({QStringLiteral("PublisherClassifiedID"), T::Integer});
        cls.appendField({QStringLiteral("PublisherClassifiedName"), T::Text});
        d.createTable(cls);
        db::TableDef pub(QStringLiteral("TBL_STANDARD_ID_PUBLISHER"));
        pub.appendField({QStringLiteral("PublisherID"), T::Long});
        pub.appendField({QStringLiteral("PublisherName"), T::Text});
        d.createTable(pub);
        db::TableDef del(QStringLiteral("TBL_STANDARD_ID_DELIVER"));
        // The deliver table has no date format; that comes from DateDataFormat in the select
        // table. QuistalFileName is the column behind the third output of the lookup, as the P.XML
        // stored below shows.
        for (const char* n : {"StandardID"}) del.appendField({QString::fromLatin1(n), T::Long});
        for (const char* n : {"ConstructionXMLFileName", "QuistalFileName"}) del.appendField({QString::fromLatin1(n), T::Text});
        d.createTable(del);
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_PUBLISHER_CLASSIFIED VALUES (2, ?)"), {QStringLiteral("地方")});
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_PUBLISHER VALUES (7, ?)"), {QStringLiteral("某県")});
        // By position: id 5, class 2, publisher 7, Classified 1, MakeFormat 1, date format "/",
        // tab value 3, ReferenceDataKind 1, Order 2. This is the row without Nulls.
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_SELECT VALUES (5, ?, ?, 2, 7, 1, 1, ?, 3, 1, 2)"),
                  {QStringLiteral("県基準"), QStringLiteral("2020"), QStringLiteral("/")});
        // Row 6 has Null in IssueYear, MakeFormat, DateDataFormat, ReferenceDataKind and Order.
        // Its Classified is 0, which brings it ahead of row 5 although it is inserted later.
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_SELECT VALUES (6, ?, NULL, 2, 7, 0, NULL, NULL, 1, NULL, NULL)"),
                  {QStringLiteral("県\"基準\"")});
        // Only standard 6 gets a delivery row, with a Null index name and a photo name, so one
        // lookup can show both a kept and a replaced output.
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_DELIVER VALUES (6, NULL, ?)"), {QStringLiteral("P.XML")});
    }
    CStandardListTable t;
    t.SetFolder(folder);
    ASSERT_EQ(t.OpenOrdered(dbOpenSnapshot, dbReadOnly), 0);
    const QList<StandardRecord> rows = readAll(t);
    t.CloseRecordset(1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].StandardID, 6);  // Classified 0 before 1
    EXPECT_EQ(rows[0].StandardName, QStringLiteral("県\"基準\""));
    // Null text reads as an empty string, and the Null numbers checked below read as 0.
    EXPECT_TRUE(rows[0].IssueYear.isEmpty());
    EXPECT_EQ(rows[0].MakeFormat, 0);
    EXPECT_EQ(rows[0].Order, 0);
    EXPECT_EQ(rows[0].ReferenceDataKind, 0);
    EXPECT_EQ(rows[0].PublisherID, 7);
    EXPECT_EQ(rows[1].StandardID, 5);
    EXPECT_EQ(rows[1].MakeFormat, 1);
    EXPECT_EQ(rows[1].DateDataFormat, QStringLiteral("/"));
    EXPECT_EQ(rows[1].ReferenceDataKind, 1);

    // A standard whose name holds quotes is found by it; Null columns leave the outputs.
    QString date = QStringLiteral("d"), cxml = QStringLiteral("c"), pxml = QStringLiteral("p");
    // IssueYear is Null, so no equality can match: nothing is found.
    EXPECT_EQ(t.FindDeliverFileNames(QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral("県\"基準\""), QString(),
                                     &date, &cxml, &pxml),
              0);
    EXPECT_EQ(pxml, QStringLiteral("p"));
    {
        db::Database d;
        d.open(folder + CStandardListTable::fileName());
        // With a year in the row the comparison has something to equal; in SQL a comparison with
        // Null is never true, whatever value is passed.
        d.execute(QStringLiteral("UPDATE TBL_STANDARD_ID_SELECT SET IssueYear = ? WHERE StandardID = 6"), {QStringLiteral("R2")});
    }
    EXPECT_EQ(t.FindDeliverFileNames(QStringLiteral("地方"), QStringLiteral("某県"), QStringLiteral("県\"基準\""),
                                     QStringLiteral("R2"), &date, &cxml, &pxml),
              0);
    // The row is found now, but its Null date format and Null index name leave "d" and "c"
    // standing, and only the photo name is replaced.
    EXPECT_EQ(date, QStringLiteral("d"));
    EXPECT_EQ(cxml, QStringLiteral("c"));
    EXPECT_EQ(pxml, QStringLiteral("P.XML"));

    // Empty catalogue: the open succeeds with no rows.
    {
        db::Database d;
        d.open(folder + CStandardListTable::fileName());
        // Publishers, classes and the delivery row stay in place; without a row in the select
        // table the query still yields nothing.
        d.execute(QStringLiteral("DELETE FROM TBL_STANDARD_ID_SELECT"));
    }
    ASSERT_EQ(t.OpenWithPublishers(dbOpenSnapshot, dbReadOnly), 0);
    EXPECT_EQ(t.GetRecordCount(), 0);
    t.CloseRecordset(1);
}
