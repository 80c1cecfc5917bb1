// The header library storage: its columns, loading, saving, deleting and the group counter.
#include "dberror.h"
#include "headerlibraryfixture.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "layoutheaderlibrary.h"
#include "quorlancatalogue.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace headermodel;

namespace {

// These tests drive the header storage functions against real library databases and a real picture
// folder. A test seeds rows and files first where it needs them, calls openLibraries(), then
// saves, loads or deletes through the functions under test. The results are checked from two
// sides: as a document read back by LoadHeader, and as raw rows read by groupRows, which bypasses
// the header readers. Tests without seeded rows start from an empty library, so a first save with
// counter 0 gets group 1.
class HeaderStore : public HeaderLibraryRun {
protected:
    QString picFolder() const { return userFolder() + QStringLiteral("/STPIC"); }
    // Opening with WriteOnly truncates, so writing the same path again replaces the old bytes; the
    // folder test uses this to change a picture. A failed ASSERT_TRUE here leaves only this
    // helper, and the calling test carries on.
    void writeFile(const QString& path, const QByteArray& bytes = "picture")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Turns each row of the group into one "column=value,column=value" string. Whole rows can then
    // be compared as text, and a search such as "表№=1," includes the comma so that 1 does not also
    // match 10.
    static QStringList groupRows(int table, qint32 group)
    {
        const quorlan::TableSchema* s = quorlan::QuorlanCatalogue::table(table);
        const auto d = LayoutQuorlan().database(s->database);
        const auto rs = d->openRecordset(QStringLiteral("SELECT * FROM [") + s->name + QStringLiteral("] WHERE [グループ№]=?"),
                                         db::RecordsetType::Snapshot, 0, {group});
        QStringList out;
        for (; !rs->isEOF(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i) cells << rs->fieldName(i) + QLatin1Char('=') + rs->value(i).toString();
            out << cells.join(QLatin1Char(','));
        }
        return out;
    }
    static HeaderDocument sampleDoc()
    {
        HeaderDocument d;
        d.frame = {10, 10, 180, 60};
        HeaderTable t;
        t.rect = {20.1f, 15.3f, 80.7f, 0};
        // The title edge is a position on the page, not a width: 20.1 + 25 = 45.1. Moving a table
        // therefore means setting both rect.left and titleEdge, as done for the second table
        // below.
        t.titleEdge = t.rect.left + 25;
        t.rows = {{8.4f, QStringLiteral("工事名"), QStringLiteral("工事名"), 0}, {8.4f, QStringLiteral("場所"), QStringLiteral("場所"), 1}};
        // The height can only be taken once the rows are in place, which is why rect starts with
        // height 0.
        t.rect.height = t.rowsHeight();
        d.tables = {t, t};
        d.tables[1].rect.left = 110;
        d.tables[1].titleEdge = 130;
        HeaderText x;
        x.text = QStringLiteral("株式会社");
        x.rect = {12.3f, 55.55f, 60, 8};
        // Deliberately not 1, so that the renumbering done by a save shows up in the stored row.
        x.index = 7;
        d.texts = {x};
        return d;
    }
};

// The library tables hold exactly the columns the header readers and writers name, and a reader's
// half-width spelling reaches the full-width column.
TEST_F(HeaderStore, TablesHaveTheLibraryColumnsAndHalfWidthNamesReachThem)
{
    openLibraries();
    // Four of the five table pairs carry these eight corner columns; the cell tables 44 and 70 do
    // not.
    const QStringList corners = {QStringLiteral("左上Ｘ座標"), QStringLiteral("左上Ｙ座標"), QStringLiteral("左下Ｘ座標"), QStringLiteral("左下Ｙ座標"),
                                 QStringLiteral("右上Ｘ座標"), QStringLiteral("右上Ｙ座標"), QStringLiteral("右下Ｘ座標"), QStringLiteral("右下Ｙ座標")};
    const QStringList font = {QStringLiteral("フォント名"), QStringLiteral("フォントサイズ"), QStringLiteral("フォントBold"),
                              QStringLiteral("フォントItalic"), QStringLiteral("フォントカラー"), QStringLiteral("配置タイプ")};
    // Each case pairs a user table with the system table that must have the same columns.
    const struct {
        int user, system;
        QStringList columns;
    } cases[] = {
        {42, 68, QStringList{QStringLiteral("グループ№"), QStringLiteral("ヘッダー名"), QStringLiteral("サイズコード"), QStringLiteral("向き")} + corners},
        {43, 69,
         QStringList{QStringLiteral("グループ№"), QStringLiteral("表№"), QStringLiteral("タイトル幅"), QStringLiteral("行数"), QStringLiteral("枠線有無"),
                     QStringLiteral("枠線太さ"), QStringLiteral("枠線線色"), QStringLiteral("枠線線種")} + corners + font},
        {44, 70,
         {QStringLiteral("グループ№"), QStringLiteral("表№"), QStringLiteral("セル№"), QStringLiteral("タイトル"), QStringLiteral("表示タイトル"),
          QStringLiteral("行高さ"), QStringLiteral("共有指定")}},
        {45, 71, QStringList{QStringLiteral("グループ№"), QStringLiteral("インデックス№"), QStringLiteral("ファイル名")} + corners},
        {49, 73, QStringList{QStringLiteral("グループ№"), QStringLiteral("インデックス№"), QStringLiteral("文字列")} + font + corners},
    };
    for (const auto& c : cases)
        for (int table : {c.user, c.system}) {
            SCOPED_TRACE(table);
            const quorlan::TableSchema* s = quorlan::QuorlanCatalogue::table(table);
            // The schema pointer is dereferenced next, so a missing table has to end the test
            // here.
            ASSERT_NE(s, nullptr);
            QStringList names;
            // Holding the definition in a local keeps it alive for the whole loop, even if
            // fields() refers into it.
            const db::TableDef def = LayoutQuorlan().database(s->database)->tableDef(s->name);
            for (const db::FieldInfo& f : def.fields()) names << f.name;
            QStringList want = c.columns;
            // Both lists are sorted, so column order is free, but a missing, extra or renamed
            // column still fails the comparison.
            names.sort();
            want.sort();
            EXPECT_EQ(names, want);
        }

    // Written with full-width names, read back through the half-width ones.
    HeaderDocument d = sampleDoc();
    // sampleDoc gives a row the same text for both of its strings. A distinct value proves that
    // the display title travels through its own column.
    d.tables[0].rows[0].dspTitle = QStringLiteral("表示");
    // Group -1 asks for a new number; a number already in the user range would overwrite that
    // header.
    const SaveOutcome saved = SaveHeader(d, QStringLiteral("幅"), -1, 0);
    ASSERT_EQ(saved.code, SaveCode::Saved);
    const auto back = LoadHeader(saved.group, userFolder());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tables[0].rows[0].dspTitle, QStringLiteral("表示"));
    EXPECT_NEAR(back->tables[0].rect.left, 20.1, 1e-5);
}

