// Folder counts, folder photo lists, folder assignment and renaming on a small photo database
// whose counts are known by hand.
#include "daodatabasepool.h"
#include "photodbtestutil.h"
#include "itemdbfixture.h"
#include "photofolderquery.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace pdbtest;

namespace {
// TBL_PHOTO_MAIN with the columns the folder operations use.
void makePhotoFile(const QString& file)
{
    using T = db::FieldType;
    db::Database::create(file);
    db::Database d;
    d.open(file);
    db::TableDef t(QStringLiteral("TBL_PHOTO_MAIN"));
    t.appendField({QStringLiteral("PhotoID"), T::Long});
    t.appendField({QStringLiteral("PhotoFileName"), T::Text, 255});
    // These are the only link and folder columns here: there is no PrePhotoID and no custom-order
    // link, so the relinking of chains is tested at the end of the file on a fuller schema.
    for (const char* c : {"FolderIDAssort", "FolderIDCustom", "FolderIDPosition", "FolderIDDate", "NecessaryItemInput", "NextPhotoID"})
        t.appendField({QString::fromLatin1(c), T::Long});
    t.appendField({QStringLiteral("ID_6"), T::Date});
    for (const char* c : {"ID_19", "ID_18", "ID_1", "ID_2", "ID_3", "ID_4", "ID_5"}) t.appendField({QString::fromLatin1(c), T::Text, 255});
    t.appendField({QStringLiteral("ID_7"), T::Memo});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("PhotoID")}, true, true});
    d.createTable(t);
    // id, file, assort, custom, position, date folder, necessary, date, 19, 18, 1, 5
    struct Row {
        int id;
        const char* file;
        int a, c, p, dt, nec;
        // A null pointer here becomes a Null date in ID_6, which is what puts photo 3 in the
        // folder without a date.
        const char* date;
        const char* l19;
        const char* l18;
        const char* l1;
        const char* loc;
    };
    // Each row breaks one rule. Row 4 repeats row 1 without a file, so a count that forgot the
    // file check would give 3 instead of 2 for folder 10; row 5 is in the trash of all four trees.
    const Row rows[] = {
        {1, "a.jpg", 10, 100, 1, 0, 1, "2009-04-15 00:00:00", "工種A", "種別", "細別", "P1"},
        {2, "b.jpg", 10, 100, 1, 0, 0, "2009-04-15 00:00:00", "工種A", "種別", "細別", "P1"},
        {3, "c.jpg", 11, 101, 2, 0, 1, nullptr, "工種A", "種別2", "", "P2"},
        {4, "", 10, 100, 1, 0, 1, "2009-04-15 00:00:00", "工種A", "種別", "細別", "P1"},  // no file: in no count
        {5, "e.jpg", -2, -2, -2, -2, 1, "2009-04-16 00:00:00", "工種A", "種別", "細別", "P1"},  // trash
        {6, "f.jpg", 12, 102, 2, 0, 0, "2009-04-16 00:00:00", "工種B", "", "", "P2"},
    };
    // ID_2, ID_3 and ID_4 are stored as empty texts, while NextPhotoID and ID_7 are not named and
    // stay Null. A missing date is bound as a null QDateTime, so it keeps its type.
    for (const Row& r : rows)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, FolderIDAssort, FolderIDCustom, "
                                 "FolderIDPosition, FolderIDDate, NecessaryItemInput, ID_6, ID_19, ID_18, ID_1, ID_2, ID_3, "
                                 "ID_4, ID_5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', ?)"),
                  {r.id, QString::fromUtf8(r.file), r.a, r.c, r.p, r.dt, r.nec,
                   r.date ? QVariant(QDateTime::fromString(QString::fromLatin1(r.date), QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                          : QVariant(QMetaType(QMetaType::QDateTime)),
                   QString::fromUtf8(r.l19), QString::fromUtf8(r.l18), QString::fromUtf8(r.l1), QString::fromUtf8(r.loc)});
}

using Counts = QMap<qint32, qint32>;

