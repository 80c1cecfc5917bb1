// The album page store over a real album database and a real work photo database: the chain of
// frame items, the slots made from layouts, XML links, item files on disk and change notices.
#include "pagestorealbum.h"

#include <functional>
#include <sqlite3.h>

namespace pagestore {

// Each case starts with a fresh chain 1..start, runs one operation and checks both the answer and
// the order. An operation refused with 0 must leave the chain as it was.
TEST_F(PageStore, ChainOperationsKeepListAndTableEqual)
{
    // InsertItems takes the anchor, the layout, the side (0 behind, 1 before) and the count. Three
    // frames behind 1 in {1, 2} get the numbers 3, 4 and 5, each put directly behind 1, hence {1,
    // 5, 4, 3, 2}. Before 2 each goes directly in front of the anchor, hence {1, 3, 4, 5, 2}.
    struct Case {
        const char* name;
        // The number of frames in the chain before the operation. The next new frame gets start +
        // 1: replacing frame 2 of three gives frame 4 in its place, not a second frame 2.
        int start;
        std::function<int(CAlbumPageStore&)> op;
        // 1 means done, even where there was nothing to do, as for a count of 0; 0 means refused,
        // as for an unknown anchor or a move that would change nothing.
        int result;
        QList<qint32> chain;
    } cases[] = {
        {"behind: each new frame right behind the anchor", 2, [](CAlbumPageStore& s) { return s.InsertItems(1, 102, 0, 3, 0, 1, 1); }, 1,
         {1, 5, 4, 3, 2}},
        {"before: in creation order", 2, [](CAlbumPageStore& s) { return s.InsertItems(2, 102, 1, 3, 0, 1, 1); }, 1, {1, 3, 4, 5, 2}},
        {"before the first", 2, [](CAlbumPageStore& s) { return s.InsertItems(1, 102, 1, 1, 0, 1, 1); }, 1, {3, 1, 2}},
        {"a count of 0 makes nothing", 2, [](CAlbumPageStore& s) { return s.InsertItems(1, 102, 1, 0, 0, 1, 1); }, 1, {1, 2}},
        {"an anchor outside the list", 2, [](CAlbumPageStore& s) { return s.InsertItems(9, 102, 1, 1, 0, 1, 1); }, 0, {1, 2}},
        {"replace takes the place", 3, [](CAlbumPageStore& s) { return s.ReplaceItemLayout(2, 101); }, 1, {1, 4, 3}},
        {"move the last before the second", 4, [](CAlbumPageStore& s) { return s.MoveItemBefore(4, 2); }, 1, {1, 4, 2, 3}},
        {"move the first before the last", 3, [](CAlbumPageStore& s) { return s.MoveItemBefore(1, 3); }, 1, {2, 1, 3}},
        {"move before its own next", 3, [](CAlbumPageStore& s) { return s.MoveItemBefore(1, 2); }, 0, {1, 2, 3}},
        {"move before itself", 3, [](CAlbumPageStore& s) { return s.MoveItemBefore(2, 2); }, 0, {1, 2, 3}},
        {"delete the first", 3, [](CAlbumPageStore& s) { return s.DeleteItem(1, 1, 1); }, 1, {2, 3}},
        {"delete the middle", 3, [](CAlbumPageStore& s) { return s.DeleteItem(2, 1, 1); }, 1, {1, 3}},
        {"delete an unknown frame", 3, [](CAlbumPageStore& s) { return s.DeleteItem(7, 1, 1); }, 0, {1, 2, 3}},
        {"the highest number deleted is given again",
         3, [](CAlbumPageStore& s) { return s.DeleteItem(3, 1, 1) && s.InsertItems(1, 102, 0, 1, 0, 1, 1); }, 1, {1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe();
        frames(c.start);
        EXPECT_EQ(c.op(*s), c.result);
        expectChain(c.chain);
    }
}

TEST_F(PageStore, TheFirstFrameAndTheAnswersForUnknownFrames)
{
    EXPECT_EQ(s->GetItemCount(), 0);
    ASSERT_EQ(s->AddFirstItem(101, 0), 1);
    expectChain({1});
    EXPECT_EQ(s->GetItemLayout(1), 101);
    // The call is for an empty album alone. Otherwise it is refused, and the second expectChain
    // shows that the chain kept its one frame.
    EXPECT_EQ(s->AddFirstItem(102, 0), 0) << "an album with frames";
    expectChain({1});
    // GetItem takes a position from 0, so both -1 and 1 are outside a list of one. Frame numbers
    // start at 1, which leaves 0 free to mean "no frame".
    EXPECT_EQ(s->GetItem(-1), 0);
    EXPECT_EQ(s->GetItem(1), 0);
    // Positions start at 0, so a missing frame is answered with -1 here and not with 0 as in the
    // calls that return a frame number.
    EXPECT_EQ(s->IndexOfItem(9), -1);
    EXPECT_EQ(s->GetNextItem(9), 0);
    EXPECT_EQ(s->GetPrevItem(9), 0);
    EXPECT_EQ(s->GetItemPictureCount(1), 2);
    EXPECT_EQ(s->GetItemPictureCount(9), 0);
}

// Links are written into the frame table by hand, broken in different ways, and loading must still
// end and answer 1. With two starts the walk begins at frame 3 and follows its next link to 1 and
// then 2, although frame 1 names no previous frame.
TEST_F(PageStore, LoadingFollowsTheChainAndEndsAtABreak)
{
    struct Case {
        const char* name;
        QList<TFrame> rows;  // frame, prev, next
        QList<qint32> chain;
    };
    // Builds one table row; -1 as prev or next means there is no neighbour on that side.
    auto f = [](qint32 n, qint32 prev, qint32 next) {
        TFrame r;
        r.frameNo = n, r.layoutCode = 102, r.prevFrame = prev, r.nextFrame = next;
        return r;
    };
    // The circle 1, 2, 3 ends when the next link returns to a frame already in the list; without
    // that stop the load would not end. When no row has -1 as its previous frame there is nowhere
    // to begin, so the chain is empty.
    const Case cases[] = {
        {"two starts: the one read last", {f(1, -1, 2), f(2, 1, -1), f(3, -1, 1)}, {3, 1, 2}},
        {"a link to a missing row", {f(1, -1, 2), f(2, 1, 9)}, {1, 2}},
        {"a circle", {f(1, -1, 2), f(2, 1, 3), f(3, 2, 1)}, {1, 2, 3}},
        {"no start", {f(1, 2, 2), f(2, 1, 1)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is closed while another recordset rewrites the table, so the chain below comes
        // from the new rows and not from what the store had loaded.
        s->Close(1);
        TFrameTable rows(doc->GetAlbumDatabase());
        ASSERT_TRUE(rows.Open());
        while (rows.MoveFirst() && !rows.IsEOF()) ASSERT_TRUE(rows.Delete());
        for (const TFrame& r : c.rows) addRecord(rows, r);
        rows.Close();
        EXPECT_EQ(s->Open(0), 1);
        // Open(0) is followed by a load of its own here; elsewhere in these tests Open(1) is
        // enough to have the chain read again.
        EXPECT_EQ(s->LoadItems(), 1);
        EXPECT_EQ(chain(), c.chain);
    }
}

TEST_F(PageStore, DeletingEveryFrameOfTheSelectionLeavesOneOfTheFirstsLayout)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    ASSERT_EQ(s->InsertItems(1, 102, 0, 1, 1, 1, 1), 1);
    // A selection of all frames must not leave the album empty. One new frame remains with the
    // layout of frame 1, where CAlbumPageIndex::DeleteSelectedPages keeps the last page's layout
    // instead.
    EXPECT_EQ(s->DeleteSelectedItems({1, 2}), 1);
    ASSERT_EQ(s->GetItemCount(), 1);
    EXPECT_EQ(s->GetItemLayout(s->GetItem(0)), 101);
    EXPECT_EQ(s->GetItem(0), 1) << "the numbers of the deleted frames are given again";
}

// A frame number is given again once the highest frame is gone: the new frame must start from
// its layout's empty slots, not from what the deleted frame (or an older album) left under it.
TEST_F(PageStore, AFrameNumberGivenAgainComesWithEmptySlots)
{
    CAlbumDatabase* db = doc->GetAlbumDatabase();
    // Rows of the frame in each content table.
    auto contentRows = [db](qint32 frameNo) {
        CAlbFrmSheetInfoTable sheets(db);
        CAlbFrmCellInfoTable cells(db);
        CAlbTextInfoTable texts(db);
        CAlbTextExInfoTable textExs(db);
        CAlbRowInfoTable rows(db);
        CAlbPictureInfoTable pictures(db);
        CAlbPictureExInfoTable pictureExs(db);
        CXmlLinkTable links(db);
        // One count for each table, in the order of the list below; the expected lists further
        // down depend on that order.
        QList<int> counts;
        for (CLayoutRecordset* t : std::initializer_list<CLayoutRecordset*>{&sheets, &cells, &texts, &textExs, &rows, &pictures,
                                                                            &pictureExs, &links}) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda
            // returns the counts.
            EXPECT_TRUE(t->Open());
            int n = 0;
            // The seek by frame number alone stops at the first row of the frame or of a later
            // one, so IsFrameNo both rejects a wrong start and ends the count at the next frame.
            for (bool at = t->SeekNotLess({int(frameNo)}); at && !t->IsEOF() && t->IsFrameNo(frameNo); at = t->MoveNext()) ++n;
            counts << n;
            t->Close();
        }
        return counts;
    };
    // Frame 2 of layout 101 holding something in every content table.
    auto fill = [&](qint32 frameNo) {
        // Everything written here differs from what a new frame gets, so a row that survives shows
        // up later. The flags, for one, are set to 0, 0, 1, while a new frame has 0, 1, 0.
        ASSERT_EQ(s->SetTextRow(frameNo, 1, 1, QStringLiteral("前の説明")), 1);
        ASSERT_EQ(s->SetTextFlags(frameNo, 1, 1, 0, 1), 1);
        ASSERT_EQ(s->SetPictureFile(frameNo, 1, QStringLiteral("P_old_1.jpg")), 1);
        ASSERT_EQ(s->SetPictureExFile(frameNo, 1, QStringLiteral("C:/old/source.jpg")), 1);
        // The cell goes in through its own recordset, because SetTableCellText stores cells in the
        // photo database under the frame's photo and would leave this album table empty.
        CAlbFrmCellInfoTable cells(db);
        ASSERT_TRUE(cells.Open());
        ASSERT_TRUE(cells.AddNew());
        cells.SetLong(QStringLiteral("フレーム№"), frameNo);
        cells.SetShort(QStringLiteral("表№"), 1);
        cells.SetShort(QStringLiteral("セル№"), 1);
        cells.SetString(QStringLiteral("本文"), QStringLiteral("前のセル"));
        ASSERT_TRUE(cells.Update());
        cells.Close();
        // The row was added past the store, which has to open again to take it in.
        ASSERT_EQ(s->Open(1), 1);
    };
    // An album saved before deletions took the contents along: frame 2's row is gone, its rows
    // and its link to photo 9000 are not.
    auto leftBehind = [&] {
        ASSERT_EQ(s->AddFirstItem(101, 1), 1);
        ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 1, 1, 1), 1);
        fill(2);
        // Both slots of frame 2 now name photo 9000. The test later asks for this number and must
        // find it in no frame.
        ASSERT_EQ(s->SetFrameXmlId(2, QStringLiteral("9000")), 1);
        // The store is closed first, since the deletion below goes straight to the frame table and
        // must take nothing but the frame's own row.
        s->Close(1);
        TFrameTable frames(db);
        ASSERT_TRUE(frames.Open());
        ASSERT_TRUE(frames.SeekFrame(2) && frames.Delete());
        ASSERT_TRUE(frames.SeekFrame(1) && frames.Edit());
        // Frame 1 still points to frame 2 as its next. Ending the chain here makes the album
        // consistent, so that only the content rows are left over.
        frames.SetLong(QStringLiteral("次ポインタ"), -1);
        ASSERT_TRUE(frames.Update());
        frames.Close();
        ASSERT_EQ(s->Open(1), 1);
    };
    struct Case {
        const char* name;
        // Removes frame 2 in the way the case is named for; the last one also builds the two
        // frames first, so the loop skips its own setup for it.
        std::function<void()> deleteFrameTwo;
    } cases[] = {
        {"deleted as one frame", [&] { ASSERT_EQ(s->DeleteItem(2, 1, 1), 1); }},
        {"deleted as the selection", [&] { s->DeleteSelectedItems({2}); }},
        {"rows an older album kept", leftBehind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe();
        // The case is recognised by the start of its name: a new name for it must still begin with
        // "rows", or the loop would build the frames twice.
        const bool older = QByteArray(c.name).startsWith("rows");
        // The number that the last case links to frame 2; in the other cases it is replaced by the
        // photo the frame really got.
        qint32 oldPhoto = 9000;
        if (!older) {
            ASSERT_EQ(s->AddFirstItem(101, 1), 1);
            ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 1, 1, 1), 1);
            fill(2);
            s->GetXmlId(2, oldPhoto);
        }
        c.deleteFrameTwo();
        ASSERT_EQ(chain(), QList<qint32>{1});
        // Left out for the last case, whose left-over rows are still there on purpose and must go
        // when the number is given again.
        if (!older) EXPECT_EQ(contentRows(2), QList<int>(8, 0)) << "the contents went with the frame";
        // Taken just before the insertion, so that a cleanup reaching into the neighbour's rows
        // would show in the comparison afterwards.
        const QList<int> firstFrame = contentRows(1);

        // Frame 2 was the highest number and is gone, so the new frame is number 2 again and meets
        // whatever is stored under that number.
        ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 1, 1, 1), 1);
        ASSERT_EQ(chain(), (QList<qint32>{1, 2})) << "the number is given again";
        // sheets, cells (only copies have them), texts, extras (none for a false underline),
        // two rows, two pictures, no picture extra, two links
        EXPECT_EQ(contentRows(2), (QList<int>{1, 0, 1, 0, 2, 2, 0, 2}));
        EXPECT_EQ(contentRows(1), firstFrame) << "the other frame keeps its rows";
        CAlbRowInfoTable rows(db);
        ASSERT_TRUE(rows.Open());
        QList<CAlbRowInfo> lines;
        rows.LoadByFrameIndex(2, 1, lines);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].text.isEmpty());
        rows.Close();
        // Preset to a value that no flag takes, so an output left unwritten would fail the
        // comparison.
        qint32 underline = 5, a = 5, b = 5;
        s->GetTextFlags(2, 1, underline, a, b);
        EXPECT_EQ(QList<qint32>({underline, a, b}), QList<qint32>({0, 1, 0}));
        QString name = QStringLiteral("x");
        s->GetPictureFile(2, 1, name);
        EXPECT_TRUE(name.isEmpty());
        qint32 photo = 0, holder = 0;
        ASSERT_EQ(s->GetXmlId(2, photo), 1);
        EXPECT_GT(photo, 0);
        // Without this check a frame that merely took over the old link would pass, since that
        // also gives a number above 0.
        EXPECT_NE(photo, oldPhoto) << "the frame has its own new photo";
        // The search from photo to frame must fail too, which proves that no link row of the old
        // photo was left behind.
        EXPECT_EQ(s->FindXmlLink(oldPhoto, holder), 0) << "the old photo is in no frame";
    }
}