// A save stores lengths as seven significant digits, renumbers tables, rows and free texts from 1
// and writes the corner copies; a second save replaces every element row.
TEST_F(HeaderStore, SaveEncodingRenumbersAndReplacesElementRows)
{
    openLibraries();
    HeaderDocument d = sampleDoc();
    SaveOutcome s = SaveHeader(d, QStringLiteral("見出し"), -1, 7);
    ASSERT_EQ(s.code, SaveCode::Saved) << s.error.toStdString();
    // The library is empty, so the passed counter 7 decides: the new header gets 8, and the
    // counter to carry forward is 8 as well.
    EXPECT_EQ(s.group, 8);
    EXPECT_EQ(s.counter, 8);

    const QStringList tables = groupRows(43, 8);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_TRUE(tables[0].contains(QStringLiteral("表№=1,")) && tables[1].contains(QStringLiteral("表№=2,"))) << tables.join('\n').toStdString();
    // 20.1f - 10 as a Single is 10.1000004...: the stored text is 10.1.
    EXPECT_TRUE(tables[0].contains(QStringLiteral("左上Ｘ座標=10.1,")) && tables[0].contains(QStringLiteral("左下Ｘ座標=10.1,")))
        << tables[0].toStdString();
    // The text had index 7 in the document and is stored as 1. Its top is stored relative to the
    // frame: 55.55 - 10 = 45.55.
    const QStringList texts = groupRows(49, 8);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("インデックス№=1,"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("左上Ｙ座標=45.55,"))) << texts[0].toStdString();
    // Two tables of two rows each.
    EXPECT_EQ(groupRows(44, 8).size(), 4);
    // float(12.3) widened to double is about 12.3000002. Exact equality holds only because
    // StoredMm rounds to seven digits and yields the double nearest 12.3.
    EXPECT_EQ(StoredMm(float(12.3)), 12.3);

    // The second save drops a table: its rows and cells go.
    d.tables.pop_back();
    // Saving under the existing group 8 replaces the header in place, so the header table must
    // still hold one row for it afterwards.
    s = SaveHeader(d, QStringLiteral("見出し"), 8, 8);
    ASSERT_EQ(s.code, SaveCode::Saved);
    EXPECT_EQ(groupRows(43, 8).size(), 1);
    EXPECT_EQ(groupRows(44, 8).size(), 2);
    EXPECT_EQ(groupRows(42, 8).size(), 1);
    const auto back = LoadHeader(8, userFolder());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tables.size(), 1u);
    // Loading adds the frame origin back: 45.55 + 10 = 55.55. The tolerance covers the float
    // arithmetic.
    EXPECT_NEAR(back->texts[0].rect.top, 55.55, 1e-4);
}