// Takes the opening method and the matching getter as member pointers, so one loop serves the
// category, custom and position trees. It closes the recordset at the end, because the next open
// would otherwise be refused.
Counts readCounts(CPhotoFolderQuery& t, int (CPhotoFolderQuery::*open)(), int (CPhotoFolderQuery::*get)(qint32*, qint32*))
{
    Counts out;
    EXPECT_EQ((t.*open)(), 0);
    if (t.GetRecordCount() > 0)
        for (int rc = t.MoveFirst(); rc == 0; rc = t.MoveNext()) {
            qint32 f = 0, c = 0;
            EXPECT_EQ((t.*get)(&f, &c), 0);
            // The folder number is the key, so the comparison with the expected map does not
            // depend on the order of the rows.
            out[f] = c;
        }
    t.CloseRecordset(0);
    return out;
}

// `open` is the result of an opening call written in the argument list, so the query is already
// open on `t` when the body starts. The ids are returned in recordset order and the recordset is
// closed for the next query.
QList<qint32> orderOf(CPhotoFolderQuery& t, int open)
{
    QList<qint32> out;
    EXPECT_EQ(open, 0);
    if (t.GetRecordCount() > 0)
        for (int rc = t.MoveFirst(); rc == 0; rc = t.MoveNext()) {
            // Zero is the id of no photo in these tests, so a read that left the variable
            // untouched would show up in the compared list.
            qint32 id = 0;
            t.GetRecordsetEx()->GetFieldLong(QStringLiteral("PhotoID"), &id);
            out << id;
        }
    t.CloseRecordset(0);
    return out;
}

// The photo ids of the open query, ascending.
QList<qint32> queryIds(CPhotoFolderQuery& t, int open)
{
    // Used where the order of the rows is not part of what is being tested; orderOf is called
    // directly where it is.
    QList<qint32> out = orderOf(t, open);
    std::sort(out.begin(), out.end());
    return out;
}

class PhotoFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = path(QStringLiteral("Photo.mdb"));
        makePhotoFile(file);
        ASSERT_EQ(pool.OpenWorkspace(), 0);
        t.SetFolder(TestEnv::root() + QLatin1Char('/'));
        // `t` works on the database handed out by the pool, not on one it opened itself. That is
        // why CommitAll and RollbackAll on the pool decide over the changes made through `t`.
        ASSERT_EQ(t.AttachDatabase(pool.GetDatabase(file)), 0);
    }
    QString file;
    // Declared before `t`, so it is destroyed after it: the query object never outlives the pool
    // whose database it uses.
    CDaoDatabasePool pool;
    CPhotoFolderQuery t;
};
}  // namespace