// Frame 1 is made with a photo and frame 2 without one. Frame 1 shows how the slots share a photo,
// and frame 2 which texts, flags and tables the layout gives and that no link is borrowed from its
// neighbour.
TEST_F(PageStore, ANewFramesSlotsComeFromFrameOneOfItsLayout)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 1, 1), 1);  // frame 2, no photo

    QList<CFramePictureEntry> entries;
    ASSERT_EQ(s->GetPictureEntries(1, entries), 1);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries[0].xmlId.isEmpty());
    EXPECT_EQ(entries[1].xmlId, entries[0].xmlId) << "one photo for every slot of the frame";
    // The first slot is the photo itself, so a frame with two slots needs 2 - 1 = 1 reference
    // figure.
    EXPECT_EQ(photos->provider->CountReferenceFigures(entries[0].xmlId), 1) << "one empty figure for the second slot";
    qint32 xmlId = 0;
    ASSERT_EQ(s->GetXmlId(1, xmlId), 1);
    EXPECT_EQ(QString::number(xmlId), entries[0].xmlId);
    qint32 frame = 0;
    // The link can be followed both ways: GetXmlId goes from frame to photo, FindXmlLink from
    // photo to frame.
    ASSERT_EQ(s->FindXmlLink(xmlId, frame), 1);
    EXPECT_EQ(frame, 1);

    // Frame 2 has no links, though the frame in front of it has.
    QString text = QStringLiteral("x");
    // A missing link has three forms: GetXmlId answers 0 and sets the number to 0, GetXmlIdText
    // gives the text "0", and the picture entries hold an empty text.
    EXPECT_EQ(s->GetXmlId(2, xmlId), 0);
    EXPECT_EQ(xmlId, 0);
    s->GetXmlIdText(2, text);
    EXPECT_EQ(text, QStringLiteral("0"));
    ASSERT_EQ(s->GetPictureEntries(2, entries), 1);
    EXPECT_TRUE(entries[0].xmlId.isEmpty());

    // Texts: the area's rows with flag A on; tables: the table's row.
    qint32 underline = 5, a = 5, b = 5;
    ASSERT_EQ(s->GetTextFlags(2, 1, underline, a, b), 1);
    EXPECT_EQ(underline, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // The answer tells whether the row was there, not whether the write worked: row 3 answers 0
    // and is stored all the same, as the three lines read back below show.
    EXPECT_EQ(s->SetTextRow(2, 1, 2, QStringLiteral("二行目")), 1) << "the row exists";
    EXPECT_EQ(s->SetTextRow(2, 1, 3, QStringLiteral("三行目")), 0) << "a new row";
    CAlbRowInfoTable rows(doc->GetAlbumDatabase());
    ASSERT_TRUE(rows.Open());
    QList<CAlbRowInfo> lines;
    rows.LoadByFrameIndex(2, 1, lines);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].text, QStringLiteral("二行目"));
    EXPECT_EQ(lines[0].font.name, QStringLiteral("ＭＳ ゴシック"));
    CAlbFrmSheetInfoTable sheets(doc->GetAlbumDatabase());
    ASSERT_TRUE(sheets.Open());
    QList<CAlbFrmSheetInfo> tables;
    sheets.LoadByFrame(2, tables);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].rowCount, 3);
}