// The counter a new header takes its number from never reuses a stored number and never reaches
// the system range.
TEST_F(HeaderStore, GroupCounterIsReconciledAndStaysBelowTheSystemRange)
{
    // The gap between 5 and 12 shows that the highest number counts, not the number of headers.
    header(userFile(), 5, QStringLiteral("五"), 0, 0, 100, 30);
    header(userFile(), 12, QStringLiteral("十二"), 0, 0, 100, 30);
    openLibraries();
    EXPECT_EQ(HighestUserGroup(), 12);
    // The cases share one library and must run in this order, since each new number depends on
    // what earlier cases stored. Counter 20 beats the stored 12 and gives 21; counter 3 then loses
    // to the stored 21 and gives 22; the system header 30002 is saved as a new user header, 23.
    // User numbers end at 30000, so once that is taken the last case finds none left.
    const struct {
        const char* name;
        qint32 group, counter;
        SaveCode code;
        qint32 stored;
    } cases[] = {
        {"counter above the stored numbers", -1, 20, SaveCode::Saved, 21},
        {"counter below the stored numbers", -1, 3, SaveCode::Saved, 22},
        {"a system header saved anew", 30002, 0, SaveCode::Saved, 23},
        {"an existing user header keeps its number", 5, 40, SaveCode::Saved, 5},
        {"the last user number", -1, 29999, SaveCode::Saved, 30000},
        {"no user number left", -1, 30000, SaveCode::GroupsExhausted, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveOutcome s = SaveHeader(sampleDoc(), QString::fromUtf8(c.name), c.group, c.counter);
        EXPECT_EQ(s.code, c.code);
        // The group is compared only after a successful save; the -1 of the exhausted case just
        // fills the column.
        if (c.code == SaveCode::Saved) EXPECT_EQ(s.group, c.stored);
    }
    EXPECT_EQ(ReconcileGroupCounter(0, 12), 12);
    EXPECT_EQ(ReconcileGroupCounter(40, 12), 40);
    WriteGroupCounter(0);
    EXPECT_EQ(ReadGroupCounter(), 30000);  // raised to the highest stored number
}

// A save that fails part way leaves the stored header as it was and is reported as a failure.
TEST_F(HeaderStore, SaveFailingInTheMiddleLeavesTheHeaderWhole)
{
    openLibraries();
    ASSERT_EQ(SaveHeader(sampleDoc(), QStringLiteral("元"), -1, 0).code, SaveCode::Saved);
    QStringList before;
    // The snapshot covers all five element tables of group 1, so a change in any of them shows.
    // The picture table adds no rows, as sampleDoc has no pictures.
    for (int t : {42, 43, 44, 45, 49}) before += groupRows(t, 1);

    // Each round fails at a different table, so rows written before the failing one must be undone
    // too. Every round can reuse the same snapshot because the round before it must have changed
    // nothing.
    for (const char* failing : {"ヘッダーライブラリ表", "ヘッダーライブラリセル", "ヘッダーライブラリ固定文字列"}) {
        SCOPED_TRACE(failing);
        // The header name, a table's rows and a text all differ from the stored ones, so a partial
        // write would be visible in the comparison.
        HeaderDocument changed = sampleDoc();
        changed.tables[0].rows.pop_back();
        changed.texts[0].text = QStringLiteral("変更");
        // The callback is given the name of a library table during the save. Throwing from it
        // stands in for a database error at that point, which SaveHeader must turn into
        // WriteFailed instead of letting it escape.
        const SaveOutcome s = SaveHeader(changed, QStringLiteral("変更後"), 1, 1, [&](const QString& table) {
            if (table == QString::fromUtf8(failing)) throw db::DbError(db::ErrDiskFull, QStringLiteral("disk full"));
        });
        EXPECT_EQ(s.code, SaveCode::WriteFailed);
        QStringList after;
        for (int t : {42, 43, 44, 45, 49}) after += groupRows(t, 1);
        EXPECT_EQ(after, before);
    }
}

// Stored picture names are used only as plain files of STPIC; a model's pictures are renamed by
// the new group with their own extension.
TEST_F(HeaderStore, PictureNamesAreCheckedAndRenamed)
{
    const QString user = QStringLiteral("/p/User");
    // An empty path means the stored name was refused. Either slash is accepted and the folder
    // name matches in any case, but the result is always spelt STPIC; a parent step, a subfolder,
    // another folder or a drive letter gives an empty path.
    const struct {
        const char* stored;
        const char* path;
    } paths[] = {
        {"\\STPIC\\SPH00101.bmp", "/p/User/STPIC/SPH00101.bmp"},
        {"/STPIC/logo.png", "/p/User/STPIC/logo.png"},
        {"\\stpic\\a.jpg", "/p/User/STPIC/a.jpg"},
        {"\\STPIC\\..\\Layout2.pho", ""},
        {"\\STPIC\\..", ""},
        {"\\..\\..\\etc\\passwd", ""},
        {"/etc/passwd", ""},
        {"\\STPIC\\sub\\x.bmp", ""},
        {"\\Other\\x.bmp", ""},
        {"C:\\STPIC\\x.bmp", ""},
        {"", ""},
    };
    for (const auto& c : paths) EXPECT_EQ(PicturePath(user, QString::fromUtf8(c.stored)), QString::fromUtf8(c.path)) << c.stored;

    // The new name is SPH, the group padded to at least three digits, the index in two digits, and
    // the old extension. Group 5, index 1 gives SPH00501, while group 1234, index 2 gives
    // SPH123402 with no digit cut. A name without an extension stays without one.
    const struct {
        const char* stored;
        qint32 group, index;
        const char* name;
    } names[] = {
        {"\\STPIC\\SPH00101.bmp", 5, 1, "\\STPIC\\SPH00501.bmp"},
        {"\\STPIC\\SPH00101.jpeg", 5, 1, "\\STPIC\\SPH00501.jpeg"},
        {"\\STPIC\\SPH00102.tif", 1234, 2, "\\STPIC\\SPH123402.tif"},
        {"\\STPIC\\logo.png", 31, 3, "\\STPIC\\SPH03103.png"},
        {"\\STPIC\\noext", 2, 4, "\\STPIC\\SPH00204"},
    };
    for (const auto& c : names)
        EXPECT_EQ(ModelPictureName(QString::fromUtf8(c.stored), c.group, c.index), QString::fromUtf8(c.name)) << c.stored;
    EXPECT_EQ(PictureBackupPath(QStringLiteral("\\STPIC\\SPH00101.bmp")), QStringLiteral("\\User\\STPIC_BACK\\SPH00101.bmp"));
}

// Deleting a user header takes its element rows and picture files; a hostile stored name deletes
// nothing outside STPIC; the shipped system headers are refused.
TEST_F(HeaderStore, DeleteTakesRowsAndFilesButNothingOutsideThePictureFolder)
{
    header(userFile(), 3, QStringLiteral("消す"), 0, 0, 100, 30);
    table(userFile(), 3, 1, 0, 0, 50, 10, 10);
    row(userFile(), 3, 1, 1, 10, QStringLiteral("行"));
    text(userFile(), 3, 1, QStringLiteral("文字"), 0, 0, 10, 5);
    picture(userFile(), 3, 1, QStringLiteral("\\STPIC\\SPH00301.png"), 0, 0, 10, 10);
    // This name and the next climb out of STPIC with parent steps. Their rows must go with the
    // header, but the files they point at must stay.
    picture(userFile(), 3, 2, QStringLiteral("\\STPIC\\..\\victim.txt"), 0, 0, 10, 10);
    picture(userFile(), 3, 3, QStringLiteral("\\..\\..\\outside.txt"), 0, 0, 10, 10);
    header(templateFile(), 30001, QStringLiteral("標準"), 0, 0, 100, 30);
    const QString victim = userFolder() + QStringLiteral("/victim.txt");
    const QString outside = QFileInfo(TestEnv::programFolder() + QStringLiteral("/outside.txt")).absoluteFilePath();
    writeFile(picFolder() + QStringLiteral("/SPH00301.png"));
    // Both files must exist before the delete, otherwise finding them afterwards would prove
    // nothing.
    writeFile(victim);
    writeFile(outside);
    openLibraries();

    QStringList problems;
    ASSERT_EQ(DeleteHeader(3, userFolder(), &problems), DeleteCode::Deleted);
    for (int t : {42, 43, 44, 45, 49}) EXPECT_TRUE(groupRows(t, 3).isEmpty()) << t;
    EXPECT_FALSE(QFile::exists(picFolder() + QStringLiteral("/SPH00301.png")));
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(QFile::exists(outside));
    // The rows are gone, so a second delete reports NotFound. The problem list is optional.
    EXPECT_EQ(DeleteHeader(3, userFolder()), DeleteCode::NotFound);

    EXPECT_EQ(DeleteHeader(30001, userFolder()), DeleteCode::SystemHeader);
    // Only the system header is left. The size is asserted first because front() on an empty list
    // is undefined.
    ASSERT_EQ(ReadHeaderList().size(), 1u);
    EXPECT_EQ(ReadHeaderList().front().group, 30001);
}

// A header made from a model gets copies of the model's pictures under the new group's names;
// a hostile name is not copied.
TEST_F(HeaderStore, CopyingAModelCopiesItsPicturesOnly)
{
    header(userFile(), 1, QStringLiteral("元"), 10, 10, 190, 60);
    picture(userFile(), 1, 1, QStringLiteral("\\STPIC\\SPH00101.jpeg"), 5, 5, 25, 25);
    picture(userFile(), 1, 2, QStringLiteral("\\STPIC\\..\\Layout2.pho"), 30, 5, 50, 25);
    writeFile(picFolder() + QStringLiteral("/SPH00101.jpeg"), "jpeg bytes");
    openLibraries();
    QStringList problems;
    // The third argument is the group the copy is meant for: passing 4 makes the load copy picture
    // files to names of group 4 and put those names in the document.
    const auto doc = LoadHeader(1, userFolder(), 4, &problems);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pictures.size(), 2u);
    EXPECT_EQ(doc->pictures[0].fileName, QStringLiteral("\\STPIC\\SPH00401.jpeg"));
    EXPECT_EQ(readFile(picFolder() + QStringLiteral("/SPH00401.jpeg")), QByteArray("jpeg bytes"));
    // Stored corners are relative to the frame, while the loaded rectangle is a page position with
    // a size: left 5 + 10 = 15, width 25 - 5 = 20.
    EXPECT_EQ(doc->pictures[0].rect, (MmRect{15, 15, 20, 20}));
    // The refused picture keeps its entry, with an empty file name, and accounts for the single
    // reported problem.
    EXPECT_TRUE(doc->pictures[1].fileName.isEmpty());
    EXPECT_EQ(problems.size(), 1);
    EXPECT_FALSE(QFile::exists(picFolder() + QStringLiteral("/SPH00402.pho")));
}