TEST_F(PhotoFolders, CountsMatchAHandCount)
{
    using Q = CPhotoFolderQuery;
    // Folder 10 counts photos 1 and 2 but not 4, which has no file. The trash is reported as a
    // folder of its own under -2, with photo 5.
    EXPECT_EQ(readCounts(t, &Q::OpenCategoryFolderCounts, &Q::GetCategoryFolderCount), (Counts{{10, 2}, {11, 1}, {12, 1}, {-2, 1}}));
    EXPECT_EQ(readCounts(t, &Q::OpenCustomFolderCounts, &Q::GetCustomFolderCount), (Counts{{100, 2}, {101, 1}, {102, 1}, {-2, 1}}));
    EXPECT_EQ(readCounts(t, &Q::OpenPositionFolderCounts, &Q::GetPositionFolderCount), (Counts{{1, 2}, {2, 2}, {-2, 1}}));

    // Dates: 15 April twice, 16 April once (the trash is left out), one photo without a date.
    ASSERT_EQ(t.OpenDateFolderCounts(), 0);
    QMap<QString, qint32> dates;
    for (int rc = t.MoveFirst(); rc == 0; rc = t.MoveNext()) {
        // The ones make sure the getter really writes every part: for the photo without a date all
        // six must come back as 0, giving the key "0-0-0 000".
        DbDateTime d{1, 1, 1, 1, 1, 1};
        qint32 c = 0;
        ASSERT_EQ(t.GetDateFolderCount(&d, &c), 0);
        // The time parts are joined without separators, so midnight reads "000".
        dates[QStringLiteral("%1-%2-%3 %4%5%6").arg(d.year).arg(d.month).arg(d.day).arg(d.hour).arg(d.minute).arg(d.second)] = c;
    }
    t.CloseRecordset(0);
    EXPECT_EQ(dates, (QMap<QString, qint32>{{"2009-4-15 000", 2}, {"2009-4-16 000", 1}, {"0-0-0 000", 1}}));
    qint32 trash = 0;
    ASSERT_EQ(t.OpenDateTrashCount(), 0);
    // The count is read without a MoveFirst, since the opened recordset already stands on its
    // first row.
    ASSERT_EQ(t.GetTrashCount(&trash), 0);
    t.CloseRecordset(0);
    EXPECT_EQ(trash, 1);

    // One folder's count; the no-date folder by Is Null.
    qint32 f = 0, c = 0;
    ASSERT_EQ(t.OpenCategoryFolderCount(10), 0);
    ASSERT_EQ(t.GetCategoryFolderCount(&f, &c), 0);
    EXPECT_EQ(c, 2);
    // A second query is refused while one is open, so each opening call needs its CloseRecordset
    // before the next.
    EXPECT_EQ(t.OpenCategoryFolderCount(11), DAO_RECORDSET_EXISTS);
    t.CloseRecordset(0);
    DbDateTime d;
    ASSERT_EQ(t.OpenDateFolderCount(DbDateTime{2009, 4, 15, 0, 0, 0}), 0);
    ASSERT_EQ(t.GetDateFolderCount(&d, &c), 0);
    EXPECT_EQ(c, 2);
    t.CloseRecordset(0);

    QList<ItemDefinition> defs;
    EXPECT_EQ(t.OpenNecessaryCounts(nullptr), DAO_NULL_ARGUMENT);
    // An empty definition list is accepted; only a null pointer is refused.
    ASSERT_EQ(t.OpenNecessaryCounts(&defs), 0);
    Counts necessary;
    for (int rc = t.MoveFirst(); rc == 0; rc = t.MoveNext()) {
        // The rows have the same shape as the category counts, so the same getter reads them.
        ASSERT_EQ(t.GetCategoryFolderCount(&f, &c), 0);
        necessary[f] = c;
    }
    t.CloseRecordset(0);
    // Only photos with NecessaryItemInput 1 and a file count: 1, 3 and 5. Photo 4 has the mark but
    // no file, and folder 12 has no marked photo, so it has no row at all rather than a zero.
    EXPECT_EQ(necessary, (Counts{{10, 1}, {11, 1}, {-2, 1}}));

    // Lists: the category list keeps the row without a file; position, date and trash lists do not.
    EXPECT_EQ(queryIds(t, t.OpenCategoryFolderPhotos(10)), (QList<qint32>{1, 2, 4}));
    EXPECT_EQ(queryIds(t, t.OpenPositionFolderPhotos(1)), (QList<qint32>{1, 2}));
    EXPECT_EQ(queryIds(t, t.OpenDateFolderPhotos(DbDateTime{})), (QList<qint32>{3}));
    // Photo 5 has the same date but lies in the date trash, so only photo 6 is listed.
    EXPECT_EQ(queryIds(t, t.OpenDateFolderPhotos(DbDateTime{2009, 4, 16, 0, 0, 0})), (QList<qint32>{6}));
    EXPECT_EQ(queryIds(t, t.OpenDateTrashPhotos()), (QList<qint32>{5}));
}