TEST_F(PageStore, TextFlagsAndPictureFilesGoToTheirRows)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    CAlbTextExInfoTable extras(doc->GetAlbumDatabase());
    ASSERT_TRUE(extras.Open());
    QList<CAlbTextExInfo> ex;

    // The order is underline, A, B. The underline has a table of its own, where a missing row
    // reads as 0, so a row is needed only once it is turned on.
    ASSERT_EQ(s->SetTextFlags(1, 1, 0, 0, 1), 1);
    extras.LoadByFrame(1, ex);
    EXPECT_TRUE(ex.isEmpty()) << "a false underline needs no row";
    qint32 underline = 0, a = 0, b = 0;
    s->GetTextFlags(1, 1, underline, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    ASSERT_EQ(s->SetTextFlags(1, 1, 1, 1, 0), 1);
    s->GetTextFlags(1, 1, underline, a, b);
    EXPECT_NE(underline, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    CAlbTextInfoTable texts(doc->GetAlbumDatabase());
    ASSERT_TRUE(texts.Open());
    // The key is the frame and the number of the text within it.
    ASSERT_TRUE(texts.SeekEqual({1, 1}));
    // Writing the flags must leave this column at 2, the number of text rows the layout gave the
    // frame.
    qint16 packed = 0;
    texts.GetShort(QStringLiteral("行数"), packed);
    EXPECT_EQ(packed, 2) << "the row count is kept";

    // Every frame of the layout takes the flags, and only those.
    ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 0, 0), 1);  // frame 2
    ASSERT_EQ(s->InsertItems(2, 102, 0, 1, 0, 0, 0), 1);  // frame 3, another layout
    // Named by frame 1 but written to all frames of its layout. Frame 2 started with flag A on, so
    // the 0 read back there shows that the write reached it.
    ASSERT_EQ(s->SetTextFlagsForLayout(1, 1, 0, 0, 0), 1);
    for (const qint32 f : {1, 2}) {
        s->GetTextFlags(f, 1, underline, a, b);
        EXPECT_EQ(QList<qint32>({underline, a, b}), QList<qint32>({0, 0, 0})) << f;
    }
    // The search finds no text row for frame 3, and the call for the layout must not have made
    // one.
    EXPECT_EQ(s->GetTextFlags(3, 1, underline, a, b), 0) << "layout 102 has no text";

    EXPECT_EQ(s->SetPictureFile(1, 1, QStringLiteral("P1_1.jpg")), 1);
    QString name;
    ASSERT_EQ(s->GetPictureFile(1, 1, name), 1);
    EXPECT_EQ(name, QStringLiteral("P1_1.jpg"));
    // Layout 101 has two picture slots, so slot 3 has no row yet. As with SetTextRow, 0 says that
    // the row was added, and the read after it succeeds.
    EXPECT_EQ(s->SetPictureFile(1, 3, QStringLiteral("P1_3.jpg")), 0) << "a missing slot row is added";
    EXPECT_EQ(s->GetPictureFile(1, 3, name), 1);
    // Unlike SetPictureFile, this call adds no picture row: the extra belongs to a picture, so
    // slot 4 is refused.
    EXPECT_EQ(s->SetPictureExFile(1, 4, QStringLiteral("x")), 0) << "no picture row of the slot";
    EXPECT_EQ(s->SetPictureExFile(1, 1, QStringLiteral("P1_1.ole")), 1);
    // The name still holds the text of the last read, and a failed search must empty it so that
    // the caller does not go on with the name of another frame.
    EXPECT_EQ(s->GetPictureFile(9, 1, name), 0);
    EXPECT_TRUE(name.isEmpty());
}