// Leaving without saving puts the picture folder back as it was found: a changed or removed
// picture comes back from the kept bytes or the backup, a new one goes, and a file the backup
// lacks but nobody touched (a layout's own header picture) stays.
TEST_F(HeaderStore, PictureFolderIsPutBackAsItWasFound)
{
    writeFile(picFolder() + QStringLiteral("/SPH00101.png"), "old");
    writeFile(picFolder() + QStringLiteral("/SPH00102.png"), "second");
    // QFile::copy does not create folders, so the backup folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(userFolder() + QStringLiteral("/STPIC_BACK")));
    for (const char* f : {"SPH00101.png", "SPH00102.png"})
        ASSERT_TRUE(QFile::copy(picFolder() + u'/' + QLatin1String(f), userFolder() + QStringLiteral("/STPIC_BACK/") + QLatin1String(f)));
    // Written after the backup was filled, so the backup lacks this file and the next one.
    writeFile(picFolder() + QStringLiteral("/SPL10201.png"), "layout copy");
    writeFile(picFolder() + QStringLiteral("/SPH00103.png"), "third");
    // The state must be read before the changes below, since it is what the folder is later
    // compared with.
    const PictureFolderState found = ReadPictureFolder(userFolder());
    writeFile(picFolder() + QStringLiteral("/SPH00101.png"), "changed");
    QFile::remove(picFolder() + QStringLiteral("/SPH00102.png"));
    QFile::remove(picFolder() + QStringLiteral("/SPH00103.png"));
    writeFile(picFolder() + QStringLiteral("/SPH00201.png"), "new");
    // The backup has no SPH00103.png, so these bytes, keyed by full path, are the only source it
    // can come back from.
    const std::map<QString, QByteArray> kept{{picFolder() + QStringLiteral("/SPH00103.png"), "third"}};
    ASSERT_TRUE(PutPictureFolderBack(userFolder(), found, kept));
    EXPECT_EQ(readFile(picFolder() + QStringLiteral("/SPH00101.png")), QByteArray("old"));
    EXPECT_EQ(readFile(picFolder() + QStringLiteral("/SPH00102.png")), QByteArray("second"));
    EXPECT_EQ(readFile(picFolder() + QStringLiteral("/SPH00103.png")), QByteArray("third"));
    EXPECT_EQ(readFile(picFolder() + QStringLiteral("/SPL10201.png")), QByteArray("layout copy"));
    EXPECT_FALSE(QFile::exists(picFolder() + QStringLiteral("/SPH00201.png")));

    // A picture that cannot be put back is named, and nothing is removed.
    QFile::remove(picFolder() + QStringLiteral("/SPL10201.png"));
    writeFile(picFolder() + QStringLiteral("/SPH00201.png"), "new");
    QString failed;
    EXPECT_FALSE(PutPictureFolderBack(userFolder(), found, kept, &failed));
    EXPECT_TRUE(failed.endsWith(QStringLiteral("/SPL10201.png"))) << failed.toStdString();
    EXPECT_TRUE(QFile::exists(picFolder() + QStringLiteral("/SPH00201.png")));
}

}  // namespace