TEST_F(PhotoFolders, MissingItemQuery)
{
    ItemDefinition text, date, other;
    text.ItemID = 4;
    text.DBTableName = QStringLiteral("T");
    date.ItemID = 6;
    date.DataType = 8;
    date.DBTableName = QStringLiteral("T");
    // Placed between the two items of table T, this one belongs to table U and must leave no trace
    // in the query for T.
    other.ItemID = 9;
    other.DBTableName = QStringLiteral("U");
    QList<ItemDefinition> defs = {text, other, date};
    QString sql;
    ASSERT_EQ(CPhotoFolderQuery::BuildMissingItemQuery(&defs, QStringLiteral("T"), &sql), 0);
    // A text item counts as missing when it is Null or empty; the item with DataType 8 is only
    // tested for Null. The parts are joined with AND, so a photo is listed only if every one of
    // these items is missing.
    EXPECT_EQ(sql, QStringLiteral("SELECT DISTINCT T.PhotoID FROM T WHERE (T.ID_4 Is Null OR T.ID_4 = \"\") AND (T.ID_6 Is Null)"));
    // The list holds copies, so the change has to be made to defs[2]; changing `date` would have
    // no effect. Category 2 puts a condition in front that requires a filled ID_1136.
    defs[2].PhotoInfoCategory = 2;
    ASSERT_EQ(CPhotoFolderQuery::BuildMissingItemQuery(&defs, QStringLiteral("T"), &sql), 0);
    EXPECT_TRUE(sql.contains(QStringLiteral("WHERE (T.ID_1136 Is Not Null AND T.ID_1136 <> \"\") AND (T.ID_4")));
    EXPECT_EQ(CPhotoFolderQuery::BuildMissingItemQuery(nullptr, QStringLiteral("T"), &sql), DAO_NULL_ARGUMENT);
}

