// Reference figures of photos in a real album's Photo.mdb: appended, read and written by number,
// deleted, swapped and renumbered across every table of the figure group, for each shipped
// edition and for a standard of the test's own whose figure group spans two tables.
#include "albumfixture.h"
#include "itemdbfixture.h"
#include "photodatabase.h"

#include <gtest/gtest.h>

#include <functional>

using album::Album;

namespace {

// A standard whose figures live in TBL_FIG (file 1136, source name 1137) and TBL_FIG_TITLE
// (title 9), keyed by No_500.
QString makeTwoTableStandard()
{
    itemdb::ItemDb items(QStringLiteral("figstd"), QStringLiteral("FIG"));
    auto figureItem = [](int id, const char* table) {
        QVariantMap m = itemdb::item(id, 1, QStringLiteral("item %1").arg(id));
        m[QStringLiteral("DBTableName")] = QString::fromLatin1(table);
        m[QStringLiteral("EnableInputCharCount")] = 100;
        m[QStringLiteral("MultiInput")] = 1;
        m[QStringLiteral("Level")] = 1;
        m[QStringLiteral("SubIndex1Item")] = 500;
        return m;
    };
    QVariantMap title = itemdb::item(4, 1, QStringLiteral("title"));
    title[QStringLiteral("EnableInputCharCount")] = 100;
    items.add(title);
    items.add(figureItem(1136, "TBL_FIG"));
    items.add(figureItem(9, "TBL_FIG_TITLE"));
    items.add(figureItem(1137, "TBL_FIG"));
    items.close();
    return items.folder();
}

struct Layout {
    QString figureTable, titleTable, key;
};

// Figures of a photo: number, file and title, in number order.
void addFigures(const Album& a, const Layout& l, qint32 photo, const QList<std::tuple<int, QString, QString>>& figures)
{
    for (const auto& [n, file, title] : figures) {
        if (l.figureTable == l.titleTable) {
            a.exec(QStringLiteral("INSERT INTO %1 (PhotoID, %2, ID_1136, ID_9) VALUES (?, ?, ?, ?)").arg(l.figureTable, l.key), {photo, n, file, title});
        } else {
            a.exec(QStringLiteral("INSERT INTO %1 (PhotoID, %2, ID_1136) VALUES (?, ?, ?)").arg(l.figureTable, l.key), {photo, n, file});
            a.exec(QStringLiteral("INSERT INTO %1 (PhotoID, %2, ID_9) VALUES (?, ?, ?)").arg(l.titleTable, l.key), {photo, n, title});
        }
    }
}

QStringList figures(const Album& a, const Layout& l, qint32 photo)
{
    QStringList out;
    auto rs = a.photoDb()->openRecordset(
        QStringLiteral("SELECT f.%3, f.ID_1136, t.ID_9 FROM %1 AS f INNER JOIN %2 AS t ON (f.PhotoID = t.PhotoID AND f.%3 = t.%3) "
                       "WHERE f.PhotoID = %4 ORDER BY f.%3")
            .arg(l.figureTable, l.titleTable, l.key)
            .arg(photo),
        db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext())
        out << QStringLiteral("%1 %2 %3").arg(rs->value(0).toInt()).arg(rs->value(1).toString(), rs->value(2).toString());
    return out;
}

}  // namespace