namespace {

// A header saved by the editor reaches the page layout editor's copy, which the album prints,
// with the geometry it was drawn with.
TEST_F(HeaderStore, SavedHeaderReachesTheLayoutCopyWithItsGeometry)
{
    openLibraries();
    // QImage::save does not create missing folders.
    QDir().mkpath(picFolder());
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picFolder() + QStringLiteral("/SPH00101.png")));
    HeaderDocument d = sampleDoc();
    HeaderPicture p;
    p.fileName = QStringLiteral("\\STPIC\\SPH00101.png");
    p.index = 1;
    // Left, top, width and height, so the right edge checked at the end is 150 + 30 = 180.
    p.rect = {150, 20, 30, 15};
    d.pictures = {p};
    ASSERT_EQ(SaveHeader(d, QStringLiteral("印刷"), -1, 0).code, SaveCode::Saved);

    // The library is read back from storage, so the checks below cover the whole way from
    // SaveHeader to the layout copy.
    const layoutedit::HeaderLibrary lib = layoutedit::ReadHeaderLibrary();
    const layoutedit::LayoutHeaderCopy copy = layoutedit::MakeHeaderCopy(lib, 1, 0, 0, 5, userFolder());
    ASSERT_TRUE(copy.present);
    EXPECT_EQ(copy.name, QStringLiteral("印刷"));
    EXPECT_DOUBLE_EQ(copy.left, d.frame.left);
    EXPECT_DOUBLE_EQ(copy.bottom, d.frame.bottom());
    ASSERT_EQ(copy.tables.size(), 2u);
    // The table is stored at 10.1 from the frame, and the copy must be back at 20.1 on the page.
    EXPECT_NEAR(copy.tables[0].left, d.tables[0].rect.left, 1e-5) << "at its place on the paper";
    // The copy holds a width where the document holds an edge: 45.1 - 20.1 = 25.
    EXPECT_NEAR(copy.tables[0].titleWidth, 25, 1e-5);
    EXPECT_NEAR(copy.tables[1].left, d.tables[1].rect.left, 1e-5);
    // Rows of all tables sit in one flat list, two for each of the two tables, so rows[1] is the
    // second row of the first table.
    ASSERT_EQ(copy.rows.size(), 4u);
    EXPECT_NEAR(copy.rows[0].height, 8.4f, 1e-5);
    EXPECT_EQ(copy.rows[1].dspTitle, QStringLiteral("場所"));
    ASSERT_EQ(copy.texts.size(), 1u);
    EXPECT_NEAR(copy.texts[0].top, d.texts[0].rect.top, 1e-5);
    ASSERT_EQ(copy.pictures.size(), 1u);
    EXPECT_NEAR(copy.pictures[0].right, 180, 1e-5);
}

}  // namespace