// A box's rows written in one walk must end as row-by-row writes would: each row its line, rows
// past the lines empty, a missing row added, and no row of the next box or frame touched.
TEST_F(PageStore, ABoxsRowsWrittenTogetherEndAsOneByOne)
{
    // Gives the stored rows as "number:text", so an empty row ("2:") differs from a missing one
    // (no entry). The rows come back in row order: a row 1 that was deleted and added again still
    // stands first.
    auto rowsOf = [this](qint32 frame) {
        CAlbRowInfoTable table(doc->GetAlbumDatabase());
        EXPECT_TRUE(table.Open());
        QList<CAlbRowInfo> records;
        table.LoadByFrameIndex(frame, 1, records);
        QStringList out;
        for (const CAlbRowInfo& r : std::as_const(records)) out << QString::number(r.rowNo) + QLatin1Char(':') + r.text;
        return out;
    };
    struct Case {
        const char* name;
        // Entry r - 1 is for row r. A third entry has no row from the layout, so SetTextRow adds
        // it.
        QStringList before;  // frame 1's rows (two from the layout, more added); "-" deletes the row
        // How many rows the box has to end with. Where it exceeds the number of lines the rest
        // become empty: 4 rows with 3 lines give an added, empty row 4.
        int rows;
        QStringList lines;
        QStringList after;
    } cases[] = {
        {"both rows in place", {"x", "y"}, 2, {"a", "b"}, {"1:a", "2:b"}},
        {"the same texts again", {"a", "b"}, 2, {"a", "b"}, {"1:a", "2:b"}},
        {"fewer lines empty the rest", {"x", "y"}, 2, {"a"}, {"1:a", "2:"}},
        {"rows past the stored ones are added", {"x", "y"}, 4, {"a", "b", "c"}, {"1:a", "2:b", "3:c", "4:"}},
        {"a missing first row", {"-", "y"}, 2, {"a", "b"}, {"1:a", "2:b"}},
        {"a missing middle row", {"x", "-", "z"}, 3, {"a", "b", "c"}, {"1:a", "2:b", "3:c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe();
        ASSERT_EQ(s->AddFirstItem(101, 0), 1);
        // By frame number these rows come directly after those of frame 1, so a walk that runs too
        // far would write into them.
        ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 0, 0), 1);  // frame 2, whose rows must stay
        s->SetTextRow(2, 1, 1, QStringLiteral("frame 2"));
        for (int r = 1; r <= c.before.size(); ++r) {
            if (c.before[r - 1] != QStringLiteral("-")) {
                s->SetTextRow(1, 1, r, c.before[r - 1]);
                continue;
            }
            // The store is not used to take out a row here; the deletion goes through a recordset
            // of its own, which makes the gap that SetTextRows then has to fill.
            CAlbRowInfoTable table(doc->GetAlbumDatabase());
            ASSERT_TRUE(table.Open());
            ASSERT_TRUE(table.SeekEqual({1, 1, qint16(r)}) && table.Delete());
            table.Close();
            ASSERT_EQ(s->Open(1), 1);  // the store reads the table as it now is
        }
        s->SetTextRows(1, 1, c.rows, c.lines);
        EXPECT_EQ(rowsOf(1), c.after);
        // Checked in every case, above all where rows are added: these texts must not turn into
        // the ones written for frame 1.
        EXPECT_EQ(rowsOf(2), (QStringList{"1:frame 2", "2:"}));
    }
}

TEST_F(PageStore, CellsLiveUnderTheFramesPhotoAndALinkedCellKeepsItsLink)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    qint32 photo = 0;
    ASSERT_EQ(s->GetXmlId(1, photo), 1);
    // OpenTableCells, WriteTableCells and ReadAllTableCells answer 0 for success, unlike the calls
    // around them, which answer 1.
    ASSERT_EQ(s->OpenTableCells(1, 1), 0);
    EXPECT_EQ(s->SetTableCellText(1, 1, 2, QStringLiteral("No.12+5.0"), 0), 1);
    QString text;
    // Preset to -1, so that the 0 below is known to be written by the call.
    qint16 linked = -1;
    EXPECT_EQ(s->GetTableCellText(1, 1, 2, text, &linked), 1);
    EXPECT_EQ(text, QStringLiteral("No.12+5.0"));
    EXPECT_EQ(linked, 0);
    s->CloseTableCells();
    // The store's cell key maps to the photo database as photo, table and cell: table 1, cell 2 of
    // this frame is DiagramNo 1, RowNo 2 under its PhotoID.
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_DIAGRAM WHERE PhotoID = ? AND DiagramNo = 1 AND RowNo = 2"),
                             {photo})
                  .toInt(),
              1);
    EXPECT_EQ(s->HasTableText(photo), 1);

    CAlbFrmCellInfo cell;
    // A cell with a link is written directly, because SetTableCellText takes a text but no link.
    cell.cellNo = 3, cell.text = QStringLiteral("own"), cell.linkFlag = 1, cell.linkedItem = 999999;
    EXPECT_EQ(s->WriteTableCells(1, 1, {cell}, 1), 0);
    ASSERT_EQ(s->OpenTableCells(1, 1), 0);
    // The call answers 1 although it changed nothing, so a caller has to read the link flag to
    // learn whether the text was taken.
    EXPECT_EQ(s->SetTableCellText(1, 1, 3, QStringLiteral("typed"), 0), 1);
    s->GetTableCellText(1, 1, 3, text, &linked);
    EXPECT_EQ(linked, 1) << "a linked cell is left as it is";
    // The last argument asks for a reset. The link is removed and the cell emptied, and the text
    // passed along is not stored.
    EXPECT_EQ(s->SetTableCellText(1, 1, 3, QStringLiteral("typed"), 1), 1);
    s->GetTableCellText(1, 1, 3, text, &linked);
    EXPECT_EQ(linked, 0) << "a reset makes it an empty unlinked cell";
    EXPECT_TRUE(text.isEmpty());
    s->CloseTableCells();

    QList<CAlbFrmCellInfo> cells;
    // Both cells are still rows: cell 2 with its text and cell 3, emptied by the reset but not
    // deleted. They come in order of cell number.
    ASSERT_EQ(s->ReadAllTableCells(1, cells), 0);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].cellNo, 2);
    EXPECT_EQ(cells[0].photoId, photo);
    EXPECT_EQ(cells[1].cellNo, 3);
}