TEST(ReferenceFigures, AddReadWriteAndList)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        const Layout l{QStringLiteral("TBL_PHOTO_REFERENCE"), QStringLiteral("TBL_PHOTO_REFERENCE"), QStringLiteral("No_101136")};
        addFigures(a, l, 9, {{1, "P9_2.jpg", "a"}, {2, "P9_3.jpg", "b"}, {5, "P9_6.jpg", "c"}});
        CPhotoDataBase p;
        a.attach(p);

        QString tables, key;
        ASSERT_EQ(p.ListFigureTables(a.standard(), &tables, &key), 0);
        EXPECT_EQ(tables, l.figureTable);
        EXPECT_EQ(key, l.key);
        EXPECT_EQ(p.ListFigureTables(QStringLiteral("NoSuch"), &tables, &key), DAO_FILE_NOT_FOUND);

        EXPECT_EQ(p.AddFigureRow(nullptr, 7, QStringLiteral("P7_2.jpg"), a.standard()), -1);
        EXPECT_EQ(p.AddFigureRow(a.photoDb(), 7, QStringLiteral("P7_2.jpg"), QStringLiteral("NoSuch")), -1);
        EXPECT_EQ(p.AddFigureRow(a.photoDb(), 7, QStringLiteral("P7_2.jpg"), a.standard()), 1);
        EXPECT_EQ(p.AddFigureRow(a.photoDb(), 7, QStringLiteral("P7_3.png"), a.standard()), 2);
        EXPECT_EQ(p.AddFigureRow(a.photoDb(), 9, QStringLiteral("P9_7.jpg"), a.standard()), 6);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT ID_1136 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 9 AND No_101136 = 6")).toString(),
                  QStringLiteral("P9_7.jpg"));

        QString name = QStringLiteral("untouched");
        EXPECT_EQ(p.ReadFigureFileName(7, a.standard(), 3, &name), DAO_NO_ROW);
        EXPECT_EQ(name, QStringLiteral("untouched"));
        ASSERT_EQ(p.ReadFigureFileName(7, a.standard(), 2, &name), 0);
        EXPECT_EQ(name, QStringLiteral("P7_3.png"));
        ASSERT_EQ(p.ReadFigureFileName(7, a.standard(), 0, &name), 0);
        EXPECT_EQ(name, QStringLiteral("P7_2.jpg"));
        EXPECT_EQ(p.ReadFigureFileName(7, a.standard(), 1, nullptr), DAO_NULL_ARGUMENT);
        ASSERT_EQ(p.WriteFigureFileName(9, a.standard(), 3, QStringLiteral("P9_4.tif")), 0);
        EXPECT_EQ(p.WriteFigureFileName(9, a.standard(), 5, QStringLiteral("x")), DAO_NO_ROW);
        ASSERT_EQ(p.ReadFigureFileName(9, a.standard(), 3, &name), 0);
        EXPECT_EQ(name, QStringLiteral("P9_4.tif"));
    }
}