TEST_F(PhotoFolders, AssignRenameSaveAndRollback)
{
    QList<qint32> titled;
    // With the link set to 1 the title ID_4 follows the third level, so the assignment below also
    // writes that level's text into ID_4.
    t.SetPhotoTitleLink(1);
    t.SetTitleChangedHandler([&](const QList<qint32>& p) { titled = p; });
    // The third level contains a double quote, a bar and an apostrophe, characters that would
    // break a statement in which the text was pasted as a literal.
    CategoryFolderValues folder{11, {QStringLiteral("工種A"), QStringLiteral("種別2"), QStringLiteral("x\"|'"), QString(), QString()}};
    const QList<qint32> moved = {1, 2};
    ASSERT_EQ(t.AssignCategoryFolder(&folder, &moved), 0);
    EXPECT_EQ(titled, moved);
    EXPECT_EQ(queryIds(t, t.OpenCategoryFolderPhotos(11)), (QList<qint32>{1, 2, 3}));
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toString(),
              QStringLiteral("x\"|'"));

    // Renaming level 2 ("種別2" -> "新") rewrites every photo of the folder and below.
    qint32 count = -1;
    QList<qint32> found;
    // The deepest filled level is the one renamed, here the second. The empty levels below it do
    // not restrict the match: photos 1 and 2 have a third level from the assignment above and
    // photo 3 has none, yet all three are found.
    CategoryFolderValues renamed{11, {QStringLiteral("工種A"), QStringLiteral("種別2"), QString(), QString(), QString()}};
    ASSERT_EQ(t.AllUpdateAssortFolderName(&renamed, QStringLiteral("新"), &count, &found), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(found, (QList<qint32>{1, 2, 3}));
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_18 = '新'")).toInt(), 3);

    // This is the state the rollback further down returns to, with the assignment and the rename
    // to "新" in it.
    ASSERT_EQ(pool.CommitAll(), 0);

    // A location renamed; a date folder deleted leaves a proper empty date (Null).
    ASSERT_EQ(t.AllUpdatePointFolderName(QStringLiteral("P2"), QStringLiteral("P'2"), &count, &found), 0);
    EXPECT_EQ(count, 2);
    // A new date of 0, 0, 0 means the date is taken away.
    ASSERT_EQ(t.AllUpdateDateFolderName(DbDateTime{2009, 4, 15, 0, 0, 0}, 0, 0, 0), 0);
    // The three are photos 1, 2 and 3. Photo 4 had the same date but has no file, so it keeps it;
    // otherwise the count would be 4.
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_6 Is Null")).toInt(), 3);
    EXPECT_EQ(queryIds(t, t.OpenDateFolderPhotos(DbDateTime{})), (QList<qint32>{1, 2, 3}));
    ASSERT_EQ(t.AssignDateValue(QStringLiteral("2010/1/2"), &moved, 0, 0), 0);
    EXPECT_EQ(queryIds(t, t.OpenDateFolderPhotos(DbDateTime{2010, 1, 2, 0, 0, 0})), (QList<qint32>{1, 2}));
    EXPECT_EQ(t.AssignDateValue(QStringLiteral("not a date"), &moved, 0, 0), DAO_NULL_ARGUMENT);
    const QList<qint32> toTrash = {3};
    // Moving to position folder -2 also puts the photo in the date trash, as the next list shows.
    ASSERT_EQ(t.AssignPositionFolder(-2, QString(), &toTrash), 0);
    EXPECT_EQ(queryIds(t, t.OpenDateTrashPhotos()), (QList<qint32>{3, 5}));
    ASSERT_EQ(t.AssignCustomFolder(101, {{5, QStringLiteral("P9")}}, &toTrash), 0);  // back out of the date trash
    EXPECT_EQ(queryIds(t, t.OpenDateTrashPhotos()), (QList<qint32>{5}));

    // Rollback returns exactly the last save.
    ASSERT_EQ(pool.RollbackAll(), 0);
    // Only photo 3 had no date at the commit, and photos 3 and 6 have their location "P2" back, so
    // the date and location changes made since are undone together.
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_6 Is Null")).toInt(), 1);
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_5 = 'P2'")).toInt(), 2);
    EXPECT_EQ(queryIds(t, t.OpenDateTrashPhotos()), (QList<qint32>{5}));
    t.CloseDatabase();
    ASSERT_EQ(pool.CloseAll(), 0);
    // The file is read after the pool has been closed, which shows that the committed rename
    // reached the file and was not lost with the rollback.
    EXPECT_EQ(readScalar(file, QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_18 = '新'")).toInt(), 3);
}

// Texts that look like placeholders are values like any other: stored as typed by a folder
// rename, an assignment and a custom rename, and matched as typed by the next rename.
TEST_F(PhotoFolders, PlaceholderLikeTextsAreStoredAsTyped)
{
    t.SetPhotoTitleLink(1);
    auto value = [&](const char* column, int id) {
        return t.GetDatabase()
            ->scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(QLatin1String(column)), {id})
            .toString();
    };
    // Holds the current name of the third level. Each round renames from it and then stores the
    // new name in it, so every text but the last is also used as the value to match: "%1" is first
    // written, then searched for when it becomes "%2".
    QString old = QStringLiteral("細別");
    for (const char* text : {"%1", "%2", "%3", "%%", "100%3", "A%3B", "%COND%", "x\"%1|%2'"}) {
        const QString name = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        // Level 3 renamed, and with the title linked to it the title too: photos 1, 2 and 5.
        qint32 count = -1;
        CategoryFolderValues folder{10, {QStringLiteral("工種A"), QStringLiteral("種別"), old, QString(), QString()}};
        EXPECT_EQ(t.AllUpdateAssortFolderName(&folder, name, &count, nullptr), 0);
        // Checks level and title in one condition. Photo 5 is renamed although it is in the trash;
        // photo 4 has no file and keeps "細別".
        EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_1 = ? AND ID_4 = ?"),
                                          {name, name}).toInt(), 3);
        old = name;

        const QList<qint32> six = {6};
        CategoryFolderValues assigned{12, {name, name + QStringLiteral("!"), QString(), QString(), QString()}};
        EXPECT_EQ(t.AssignCategoryFolder(&assigned, &six), 0);
        EXPECT_EQ(value("ID_19", 6), name);
        EXPECT_EQ(value("ID_18", 6), name + QStringLiteral("!"));

        QList<qint32> found;
        // Finds photos by ID_19 and writes ID_5. Only photo 6 was given this name as its first
        // level, so it is the only one found, and the "?" tells the new value from the ones
        // written before.
        EXPECT_EQ(t.AllUpdateCustomFolderName({{19, name}}, 5, name + QStringLiteral("?"), &count, &found), 0);
        EXPECT_EQ(found, QList<qint32>{6});
        EXPECT_EQ(value("ID_5", 6), name + QStringLiteral("?"));
    }
}