// Frames without a photo of their own share no photo: their cells are refused, their item files
// are their own.
TEST_F(PageStore, FramesWithoutAnXmlIdShareNoCellsAndNoFiles)
{
    ASSERT_EQ(s->AddFirstItem(101, 0), 1);
    ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 1, 1), 1);  // frame 2, no photo either

    EXPECT_NE(s->OpenTableCells(1, 1), 0);
    EXPECT_EQ(s->SetTableCellText(1, 1, 1, QStringLiteral("frame 1"), 0), 0);
    QList<CAlbFrmCellInfo> cells;
    CAlbFrmCellInfo cell;
    cell.cellNo = 1, cell.text = QStringLiteral("frame 1");
    // 1 is the refusal here, since this call answers 0 when it has written.
    EXPECT_EQ(s->WriteTableCells(1, 1, {cell}, 0), 1);
    EXPECT_NE(s->ReadTableCells(2, 1, cells), 0);
    EXPECT_TRUE(cells.isEmpty());
    QString text;
    EXPECT_EQ(s->GetTableCellText(2, 1, 1, text, nullptr), 0);
    EXPECT_TRUE(text.isEmpty());
    // Looks past the store's answers: a refused write must not have left a row under photo 0
    // either.
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_DIAGRAM WHERE PhotoID = 0")).toInt(), 0);

    // A frame with a photo, its cells open: a frame without one reads none of them.
    ASSERT_EQ(s->InsertItems(2, 101, 0, 1, 1, 1, 1), 1);  // frame 3
    // The cells of one table stay open between calls, so every read and write has to check that
    // the frame it names is the frame they were opened for.
    ASSERT_EQ(s->OpenTableCells(3, 1), 0);
    ASSERT_EQ(s->SetTableCellText(3, 1, 1, QStringLiteral("frame 3"), 0), 1);
    EXPECT_EQ(s->GetTableCellText(2, 1, 1, text, nullptr), 0);
    EXPECT_TRUE(text.isEmpty());
    // Without that check this text would land in frame 3's open cells; the next read shows that
    // they kept their own.
    EXPECT_EQ(s->SetTableCellText(2, 1, 1, QStringLiteral("over frame 3"), 0), 0);
    EXPECT_EQ(s->GetTableCellText(3, 1, 1, text, nullptr), 1);
    EXPECT_EQ(text, QStringLiteral("frame 3"));
    s->CloseTableCells();

    // Without a photo the file name takes the negative frame number in place of the photo number:
    // slot 1 of frame 1 is P-1_1 and of frame 2 is P-2_1. The minus sign keeps them apart from the
    // files of photos 1 and 2.
    const QString one = s->GetItemFilePath(1, 1, 0).text(), two = s->GetItemFilePath(2, 1, 0).text();
    EXPECT_NE(one, two);
    EXPECT_EQ(one, QStringLiteral("P-1_1"));
    qint32 photo3 = 0;
    s->GetXmlId(3, photo3);
    EXPECT_EQ(s->GetItemFilePath(3, 1, 0).text(), QStringLiteral("P%1_1").arg(photo3));
    // With 1 as the last argument the first number goes into the name as it is, without a search
    // for a frame: no frame 1234 exists here.
    EXPECT_EQ(s->GetItemFilePath(1234, 2, 1).text(), QStringLiteral("P1234_2"));

    // Deleting frame 1 (an empty picture slot 1) takes its files and no one else's.
    touch(QStringLiteral("P-1_1.jpg"));
    touch(QStringLiteral("P-1_1.RTF"));
    touch(QStringLiteral("small/S_P-1_1.jpg"));
    touch(QStringLiteral("P-2_1.RTF"));
    touch(QStringLiteral("small/S_P-2_1.jpg"));
    // Begins with "P-1" like the files of frame 1, so the search has to include the underscore
    // behind the number.
    touch(QStringLiteral("P-12_1.RTF"));
    EXPECT_EQ(s->DeleteItem(1, 1, 1), 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("P-1_1.jpg"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("P-1_1.RTF"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("small/S_P-1_1.jpg"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("P-2_1.RTF"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("small/S_P-2_1.jpg"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("P-12_1.RTF"))));
}

// Deletes a frame's files twice: once with the file store able to save them, where a discard
// restores them, and once with its backup folder gone, where nothing may be lost.
TEST_F(PageStore, DeletingAFramesFilesKeepsTheirSavedStateAndStopsAtAFileThatCannotGo)
{
    ASSERT_EQ(s->AddFirstItem(102, 1), 1);
    qint32 photo = 0;
    s->GetXmlId(1, photo);
    const QString stem = QStringLiteral("P%1_").arg(photo);
    touch(QStringLiteral("album.ZAZOREDOZI"));
    // From here the document can undo file changes: what is deleted before DiscardPhotoFileStore
    // comes back with it.
    ASSERT_EQ(doc->BeginPhotoFileStore(), 1);
    touch(stem + QStringLiteral("1.RTF"));
    // Layout 102 has one picture slot, so a file numbered 7 belongs to no slot. It goes all the
    // same, because the files are found by the beginning of their name and not by counting slots.
    touch(stem + QStringLiteral("7.txt"));
    ASSERT_EQ(s->DeleteFrameFiles(1), 1);
    EXPECT_FALSE(QFile::exists(file(stem + QStringLiteral("7.txt"))));
    ASSERT_EQ(doc->DiscardPhotoFileStore(), 1);
    EXPECT_TRUE(QFile::exists(file(stem + QStringLiteral("7.txt")))) << "a discard brings the files back";

    // Without its saved state a file stays, the deletion ends with a message naming it, and the
    // frame is kept with it.
    ASSERT_EQ(doc->BeginPhotoFileStore(), 1);
    // With its folder removed the new store cannot save a copy, which makes the first deletion
    // fail.
    ASSERT_TRUE(QDir(doc->GetPhotoFileStore()->GetBackupFolder().text()).removeRecursively());
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    // Drops messages shown earlier, so that exactly one is expected from the deletion below.
    MessageBoxScript::clearShown();
    // The files come before the frame's rows. Stopping at the first file keeps both files and the
    // frame, where going on would leave a frame without some of its files.
    EXPECT_EQ(s->DeleteItem(1, 1, 1), 0);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown()[0].text.contains(stem + QStringLiteral("1.RTF"))) << "the first file in name order";
    EXPECT_TRUE(QFile::exists(file(stem + QStringLiteral("1.RTF"))));
    EXPECT_TRUE(QFile::exists(file(stem + QStringLiteral("7.txt"))));
    EXPECT_EQ(s->GetItemCount(), 1);
}

// One call serves both directions: it copies when the source exists and deletes the destination
// when it does not. A notice is left only when a file really changed.
TEST_F(PageStore, CopyingAndDeletingSlotOneFilesCollectNotices)
{
    ASSERT_EQ(s->AddFirstItem(102, 1), 1);
    QString id;
    s->GetXmlIdText(1, id);
    const CFilePath destination = s->GetItemFileWithExt(1, 1, QStringLiteral(".jpg"));
    // Deleting a file that is not there counts as success, since the wanted state is already
    // reached.
    EXPECT_EQ(s->DeleteItemFile(CFilePath(file(QStringLiteral("none.jpg")))), 1);
    EXPECT_EQ(s->CopyOrDeleteItemFile(CFilePath(file(QStringLiteral("a.jpg"))), destination, 1, 1), 1) << "neither exists";
    EXPECT_TRUE(s->GetPending().isEmpty());

    photos->writePicture(QStringLiteral("a.jpg"), Qt::red);
    ASSERT_EQ(s->CopyOrDeleteItemFile(CFilePath(file(QStringLiteral("a.jpg"))), destination, 1, 1), 1);
    EXPECT_EQ(photos->colourOf(destination.text()), provider_test::rgb(Qt::red));
    ASSERT_EQ(s->GetPending().size(), 1);
    // Kind 2 stands for a picture that arrived and kind 3 for one that went.
    EXPECT_EQ(s->GetPending()[0].Kind, 2);
    ASSERT_EQ(s->CopyOrDeleteItemFile(CFilePath(file(QStringLiteral("gone.jpg"))), destination, 1, 1), 1);
    EXPECT_FALSE(QFile::exists(destination.text()));
    // Still one notice: the new one for the same photo replaces the kind 2 from the copy above.
    ASSERT_EQ(s->GetPending().size(), 1);
    EXPECT_EQ(s->GetPending()[0].Kind, 3) << "the missing source deleted the destination";
    EXPECT_EQ(s->GetPending()[0].Text, id);
}

// Each case: notices added in order, then what the document hands to the photo list.
TEST_F(PageStore, ChangeNoticesKeepTheirKinds)
{
    using Notices = QList<QPair<int, QString>>;
    struct Case {
        const char* name;
        Notices added;
        Notices pending;
        // What FlushPending passes on is grouped by kind and not kept in the order of arrival: 3
        // goes out before 1 and 2, and 1 before 2, 4 and 5. Photos of one kind share a notice, so
        // 4 and 8, both of kind 2, become "4,8".
        Notices handed;
    } cases[] = {
        {"a photo that lost and got its picture", {{3, "17"}, {2, "17"}}, {{5, "17"}}, {{5, "17"}}},
        {"another photo's loss changes nothing", {{3, "17"}, {2, "18"}}, {{3, "17"}, {2, "18"}}, {{3, "17"}, {2, "18"}}},
        {"a later notice replaces the kind in place", {{2, "4"}, {1, "7"}, {4, "4"}}, {{4, "4"}, {1, "7"}}, {{1, "7"}, {4, "4"}}},
        {"every kind is handed over", {{3, "5"}, {5, "9"}, {1, "6"}}, {{3, "5"}, {5, "9"}, {1, "6"}}, {{3, "5"}, {1, "6"}, {5, "9"}}},
        {"kinds in their order, names joined", {{2, "4"}, {1, "7"}, {2, "8"}}, {{2, "4"}, {1, "7"}, {2, "8"}}, {{1, "7"}, {2, "4,8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FlushPending leaves the list as it is, so without this the notices of one case would run
        // into the next.
        s->ClearPending();
        list.notices.clear();
        for (const auto& [kind, name] : c.added) s->AddPending(kind, name);
        Notices pending;
        for (const CPendingEntry& e : s->GetPending()) pending.append({e.Kind, e.Text});
        EXPECT_EQ(pending, c.pending);
        s->FlushPending();
        EXPECT_EQ(list.notices, c.handed);
        EXPECT_EQ(s->GetPending().size(), c.pending.size()) << "the list stays";
    }
}

}  // namespace pagestore

namespace pagestore {

// A linked cell shows the value of its photo item, as the item's type writes it.
TEST_F(PageStore, ALinkedCellShowsItsPhotoItemsValue)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    qint32 photo = 0;
    ASSERT_EQ(s->GetXmlId(1, photo), 1);
    // Finds the first photo item of a data type at level 0. Items are counted from 1 and GetItemAt
    // answers 0 for success; when none fits, the default definition comes back, and the checks
    // below catch its ItemID of 0.
    auto itemOfType = [&](qint16 type) {
        for (int n = 1; n <= photos->provider->GetItemCount(); ++n) {
            ItemDefinition d;
            if (photos->provider->GetItemAt(n, &d) == 0 && d.DataType == type && d.Level == 0 &&
                d.InformationCategory == CItemDefinitionTable::kPhotoInformation)
                return d;
        }
        return ItemDefinition();
    };
    const ItemDefinition date = itemOfType(8), text = itemOfType(10);
    ASSERT_NE(date.ItemID, 0);
    ASSERT_NE(text.ItemID, 0);
    {
        // The values are written and closed in a scope of their own, so the store reads them back
        // from the database and not from this object.
        CPhotoItemStore values;
        values.AttachDatabase(photos->database());
        // The tables of both items are named here before any value is set in them.
        ASSERT_EQ(values.LoadPhotoItems(photo, {date.DBTableName, text.DBTableName}), 0);
        DbDateTime day;
        day.year = 2026, day.month = 12, day.day = 3;
        QString title = QStringLiteral("床掘工");
        // The buffer is an untyped pointer, so its real type has to fit the item: a DbDateTime for
        // data type 8 and a QString for type 10. A wrong pairing would compile and misread memory.
        for (auto [d, buffer] : {std::pair{date, static_cast<void*>(&day)}, std::pair{text, static_cast<void*>(&title)}}) {
            PhotoItemValueRecord r;
            r.PhotoID = photo, r.ItemID = d.ItemID, r.Definition = d, r.ValueBuffer = buffer;
            ASSERT_EQ(values.SetItemValue(&r), 0);
        }
        values.CloseAll(0);
    }
    // Neither cell gets a text of its own, so whatever is shown below comes from the linked items.
    CAlbFrmCellInfo dateCell, textCell;
    dateCell.cellNo = 1, dateCell.linkFlag = 1, dateCell.linkedItem = date.ItemID;
    textCell.cellNo = 2, textCell.linkFlag = 1, textCell.linkedItem = text.ItemID;
    ASSERT_EQ(s->WriteTableCells(1, 1, {dateCell, textCell}, 1), 0);

    // The format is the separator between year, month and day, which are written without leading
    // zeros: 2026, 12 and 3 give "2026123" with an empty one and "2026/12/3" with "/". The text
    // item is shown as it is stored.
    struct Case {
        QString format;
        int row;
        QString shown;
    } cases[] = {{QString(), 1, QStringLiteral("2026123")}, {QStringLiteral("/"), 1, QStringLiteral("2026/12/3")},
                 {QString(), 2, QStringLiteral("床掘工")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.shown));
        // Set before the cells are opened, and the cells are opened anew for each case, so that
        // every case reads with its own format.
        s->SetStandardDateFormat(c.format);
        ASSERT_EQ(s->OpenTableCells(1, 1), 0);
        QString shown;
        qint16 linked = 0;
        EXPECT_EQ(s->GetTableCellText(1, 1, c.row, shown, &linked), 1);
        EXPECT_EQ(linked, 1);
        EXPECT_EQ(shown, c.shown);
        s->CloseTableCells();
    }
}

// Clearing a frame empties every slot: pictures with their files (a notice for slot 1), texts
// with their text file, table cells, and the present flag.
TEST_F(PageStore, ClearingAFrameEmptiesEverySlot)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    QString id;
    s->GetXmlIdText(1, id);
    // The name without its folder, as the picture row stores it and as the file helpers of the
    // fixture take it.
    const QString picture = s->GetItemFileWithExt(1, 1, QStringLiteral(".jpg")).GetFileName().text();
    photos->writePicture(picture, Qt::blue);
    touch(s->GetItemFileWithExt(1, 1, QStringLiteral(".ole")).GetFileName().text());
    touch(s->GetTextFilePath(1, 1).GetFileName().text());
    ASSERT_EQ(s->SetPictureFile(1, 1, picture), 1);
    ASSERT_EQ(s->SetPictureExFile(1, 1, QStringLiteral("extra.ole")), 1);
    ASSERT_EQ(s->SetTextRow(1, 1, 1, QStringLiteral("測点")), 1);
    ASSERT_EQ(s->OpenTableCells(1, 1), 0);
    ASSERT_EQ(s->SetTableCellText(1, 1, 1, QStringLiteral("No.3"), 0), 1);
    s->CloseTableCells();
    // Turned on first, so that the 0 read from the frame table at the end is the work of
    // ClearFrame and not the value it started with.
    ASSERT_EQ(s->SetItemPresent(1, 1), 1);

    EXPECT_EQ(s->ClearFrame(1), 1);
    QString name = QStringLiteral("x");
    // The picture row stays with an empty name, which is why this still answers 1, while the extra
    // row is deleted and answers 0.
    EXPECT_EQ(s->GetPictureFile(1, 1, name), 1);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(s->GetPictureExFile(1, 1, name), 0) << "the extra row is gone";
    for (const QString& gone : {picture, QStringLiteral("small/S_") + QFileInfo(picture).completeBaseName() + QStringLiteral(".jpg"),
                                s->GetItemFileWithExt(1, 1, QStringLiteral(".ole")).GetFileName().text(),
                                s->GetTextFilePath(1, 1).GetFileName().text()})
        EXPECT_FALSE(QFile::exists(file(gone))) << qPrintable(gone);
    // The picture, its small copy and the extra file are gone, yet the photo list gets a single
    // notice for the photo, of kind 3.
    ASSERT_EQ(s->GetPending().size(), 1);
    EXPECT_EQ(s->GetPending()[0].Kind, 3);
    EXPECT_EQ(s->GetPending()[0].Text, id);
    CAlbRowInfoTable rows(doc->GetAlbumDatabase());
    ASSERT_TRUE(rows.Open());
    QList<CAlbRowInfo> lines;
    rows.LoadByFrameIndex(1, 1, lines);
    // Emptying keeps the slots: both text rows are still there, and the cell below can still be
    // read, with an empty text.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].text.isEmpty());
    ASSERT_EQ(s->OpenTableCells(1, 1), 0);
    QString cell = QStringLiteral("x");
    EXPECT_EQ(s->GetTableCellText(1, 1, 1, cell, nullptr), 1);
    EXPECT_TRUE(cell.isEmpty());
    s->CloseTableCells();
    // The flag is read from the table itself, which shows that it was stored and not just changed
    // in the store.
    TFrameTable frames(doc->GetAlbumDatabase());
    ASSERT_TRUE(frames.Open());
    ASSERT_TRUE(frames.SeekFrame(1));
    TFrame row;
    frames.ReadRecord(row);
    EXPECT_EQ(row.present, 0);
}

}  // namespace pagestore

