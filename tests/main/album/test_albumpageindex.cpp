// The page index over a real album: pagination with its mending of short pages, whole pages
// inserted, deleted and moved, and the page-numbered header rows that go with them.
#include "albumpageindex.h"
#include "pagestorealbum.h"

#include <QSet>

namespace pagestore {

// Layouts of the fixture: 101 two frames a page (A4 portrait), 102 one frame, 103 three frames
// (A4 landscape, a header table of 2 cells).
struct PageIndex : PageStore {
    // Points at the document's own index. It is null until SetUp has run, because there is no
    // document to ask before that.
    CAlbumPageIndex* x = nullptr;
    // The constructor runs before SetUp, so the flag already stands when PageStore::SetUp runs.
    PageIndex() { paginate = true; }
    void SetUp() override
    {
        PageStore::SetUp();
        x = doc->GetPageIndex();
    }
    // A chain of frames 1..n with these layouts, made without pagination.
    void chainOf(const QList<qint32>& layouts)
    {
        // With the index detached the inserts go to the store alone, so a page that lacks frames
        // stays short until a test calls Paginate. Needs an empty album and at least one layout; a
        // failed ASSERT leaves this helper early, with the index still detached.
        s->SetPageIndex(nullptr);
        ASSERT_EQ(s->AddFirstItem(layouts.first(), 0), 1);
        // Frame i is the anchor and the new frame goes behind it, so layouts[i] becomes the layout
        // of frame i + 1: for {101, 102} the single pass puts frame 2 with layout 102 behind frame
        // 1.
        for (int i = 1; i < layouts.size(); ++i) ASSERT_EQ(s->InsertItems(i, layouts[i], 0, 1, 0, 0, 0), 1);
        s->SetPageIndex(x);
    }
    // Reads the whole pagination back as frame numbers, one inner list a page. Page numbers start
    // at 1, but the positions given to GetPageItem start at 0, so the frame count itself is the
    // first position past the end and must answer 0.
    QList<QList<qint32>> pages() const
    {
        QList<QList<qint32>> out;
        for (int n = 1; n <= x->GetPageCount(); ++n) {
            QList<qint32> items;
            const int frames = x->GetPageFrameCount(n);
            // A page with a frame count of 0 is still asked for its position 0, so the frame of an
            // unknown layout shows up in the result.
            for (int k = 0; k < qMax(frames, 1); ++k) items << x->GetPageItem(n, k);
            if (frames > 0) EXPECT_EQ(x->GetPageItem(n, frames), 0) << "a position equal to the frame count";
            out << items;
        }
        return out;
    }
    QString cellText(int page)
    {
        // The preset text survives when the page has no such row, which tells a missing row from a
        // stored empty text.
        QString text = QStringLiteral("(none)");
        cache->GetPageHeaderCellText(page, 1, 1, text);
        return text;
    }
    int headerTableRows(int page)
    {
        int n = 0;
        // The seek by page alone stops at the first row of this page or of a later one, so the
        // loop compares the page number again. With rows for pages 1 and 3, asking for page 2
        // lands on page 3 and counts 0.
        if (cache->m_pageTables.SeekNotLess({qint16(page)}))
            for (qint16 p = 0; !cache->m_pageTables.IsEOF() && cache->m_pageTables.GetShort(QStringLiteral("ページ"), p) && p == page;
                 cache->m_pageTables.MoveNext())
                ++n;
        return n;
    }
};

// The first frame's layout decides how many frames a page takes, and a frame of another layout
// ends the page early. In {101, 102, 101, 101} frame 1 wants a partner but meets 102, so the new
// frame 5 goes in behind frame 1, and frames 3 and 4 make a full page 3.
TEST_F(PageIndex, PaginationCutsTheChainByFrameCountsAndCompletesShortPages)
{
    using Pages = QList<QList<qint32>>;
    // In {103, 101} page 1 lacks two frames: 3 and then 4 are each put right behind frame 1, which
    // gives {1, 4, 3}. Page 2 lacks one and gets frame 5.
    struct Case {
        const char* name;
        QList<qint32> layouts;  // of frames 1, 2, ... in chain order
        Pages pages;
    } cases[] = {
        {"full pages", {101, 101, 102, 103, 103, 103}, {{1, 2}, {3}, {4, 5, 6}}},
        {"a short page gets its frames behind its last", {101, 102, 101, 101}, {{1, 5}, {2}, {3, 4}}},
        {"the chain ends inside a page", {103, 103}, {{1, 2, 3}}},
        {"two short pages, one pass after the other", {103, 101}, {{1, 4, 3}, {2, 5}}},
        {"an unknown layout ends its page", {999, 102}, {{1}, {2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame numbers must start at 1 again, since the expected pages name frames by number.
        wipe();
        chainOf(c.layouts);
        ASSERT_EQ(x->Paginate(0, 1), 1);
        EXPECT_EQ(pages(), c.pages);
        for (int n = 1; n <= c.pages.size(); ++n)
            for (int k = 0; k < c.pages[n - 1].size(); ++k) {
                int page = 0, position = 0;
                ASSERT_EQ(x->FindItemPosition(c.pages[n - 1][k], page, position), 1);
                EXPECT_EQ(page, n);
                // The position reported here counts from 1, while k, as GetPageItem takes it,
                // counts from 0.
                EXPECT_EQ(position, k + 1);
            }
    }
    // Neither 0 nor a real answer, so the check below shows that a failed search leaves the output
    // alone.
    int page = 7, position = 7;
    EXPECT_EQ(x->FindItemPosition(99, page, position), 0);
    EXPECT_EQ(page, 7);
    EXPECT_EQ(x->FindPageOfItem(99), -1);
    EXPECT_EQ(x->GetPageItem(0, 0), 0);
    EXPECT_EQ(x->GetPageLayout(3), 0);
    // An index without an album must refuse its work with 0.
    CAlbumPageIndex loose;
    EXPECT_EQ(loose.Paginate(1, 1), 0);
    EXPECT_EQ(loose.InsertPage(101, 1, 1), 0);
}

// A completed page stays the page it was, header rows and all; a dropped page takes its rows
// with it and the pages behind move up with theirs.
TEST_F(PageIndex, RepairDropsAShortPageOnlyWhenEveryPhotoOfItIsGone)
{
    // Both runs use the same short page; the answer of the photo check alone decides whether it is
    // dropped or completed.
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "every photo gone" : "a photo is there");
        wipe();
        // The second run must not count header rows of the first. Going back to the first record
        // each time keeps the loop independent of where a deletion leaves the cursor.
        for (CLayoutRecordset* t : {static_cast<CLayoutRecordset*>(&cache->m_pageTables),
                                    static_cast<CLayoutRecordset*>(&cache->m_pageCellTexts)})
            while (t->MoveFirst() && !t->IsEOF()) ASSERT_TRUE(t->Delete());
        s->SetPageIndex(nullptr);
        ASSERT_EQ(s->AddFirstItem(103, 1), 1);  // frame 1 with a photo, page short by two
        ASSERT_EQ(s->InsertItems(1, 102, 0, 1, 1, 0, 0), 1);
        s->SetPageIndex(x);
        CPageTableInfo header;
        header.page = 1, header.headerNo = 1, header.tableNo = 1, header.rowCount = 2;
        // Page 1 alone gets a table row, so once it is dropped the page that moves up brings none
        // and the count for page 1 is 0.
        addRecord(cache->m_pageTables, header);
        for (const auto& [page, text] : {std::pair{1, QStringLiteral("一")}, std::pair{2, QStringLiteral("二")}}) {
            CPageCellText cell;
            cell.page = qint16(page), cell.headerNo = 1, cell.tableNo = 1, cell.cellNo = 1, cell.text = text;
            addRecord(cache->m_pageCellTexts, cell);
        }
        QSet<qint32> asked;
        // The check refers to locals of this loop pass, so it may be called only while they live;
        // after the loop it is taken off the index.
        x->SetPhotoGoneCheck([&](qint32 frame, const QString&) {
            asked.insert(frame);
            return gone;
        });
        ASSERT_EQ(x->Paginate(1, 0), 1);
        EXPECT_TRUE(asked.contains(1));
        if (gone) {
            EXPECT_EQ(pages(), (QList<QList<qint32>>{{2}}));
            EXPECT_EQ((QStringList{cellText(1), cellText(2)}), (QStringList{QStringLiteral("二"), QStringLiteral("(none)")}));
            EXPECT_EQ(headerTableRows(1), 0);
        } else {
            // The two added frames both go right behind frame 1, so the later one, 4, stands
            // before 3.
            EXPECT_EQ(pages(), (QList<QList<qint32>>{{1, 4, 3}, {2}}));
            EXPECT_EQ((QStringList{cellText(1), cellText(2)}), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
            EXPECT_EQ((QList<int>{headerTableRows(1), headerTableRows(2)}), (QList<int>{1, 0}));
        }
    }
    x->SetPhotoGoneCheck(nullptr);
}

// An index over another album (as the data-link import keeps one) writes its header rows into
// that album, never into the document's.
TEST_F(PageIndex, HeaderRowsGoIntoTheAlbumOfTheIndex)
{
    // The document keeps a single page, so a header row for its page 2 could come only from the
    // other index.
    chainOf({103});
    ASSERT_EQ(x->Paginate(1, 1), 1);

    const QString otherFolder = TestEnv::makeFolder(QStringLiteral("other")).chopped(1);
    CAlbumDatabase otherDb;
    ASSERT_TRUE(otherDb.CreateAlbum(otherFolder, QStringLiteral("B.pho")));
    ASSERT_TRUE(otherDb.OpenAlbum(otherFolder, QStringLiteral("B.pho"), 0));
    {
        // The inner scope ends the cache, the store and the index before the database they were
        // built on is closed.
        CLayoutCache otherCache(&otherDb);
        CAlbumPageStore otherStore(&otherDb);
        CAlbumPageIndex otherIndex;
        otherIndex.Attach(&otherCache, &otherStore);
        otherStore.SetLayoutCache(&otherCache);
        otherStore.SetPageIndex(&otherIndex);
        otherCache.OpenTables();
        CLayoutCache* mine = cache;
        // fillLayouts works on the fixture's cache member, so that is pointed at the other cache
        // for this one call and put back at once.
        cache = &otherCache;
        fillLayouts();
        cache = mine;
        ASSERT_EQ(otherStore.Open(1), 1);
        ASSERT_EQ(otherStore.AddFirstItem(103, 0), 1);
        ASSERT_EQ(otherIndex.InsertPage(103, 1, 0), 1);
        EXPECT_EQ(otherIndex.GetPageCount(), 2);
        QString text = QStringLiteral("(none)");
        EXPECT_EQ(otherCache.GetPageHeaderCellText(2, 1, 2, text), 1);
        // The answer is an empty text and no longer the preset one: the row exists in the other
        // album.
        EXPECT_EQ(text, QString());
        otherStore.Close(1);
        otherCache.CloseTables();
    }
    otherDb.CloseAlbum(false);
    EXPECT_EQ(headerTableRows(2), 0) << "nothing in the document's album";
    EXPECT_EQ(cellText(2), QStringLiteral("(none)"));
}

TEST_F(PageIndex, PagesAreInsertedDeletedAndMovedWhole)
{
    chainOf({102});
    ASSERT_EQ(x->Paginate(1, 1), 1);
    ASSERT_EQ(x->InsertPage(101, 1, 0), 1);  // after the last: page 2
    EXPECT_EQ(x->GetPageLayout(2), 101);
    // The last argument chooses the side, 1 for before and 0 for behind. The order is now 103,
    // 102, 101, with 3 + 1 + 2 = 6 frames.
    ASSERT_EQ(x->InsertPage(103, 1, 1), 1);  // before page 1: it becomes page 1
    EXPECT_EQ(x->GetPageLayout(1), 103);
    EXPECT_EQ(x->GetPageCount(), 3);
    EXPECT_EQ(s->GetItemCount(), 6);
    int width = 0, height = 0;
    x->GetMaxPaperSize(width, height);
    EXPECT_EQ(width, 297);
    EXPECT_EQ(height, 297) << "each the largest on its own";

    ASSERT_EQ(x->MovePageBefore(3, 1), 1);
    EXPECT_EQ((QList<qint32>{x->GetPageLayout(1), x->GetPageLayout(2), x->GetPageLayout(3)}), (QList<qint32>{101, 103, 102}));
    EXPECT_EQ(x->MovePageBefore(1, 2), 0) << "already in front of it";

    // An album keeps at least one page, so a selection of all pages leaves one with the layout of
    // page 3, the last in the list.
    ASSERT_EQ(x->DeleteSelectedPages({1, 2, 3}), 1);
    EXPECT_EQ(x->GetPageCount(), 1);
    EXPECT_EQ(x->GetPageLayout(1), 102) << "the last listed page's layout stays";
    // The layout stays 102 either way, so the frame number has to show that the page was replaced.
    const qint32 kept = x->GetPageItem(1, 0);
    ASSERT_EQ(x->DeletePage(1), 1);
    EXPECT_EQ(x->GetPageCount(), 1);
    EXPECT_EQ(x->GetPageLayout(1), 102);
    EXPECT_NE(x->GetPageItem(1, 0), kept) << "a new page in place of the only one";
    EXPECT_EQ(x->DeletePage(2), 0);
}

// Every page keeps its own header rows and cell texts when pages before it come and go or move.
TEST_F(PageIndex, HeaderCellTextsFollowTheirPages)
{
    chainOf({103});
    ASSERT_EQ(x->Paginate(1, 1), 1);
    CPageTableInfo first;
    first.page = 1, first.headerNo = 1, first.tableNo = 1, first.rowCount = 2;
    addRecord(cache->m_pageTables, first);
    // The answer tells what was done: 0 when the rows had to be added, 1, as at the end of this
    // test, when stored texts were emptied.
    EXPECT_EQ(x->ClearHeaderCells(1), 0) << "no stored text yet: the rows are added";
    ASSERT_EQ(cache->SetPageHeaderCellText(1, 1, 1, QStringLiteral("一")), 1);
    ASSERT_EQ(x->InsertPage(103, 1, 0), 1);
    ASSERT_EQ(cache->SetPageHeaderCellText(2, 1, 1, QStringLiteral("二")), 1);

    // The pages behind move up by one with their rows, and the new page 1 has a row with an empty
    // text, not a missing one.
    ASSERT_EQ(x->InsertPage(103, 1, 1), 1);  // a new page 1
    EXPECT_EQ((QStringList{cellText(1), cellText(2), cellText(3)}), (QStringList{QString(), QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_EQ((QList<int>{headerTableRows(1), headerTableRows(2), headerTableRows(3)}), (QList<int>{1, 1, 1}));

    // Page 3 goes to the front, so the old pages 1 and 2 become 2 and 3: the order "", 一, 二 turns
    // into 二, "", 一.
    ASSERT_EQ(x->MovePageBefore(3, 1), 1);
    EXPECT_EQ((QStringList{cellText(1), cellText(2), cellText(3)}), (QStringList{QStringLiteral("二"), QString(), QStringLiteral("一")}));

    // The rows behind move down by one and none may stay under the old last number, so page 3
    // answers with the preset text and a count of 0.
    ASSERT_EQ(x->DeletePage(1), 1);
    EXPECT_EQ((QStringList{cellText(1), cellText(2), cellText(3)}), (QStringList{QString(), QStringLiteral("一"), QStringLiteral("(none)")}));
    EXPECT_EQ((QList<int>{headerTableRows(1), headerTableRows(2), headerTableRows(3)}), (QList<int>{1, 1, 0}));

    EXPECT_EQ(x->ClearHeaderCells(2), 1);
    EXPECT_EQ(cellText(2), QString());
}

}  // namespace pagestore