TEST_F(PhotoFolders, SortedListsAndItemTexts)
{
    // Location ascending, date descending, then PhotoID; an empty key is skipped.
    const QList<PhotoSortKey> keys = {{QStringLiteral("ID_5"), 0}, {QString(), 1}, {QStringLiteral("ID_6"), 1}};
    // Under P1 the later date puts 5 first, then 1, 2 and 4 tie and fall back to PhotoID. Under P2
    // photo 6 comes before 3, whose Null date sorts last when descending. This list filters out
    // neither the missing file nor the trash.
    EXPECT_EQ(orderOf(t, t.OpenPhotoMainSorted(&keys, t.GetDatabase())), (QList<qint32>{5, 1, 2, 4, 6, 3}));
    const QList<PhotoSortKey> none;
    EXPECT_EQ(orderOf(t, t.OpenPhotoMainSorted(&none, t.GetDatabase())), (QList<qint32>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t.OpenPhotoMainSorted(nullptr, t.GetDatabase()), DAO_NULL_ARGUMENT);

    // A Memo column sorts by its first 255 characters.
    t.GetDatabase()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_7 = ? WHERE PhotoID = 1"), {QString(300, u'b')});
    t.GetDatabase()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_7 = ? WHERE PhotoID = 2"), {QString(300, u'a')});
    // Equal to photo 2 in the first 255 characters and larger in the 256th. A sort on the whole
    // text, descending, would put 4 before 2; cut at 255 they tie and PhotoID gives 1, 2, 4.
    t.GetDatabase()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_7 = ? WHERE PhotoID = 4"), {QString(255, u'a') + u'c'});
    const QList<PhotoSortKey> memo = {{QStringLiteral("ID_7"), 1}};
    EXPECT_EQ(orderOf(t, t.OpenCategoryFolderSorted(10, &memo, nullptr)), (QList<qint32>{1, 2, 4}));
    const QList<PhotoSortKey> unknown = {{QStringLiteral("NoSuchColumn"), 0}};
    // An unknown sort column is reported as an error instead of being skipped like an empty key.
    EXPECT_EQ(t.OpenCustomFolderSorted(100, &unknown, nullptr), DAO_TABLE_NOT_FOUND);

    // Changeable photo items 4 and 5 in TBL_PHOTO_MAIN: one row per photo, "ID_4 ID_5".
    itemdb::ItemDb standard(QStringLiteral("std"), QStringLiteral("STD"));
    standard.add(itemdb::item(4, 1, QStringLiteral("写真タイトル")));
    standard.add(itemdb::item(5, 1, QStringLiteral("撮影箇所")));
    standard.add(itemdb::item(19, 1, QStringLiteral("工種"), 1, 0));  // not changeable
    standard.close();
    t.SetStandardFolder(standard.folder());
    // Gives photo 6 a title, so that its row shows both items joined by a space: "T" and "P2"
    // become "T P2".
    t.GetDatabase()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_4 = 'T' WHERE PhotoID = 6"));
    ASSERT_EQ(t.OpenItemTextUnion(QStringLiteral("STD")), 0);
    // One row for each photo, including the one without a file and the one in the trash.
    EXPECT_EQ(t.GetRecordCount(), 6);
    QMap<qint32, QString> texts;
    for (int rc = t.MoveFirst(); rc == 0; rc = t.MoveNext()) {
        qint32 id = 0;
        QString item;
        t.GetRecordsetEx()->GetFieldLong(QStringLiteral("PhotoID"), &id);
        t.GetRecordsetEx()->GetFieldString(QStringLiteral("Item"), &item);
        texts[id] = item;
    }
    t.CloseRecordset(0);
    EXPECT_EQ(texts[6], QStringLiteral("T P2"));
    EXPECT_EQ(t.OpenItemTextUnion(QString()), DAO_NULL_ARGUMENT);
    itemdb::ItemDb empty(QStringLiteral("std2"), QStringLiteral("E"));
    empty.close();
    t.SetStandardFolder(empty.folder());
    // A standard that exists but defines no items gives DAO_NO_ROW, which keeps it apart from the
    // missing name refused above.
    EXPECT_EQ(t.OpenItemTextUnion(QStringLiteral("E")), DAO_NO_ROW);
}

TEST_F(PhotoFolders, ChainRunHooksAndFileTimes)
{
    db::Database* d = t.GetDatabase();
    // Chain 1 -> 2 -> 4 -> end; 3 -> 6 -> 3 is broken (a loop); 5 -> 88 points at no photo.
    for (auto [id, next] : {std::pair{1, 2}, {2, 4}, {4, -1}, {3, 6}, {6, 3}, {5, 88}})
        d->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET NextPhotoID = ? WHERE PhotoID = ?"), {next, id});
    // The chain runs below work on this open recordset, so it stays open until the last of them
    // and is closed before the lists are read.
    ASSERT_EQ(t.OpenAllPhotos(), 0);
    // A first photo of -1 is an empty run: it succeeds and changes nothing.
    EXPECT_EQ(t.SetChainRunFolder(-1, -1, 50), 0);
    ASSERT_EQ(t.SetChainRunFolder(1, 2, 50), 0);  // stops at last
    // Photo 99 is not on this chain, so the run covers 2 and 4 and ends at the link -1. Photo 2
    // got folder 50 just before and now gets 51, which leaves only photo 1 in 50.
    EXPECT_EQ(t.SetChainRunFolder(2, 99, 51), 0);  // stops at the end of the chain
    // The loop 3, 6, 3 must be noticed and reported; following the links alone would never end.
    EXPECT_EQ(t.SetChainRunFolder(3, 99, 52), DAO_READ_FAILED);
    // A photo that is not there: the first one asked for, or one the chain leads to.
    EXPECT_EQ(t.SetChainRunFolder(77, 77, 52), DAO_NO_KEY);
    EXPECT_EQ(t.SetChainRunFolder(5, 99, 53), DAO_NO_KEY);
    t.CloseRecordset(0);
    EXPECT_EQ(orderOf(t, t.OpenCategoryFolderPhotos(50)), (QList<qint32>{1}));
    EXPECT_EQ(orderOf(t, t.OpenCategoryFolderPhotos(51)), (QList<qint32>{2, 4}));

    // The trash moves hand the photos to the chain hook first; a failure stops the custom move.
    QList<std::pair<QList<qint32>, int>> calls;
    int answer = 0;
    // Records every call, including the one that is made to fail, and returns `answer`, which the
    // moving method passes on as its own result.
    t.SetTrashChainHook([&](const QList<qint32>& queryIds, int which) {
        calls.append({queryIds, which});
        return answer;
    });
    const QList<qint32> one = {6};
    answer = 60;
    EXPECT_EQ(t.AssignCustomFolder(-2, {}, &one), 60);
    // The hook runs before the folder is written, so after its error 60 the photo is still in
    // custom folder 102.
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT FolderIDCustom FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toInt(), 102);
    answer = 0;
    ASSERT_EQ(t.AssignCustomFolder(-2, {}, &one), 0);
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT FolderIDDate FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toInt(), -2);
    // The last two arguments choose the direction: 1, 0 moves into the date trash and 0, 1 takes
    // the photo out again. The date text is empty because neither call sets a date.
    ASSERT_EQ(t.AssignDateValue(QString(), &one, 1, 0), 0);
    ASSERT_EQ(t.AssignDateValue(QString(), &one, 0, 1), 0);  // back into the date tree, date kept
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT FolderIDDate FROM TBL_PHOTO_MAIN WHERE PhotoID = 6")).toInt(), 0);
    // The failed custom move, the successful one and the move into the date trash make three; the
    // way back out does not call the hook. The second value tells the moves apart: 1 for custom, 3
    // for date.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].second, 1);
    EXPECT_EQ(calls[2].second, 3);

    // The file times follow a changed date, and a renamed date folder (old date).
    QList<std::pair<QStringList, QString>> times;
    t.SetFileTimesHook([&](const QStringList& files, const QString& date) { times.append({files, date}); });
    // Photo 4 has no file, so its row is passed in to show that the hook receives no empty file
    // name.
    const QList<qint32> two = {1, 4};
    ASSERT_EQ(t.AssignDateValue(QStringLiteral("2011/2/3"), &two, 0, 0), 0);
    ASSERT_EQ(t.AllUpdateDateFolderName(DbDateTime{2011, 2, 3, 0, 0, 0}, 2012, 3, 4), 0);
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[0].first, QStringList{QStringLiteral("a.jpg")});  // the row without a file is left out
    // After the rename the hook is given the date the folder had before, padded to two digits, and
    // not the new 2012/03/04.
    EXPECT_EQ(times[1].second, QStringLiteral("2011/02/03"));
    EXPECT_EQ(orderOf(t, t.OpenDateFolderPhotos(DbDateTime{2012, 3, 4, 0, 0, 0})), (QList<qint32>{1}));
}