namespace pagestore {

// Both frames start without links, so each row found later was made by AddXmlLinks. The test then
// changes one slot, a whole frame, and a frame that has no rows at all.
TEST_F(PageStore, XmlLinksAreWrittenPerSlotOrPerFrame)
{
    ASSERT_EQ(s->AddFirstItem(101, 0), 1);
    ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 0, 0), 1);  // frame 2
    CFramePictureEntry a, b;
    a.xmlId = QStringLiteral("41"), b.xmlId = QStringLiteral("42");
    // With 1 as the last argument the first one is a position counted from 0, not a frame number;
    // GetXmlId takes its last argument the same way. Entry n becomes the link of slot n + 1.
    ASSERT_EQ(s->AddXmlLinks(0, {a, b}, 1), 1);  // by position: frame 1
    QList<CFramePictureEntry> entries;
    ASSERT_EQ(s->GetPictureEntries(1, entries), 1);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].xmlId, QStringLiteral("41"));
    EXPECT_EQ(entries[1].xmlId, QStringLiteral("42"));
    qint32 id = 0;
    ASSERT_EQ(s->GetXmlId(0, id, 1), 1);
    EXPECT_EQ(id, 41);
    EXPECT_EQ(s->GetXmlId(5, id, 1), 0) << "a position out of range";

    // Changing a missing row answers 1 without adding one, so the answer alone does not tell
    // whether a link was written.
    EXPECT_EQ(s->SetXmlLink(2, 1, QStringLiteral("99"), 0), 1);
    EXPECT_EQ(s->GetXmlId(2, id), 0) << "frame 2 has no row of its own to change";
    s->GetXmlId(1, id);
    EXPECT_EQ(id, 41) << "and no other frame's row changed";
    // Changes slot 2 alone; slot 1 keeps 41 until the whole frame is written below.
    ASSERT_EQ(s->SetXmlLink(1, 2, QStringLiteral("43"), 0), 1);
    s->GetPictureEntries(1, entries);
    EXPECT_EQ(entries[1].xmlId, QStringLiteral("43"));

    // Here a frame without rows is told by 0, unlike SetXmlLink just above.
    EXPECT_EQ(s->SetFrameXmlId(2, QStringLiteral("7")), 0) << "no rows";
    EXPECT_EQ(s->SetFrameXmlId(1, QStringLiteral("7")), 1);
    s->GetPictureEntries(1, entries);
    EXPECT_EQ((QStringList{entries[0].xmlId, entries[1].xmlId}), (QStringList{QStringLiteral("7"), QStringLiteral("7")}));
    qint32 frame = 0;
    ASSERT_EQ(s->FindXmlLink(7, frame), 1);
    EXPECT_EQ(frame, 1);
    // Both slots now hold 7, so the number that was overwritten must no longer lead to the frame.
    EXPECT_EQ(s->FindXmlLink(41, frame), 0);
}

}  // namespace pagestore

