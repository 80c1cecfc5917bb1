// The document's album stores while no album is built: an empty album that answers "none".
#include "vidavudoc.h"

#include <gtest/gtest.h>

TEST(AlbumStores, TheDocumentOwnsOneOfEachAttachedToEachOther)
{
    CVidavuDoc doc;
    ASSERT_NE(doc.GetPageStore(), nullptr);
    ASSERT_NE(doc.GetLayoutCache(), nullptr);
    EXPECT_TRUE(doc.GetPageIndex()->IsAttached());
    EXPECT_EQ(doc.GetPageStore()->database(), doc.GetAlbumDatabase());
    EXPECT_EQ(doc.GetLayoutCache()->database(), doc.GetAlbumDatabase());
    // Paginating succeeds with 1 even though the album is empty; 0 is the answer of an index that
    // has no stores.
    EXPECT_EQ(doc.GetPageIndex()->Paginate(1, 1), 1);
    CAlbumPageIndex loose;
    EXPECT_EQ(loose.Paginate(1, 1), 0) << "an index without stores cannot paginate";
}

TEST(AlbumStores, AnEmptyAlbumAnswersNoneAndLeavesOutsAsDocumented)
{
    CVidavuDoc doc;
    CAlbumPageStore& s = *doc.GetPageStore();
    CAlbumPageIndex& x = *doc.GetPageIndex();
    EXPECT_EQ(x.GetPageCount(), 0);
    EXPECT_EQ(x.GetPageItem(1, 0), 0);
    EXPECT_EQ(x.GetPageFrameCount(1), 0);
    // Accepts 0 or a negative number as "not found".
    EXPECT_LE(x.FindPageOfItem(1), 0);

    EXPECT_EQ(s.GetItemCount(), 0);
    EXPECT_EQ(s.GetItem(0), 0);
    EXPECT_EQ(s.GetItemLayout(1), 0);
    // The preset 42 shows that a failed link search leaves its output alone, whereas the file name
    // and the linked flag below are cleared by a failed call.
    qint32 frame = 42;
    EXPECT_EQ(s.FindXmlLink(7, frame), 0);
    EXPECT_EQ(frame, 42);
    QString file = QStringLiteral("old");
    EXPECT_EQ(s.GetPictureFile(1, 1, file), 0);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_NE(s.OpenTableCells(1, 1), 0) << "0 would mean the cells are open";
    QString text;
    qint16 linked = 5;
    EXPECT_EQ(s.GetTableCellText(1, 1, 1, text, &linked), 0);
    EXPECT_EQ(linked, 0);
    QString id;
    s.GetXmlIdText(1, id);
    EXPECT_EQ(id, QStringLiteral("0"));

    // Starts with one row so that the clearing of the list can be seen.
    QList<CRowXmlLink> rows{CRowXmlLink()};
    EXPECT_EQ(doc.GetLayoutCache()->GetXmlLinkedRows(101, rows), 0);
    EXPECT_TRUE(rows.isEmpty());
    CTableCellData cell;
    EXPECT_EQ(doc.GetLayoutCache()->GetCellData(101, 1, 1, 1, cell), 0);
}

TEST(AlbumStores, ItemFilesAreNamedAfterPrefixNumberAndSlot)
{
    CVidavuDoc doc;
    doc.SetAlbumFolder(QStringLiteral("/albums/A1"));
    doc.SetAlbumItemPath(QStringLiteral("P20260101"));
    CAlbumPageStore& s = *doc.GetPageStore();
    // The name is prefix, number, underscore and slot: P20260101, 1234 and 2. With 0 as the last
    // argument a hyphen comes before the number, as in the -9 of the next check.
    EXPECT_EQ(s.GetItemFilePath(1234, 2, 1).text(), QStringLiteral("P202601011234_2"));
    EXPECT_EQ(s.GetItemFilePath(9, 1, 0).text(), QStringLiteral("P20260101-9_1")) << "a frame without an XMLID: its own number";
    // The thumbnail goes into the subfolder small, with S_ before the name and jpg in place of the
    // picture's own extension.
    EXPECT_EQ(CAlbumPageStore::GetThumbnailPath(CFilePath(QStringLiteral("/albums/A1/P1_1.fkz"))).text(),
              QStringLiteral("/albums/A1/small/S_P1_1.jpg"));
}