#include "photodbfixture.h"

TEST(PhotoFolderTrash, TrashMovesRelinkBothOrdersOnTheRealSchema)
{
    const QString folder = photodb::makeWork();
    const QString file = folder + QStringLiteral("Photo.mdb");
    photodb::addDisplayItemColumns(file);
    {
        // The block ends the life of this database object before the pool opens the same file.
        db::Database d;
        d.open(file);
        // Folder 10: 1 -> 2 -> 3 in both orders; the trash (-2) holds 9.
        for (auto [id, pre, next, f] : {std::tuple{1, -1, 2, 10}, {2, 1, 3, 10}, {3, 2, -1, 10}, {9, -1, -1, -2}})
            d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, FolderIDAssort, FolderIDCustom, "
                                     "FolderIDPosition, FolderIDDate, PrePhotoID, NextPhotoID, PrePhotoIDCustom, "
                                     "NextPhotoIDCustom) VALUES (?, 'x.jpg', ?, ?, 1, 0, ?, ?, ?, ?)"),
                      {id, f, f, pre, next, pre, next});
    }
    CDaoDatabasePool pool;
    ASSERT_EQ(pool.OpenWorkspace(), 0);
    CPhotoFolderQuery t;
    t.SetFolder(folder);
    ASSERT_EQ(t.AttachDatabase(pool.GetDatabase(file)), 0);
    // Photo 2 is in the middle of its chain, so taking it out means changing the links of both
    // neighbours.
    const QList<qint32> two = {2};
    // Only the position folder is named, yet the move to -2 must take the photo out of the
    // category and custom folders too, which the loop checks in both orders.
    ASSERT_EQ(t.AssignPositionFolder(-2, QString(), &two), 0);
    for (auto order : {CPhotoDataBase::Order::Category, CPhotoDataBase::Order::Custom}) {
        QList<qint32> chain;
        ASSERT_EQ(t.ReadFolderChain(order, 10, &chain), 0);
        EXPECT_EQ(chain, (QList<qint32>{1, 3}));
        QList<qint32> trash;
        ASSERT_EQ(t.ReadFolderChain(order, -2, &trash), 0);
        // The moved photo goes to the end of the trash chain, behind 9.
        EXPECT_EQ(trash, (QList<qint32>{9, 2}));
    }
    // The trash: 9 -> 2 in both orders.
    const auto link = [&](const char* column, int id) {
        return t.GetDatabase()->scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(QLatin1String(column)), {id}).toInt();
    };
    EXPECT_EQ(link("NextPhotoID", 9), 2);
    EXPECT_EQ(link("PrePhotoID", 2), 9);
    EXPECT_EQ(link("NextPhotoIDCustom", 9), 2);
    EXPECT_EQ(link("PrePhotoIDCustom", 2), 9);
    // Photo 2 pointed to 3 before the move; as the new end of the trash it must no longer lead
    // into folder 10.
    EXPECT_EQ(link("NextPhotoID", 2), -1);
    EXPECT_EQ(t.GetDatabase()->scalar(QStringLiteral("SELECT FolderIDDate FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toInt(), -2);
}