namespace pagestore {

// The frame's files are found by name, not by pattern: a prefix with a wildcard character
// matches only itself.
TEST_F(PageStore, AFramesFilesAreFoundByTheirNameAlone)
{
    // The asterisk becomes part of each file name. The frame has no photo, so its files begin with
    // "P*-1_"; read as a pattern that would also match "PX-1_1.RTF" and delete a file of another
    // name.
    doc->SetAlbumItemPath(QStringLiteral("P*"));
    ASSERT_EQ(s->AddFirstItem(102, 0), 1);
    touch(QStringLiteral("P*-1_1.RTF"));
    touch(QStringLiteral("PX-1_1.RTF"));
    // The small pictures lie in a folder of their own and are searched separately, so the same
    // rule is checked there.
    touch(QStringLiteral("small/S_PX-1_1.jpg"));
    ASSERT_EQ(s->DeleteFrameFiles(1), 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("P*-1_1.RTF"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("PX-1_1.RTF"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("small/S_PX-1_1.jpg"))));
}

}  // namespace pagestore

namespace pagestore {

// What a new frame's slots hold in the file, each value as stored (quote() tells Null from an
// empty text and a whole number from a real one): the default rows of new frames must keep
// what stored albums hold.
TEST_F(PageStore, ANewFramesDefaultRowsAsStored)
{
    ASSERT_EQ(s->AddFirstItem(101, 1), 1);
    ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 1, 1), 1);  // frame 2
    ASSERT_EQ(s->InsertItems(2, 102, 0, 1, 0, 0, 0), 1);  // frame 3, another layout
    struct Case {
        const char* table;
        // Separated by commas and split below into the selected columns, so the values in each
        // expected row follow this order.
        const char* columns;
        QStringList expected;
    };
    // The text rows hold Null until written, not an empty text.
    const QString font = QStringLiteral("'ＭＳ ゴシック',12,0,0,0,1");
    const Case cases[] = {
        {"アルバム行", "フレーム№,インデックス№,行№,文字列,フォント名,フォントサイズ,フォントBold,フォントItalic,フォントカラー,配置タイプ",
         {QStringLiteral("2,1,1,NULL,") + font, QStringLiteral("2,1,2,NULL,") + font}},
        {"アルバム画像", "フレーム№,インデックス№,ファイル名,縮尺縦,縮尺横,回転角度",
         {QStringLiteral("2,1,'',100,100,0"), QStringLiteral("2,2,'',100,100,0"), QStringLiteral("3,1,'',100,100,0")}},
        {"アルバムテキスト", "フレーム№,インデックス№,行数", {QStringLiteral("2,1,2")}},
        {"アルバムフレーム表", "フレーム№,表№,行数", {QStringLiteral("2,1,3")}},
        {"XML", "フレーム№,インデックス№,XMLID", {}},  // no photos registered here
    };
    // The second connection sees committed data only, so without this it would miss the new rows.
    ASSERT_TRUE(doc->GetAlbumDatabase()->CommitAlbum());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder + QStringLiteral("/A.pho")).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const Case& c : cases) {
        QStringList quoted;
        // Each name becomes quote("name"), and they are joined by ||','|| into one text a row.
        // Joining a bare column that is Null would make the whole row Null; quote() turns it into
        // the word NULL.
        for (const QString& column : QString::fromUtf8(c.columns).split(u','))
            quoted << QStringLiteral("quote(\"") + column + QStringLiteral("\")");
        // The rows come in rowid order, the order in which they were added, so the expected lists
        // also fix the order in which the slots are made.
        const QString sql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral("||','||")) + QStringLiteral(" FROM \"") +
                            QString::fromUtf8(c.table) + QStringLiteral("\" WHERE \"フレーム№\" > 1 ORDER BY rowid");
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        QStringList got;
        while (sqlite3_step(st) == SQLITE_ROW) got << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // A statement has to be finalized before its connection is closed; sqlite3_close refuses
        // while one is still open.
        sqlite3_finalize(st);
        EXPECT_EQ(got, c.expected) << c.table;
    }
    sqlite3_close(db);
}