// Deleting, swapping and renumbering keep the numbers 1 .. n, carry the sibling values along in
// every table of the group, and store the file names of the new numbers.
TEST(ReferenceFigures, DeleteSwapAndRenumber)
{
    TestEnv::seedProgramFolder();
    const QString ownStandard = makeTwoTableStandard();
    struct Standard {
        const char* name;
        std::function<std::unique_ptr<Album>()> make;
        Layout layout;
    };
    const QList<Standard> standards = {
        {"shipped, one table", [] { return std::make_unique<Album>(album::kIssueYears.last()); },
         {"TBL_PHOTO_REFERENCE", "TBL_PHOTO_REFERENCE", "No_101136"}},
        {"own, two tables", [&] { return std::make_unique<Album>(ownStandard, QStringLiteral("FIG"), QStringLiteral("own")); },
         {"TBL_FIG", "TBL_FIG_TITLE", "No_500"}},
    };
    for (const Standard& s : standards) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<Album> a = s.make();
        ASSERT_TRUE(a->ok());
        const Layout& l = s.layout;
        addFigures(*a, l, 7, {{1, "P7_2.jpg", "t1"}, {2, "P7_3.jpg", "t2"}, {3, "P7_4.jpg", "t3"}});
        addFigures(*a, l, 9, {{1, "P9_2.bmp", "u1"}, {2, "P9_3.png", "u2"}});
        ASSERT_EQ(a->pool().CommitAll(), 0);
        CPhotoDataBase p;
        a->attach(p);

        QString tables, key;
        ASSERT_EQ(p.ListFigureTables(a->standard(), &tables, &key), 0);
        EXPECT_EQ(tables, l.figureTable == l.titleTable ? l.figureTable : l.figureTable + "," + l.titleTable);

        // The worked example: figure 2 of photo 7 goes, figure 3 becomes 2 and is stored as
        // P7_3.jpg, its title row follows.
        ASSERT_EQ(p.DeleteFigureRows(a->standard(), a->photoDb(), QStringLiteral("P"), QStringLiteral("7"), {2}), 0);
        EXPECT_EQ(figures(*a, l, 7), (QStringList{"1 P7_2.jpg t1", "2 P7_3.jpg t3"}));
        EXPECT_EQ(figures(*a, l, 9), (QStringList{"1 P9_2.bmp u1", "2 P9_3.png u2"}));

        // Nothing to delete, or a PhotoID that is no number: nothing changes.
        EXPECT_EQ(p.DeleteFigureRows(a->standard(), a->photoDb(), QStringLiteral("P"), QStringLiteral("7"), {}), DAO_SQL_REFUSED);
        EXPECT_EQ(p.DeleteFigureRows(a->standard(), a->photoDb(), QStringLiteral("P"), QStringLiteral("7) OR (1=1"), {1}),
                  DAO_NULL_ARGUMENT);
        EXPECT_EQ(figures(*a, l, 7), (QStringList{"1 P7_2.jpg t1", "2 P7_3.jpg t3"}));

        // Figure 1 of photo 7 and figure 2 of photo 9 change photos, each with its title, and are
        // stored under their new numbers with their own extensions.
        ASSERT_EQ(p.SwapFigureRows(a->photoDb(), a->standard(), QStringLiteral("P"), 7, 1, 9, 2), 0);
        EXPECT_EQ(figures(*a, l, 7), (QStringList{"1 P7_2.png u2", "2 P7_3.jpg t3"}));
        EXPECT_EQ(figures(*a, l, 9), (QStringList{"1 P9_2.bmp u1", "2 P9_3.jpg t1"}));
        // Two figures of one photo exchange their numbers.
        ASSERT_EQ(p.SwapFigureRows(a->photoDb(), a->standard(), QStringLiteral("P"), 9, 1, 9, 2), 0);
        EXPECT_EQ(figures(*a, l, 9), (QStringList{"1 P9_2.jpg t1", "2 P9_3.bmp u1"}));
        // Moving a figure to a photo without figures: both photos are numbered from 1 again.
        ASSERT_EQ(p.SwapFigureRows(a->photoDb(), a->standard(), QStringLiteral("P"), 7, 1, 11, 3), 0);
        EXPECT_EQ(figures(*a, l, 7), (QStringList{"1 P7_2.jpg t3"}));
        EXPECT_EQ(figures(*a, l, 11), (QStringList{"1 P11_2.png u2"}));

        // All of it stays in the work's transaction.
        ASSERT_EQ(a->pool().RollbackAll(), 0);
        EXPECT_EQ(figures(*a, l, 7), (QStringList{"1 P7_2.jpg t1", "2 P7_3.jpg t2", "3 P7_4.jpg t3"}));
        EXPECT_TRUE(figures(*a, l, 11).isEmpty());
    }
}

TEST(ReferenceFigures, RenumberingAGappedPhoto)
{
    Album a(album::kIssueYears.first());
    ASSERT_TRUE(a.ok());
    const Layout l{QStringLiteral("TBL_PHOTO_REFERENCE"), QStringLiteral("TBL_PHOTO_REFERENCE"), QStringLiteral("No_101136")};
    addFigures(a, l, 7, {{2, "x.jpg", "a"}, {5, "", "b"}, {9, "old/P7_9.TIF", "c"}});
    CPhotoDataBase p;
    a.attach(p);
    ASSERT_EQ(p.RenumberFigureRows(7, l.figureTable, l.key, QStringLiteral("Album_"), 0), 0);
    EXPECT_EQ(figures(a, l, 7), (QStringList{"1 Album_7_2.jpg a", "2  b", "3 Album_7_4.TIF c"}));
    EXPECT_EQ(p.RenumberFigureRows(7, QString(), l.key, QStringLiteral("P"), 0), DAO_NULL_ARGUMENT);
    EXPECT_EQ(p.RenumberFigureRows(7, QStringLiteral("TBL_NO_SUCH"), l.key, QStringLiteral("P"), 0), DAO_RECORDSET_OPEN_FAILED);
}