// A frame's text rows as the file stores them once written together: texts (an empty one is an
// empty text, not Null), a row past the stored ones added with the default font, the rows of
// another frame untouched.
TEST_F(PageStore, AFramesTextRowsAsStored)
{
    ASSERT_EQ(s->AddFirstItem(101, 0), 1);
    ASSERT_EQ(s->InsertItems(1, 101, 0, 1, 0, 0, 0), 1);  // frame 2
    // One line for two rows: row 1 becomes "a" and row 2 is emptied.
    s->SetTextRows(1, 1, 2, {QStringLiteral("a")});
    // The second write changes both rows and needs a third: "a" moves on to row 2 and row 3 is
    // added. The text "12" must be stored as text, so quote() has to give '12' and not 12.
    s->SetTextRows(1, 1, 3, {QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("12")});
    ASSERT_TRUE(doc->GetAlbumDatabase()->CommitAlbum());
    sqlite3* db = nullptr;
    // Opened read-only and after the commit, so the check sees what is in the file and cannot
    // change it.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder + QStringLiteral("/A.pho")).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT quote(\"フレーム№\")||','||quote(\"行№\")||','||quote(\"文字列\")||','||quote(\"フォント名\")||','||"
                      "quote(\"フォントサイズ\")||','||quote(\"フォントBold\")||','||quote(\"配置タイプ\") FROM \"アルバム行\" ORDER BY rowid";
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    QStringList got;
    while (sqlite3_step(st) == SQLITE_ROW) got << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    const QString font = QStringLiteral("'ＭＳ ゴシック',12,0,1");
    // Row 3 of frame 1 stands last because the order is by rowid and it was added after the rows
    // of frame 2. Those still hold Null, as nothing was ever written to them.
    EXPECT_EQ(got, (QStringList{QStringLiteral("1,1,'x',") + font, QStringLiteral("1,2,'a',") + font, QStringLiteral("2,1,NULL,") + font,
                                QStringLiteral("2,2,NULL,") + font, QStringLiteral("1,3,'12',") + font}));
}

}  // namespace pagestore
