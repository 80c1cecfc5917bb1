/*
 * Runs CAsBuiltPaste, which turns a station and its measured points into a text file, frame lines,
 * a drawing and a summary for one photo. The first group of tests puts a FakeSite in place of
 * screen and album: it answers the paste's questions from plain fields and records its requests,
 * so a test sets fields, calls Run and reads the records. The later tests open the real detail
 * screen and trigger the paste through the control's pasteRequested signal. They check that it
 * reaches the open photo, ends when the screen closes and can be discarded with the album's other
 * changes.
 */
#include "appcontext.h"
#include "asbuiltpaste.h"
#include "asbuiltrows.h"
#include "cp932.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "registry.h"
#include "rtftext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

// googletest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// QString, which these macros open when Qt is built inside one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The screen and album as the paste sees them, recording what it is asked to do.
struct FakeSite : CAsBuiltPasteSite {
    QString dir;
    // 1 << 30 is the largest power of two a 32-bit int holds; a larger default needs a qint64
    // operand.
    qint64 free = 1 << 30;
    quint32 photo = 5;
    int pictures = 1;
    bool referenceMode = false;
    // 0 means that the photo is not placed in a frame.
    qint32 frame = 0;
    // A photo with more pictures than this is treated like one without a frame.
    int frameSlots = 2;
    int frameLines = 10;
    int limit = 255;
    QMap<int, QString> lines;
    QStringList calls;
    QString summary;
    bool summarySet = false;

    qint64 FreeSpace() override { return free; }
    quint32 PhotoId() override { return photo; }
    int PictureCount(quint32) override { return pictures; }
    bool ShowsReferenceDrawings() override { return referenceMode; }
    int CurrentSlot() override { return 1; }
    qint32 FindFrame(quint32) override { return frame; }
    int FramePictureSlots(qint32) override { return frameSlots; }
    int FrameTextLines(qint32) override { return frameLines; }
    void SetFrameTextLine(qint32, int line, const QString& text) override { lines[line] = text; }
    // A frame whose text area holds lineWidth bytes a line (0: not known).
    int lineWidth = 0;
    int FrameRowsTaken(qint32, const QTextDocument& text, bool* cut) override
    {
        *cut = false;
        // -1 tells the paste that the row count is unknown, so tests that leave lineWidth at 0 are
        // judged by the plain number of rows.
        if (lineWidth == 0) return -1;
        int rows = 0;
        // Each paragraph takes its CP932 length divided by the width, rounded up, and at least one
        // row when empty. With width 30, a 37-byte row gives (37 + 29) / 30 = 2.
        for (QTextBlock b = text.begin(); b.isValid(); b = b.next())
            rows += qMax(1, (cp932::byteLength(b.text()) + lineWidth - 1) / lineWidth);
        return rows;
    }
    // Photo 5 gets 5_1.rtf in the test's temporary folder.
    QString TextFilePath(quint32 p) override { return QDir(dir).filePath(QStringLiteral("%1_1.rtf").arg(p)); }
    // Begin and end labels go into the same list as the other calls, so the list shows what
    // happened inside the undo group.
    void BeginUndoGroup(quint32, int, const QString& label) override { calls << label; }
    void EndUndoGroup(quint32, int, const QString& label) override { calls << label; }
    void StoreDrawing(quint32, const QString& path, const QString& title) override
    {
        calls << QStringLiteral("drawing ") + path;
        drawingTitle = title;
    }
    QString drawingTitle;
    void RecordForUndo(quint32, int) override { calls << QStringLiteral("record"); }
    int SummaryLimit() override { return limit; }
    void SetSummary(quint32, const QString& s) override
    {
        summary = s;
        // Tells a summary set to an empty text apart from one that was not set.
        summarySet = true;
    }
    void PostReload() override { calls << QStringLiteral("reload"); }
    QWidget* Window() override { return nullptr; }
    // Files announced while they did not exist yet: a file announced only after it was made would
    // be kept by the album as if it had been there.
    QStringList announcedNew;
    void PreUpdateFile(const QString& path) override
    {
        // The check is made at the moment of the call, so a leftover file from an earlier run
        // would hide the announcement.
        if (!QFileInfo::exists(path) && !announcedNew.contains(path)) announcedNew << path;
    }
};

const QString kStation = QStringLiteral("No.12+5.0");
// P2 is the point with a negative difference and is used for the colour and column checks; P3 has
// a difference of zero.
const QList<AsBuiltPoint> kThreePoints = {{"P1", "1.20", "1.25", "0.05"}, {"P2", "0.80", "0.78", "-0.02"}, {"P3", "2.00", "2.00", "0"}};

class AsBuiltPasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.dir = tmp.path();
        control.SetPointSet(kStation, {QStringLiteral("舗装工"), QStringLiteral("表層工"), QStringLiteral("横断図")},
                            QStringLiteral("C:/drawings/mame.bmp"), kThreePoints);
        setSettings(31);
        // Yes/No boxes get the current value of answer, others get OK. The lambda reads the member
        // at call time, so a test may change it between pastes.
        MessageBoxScript::set([this](const ShownMessage& m) { return m.buttons() == MB_YESNO ? answer : IDOK; });
        MessageBoxScript::clearShown();
    }
    // The script captures this fixture, so it has to go before the fixture does.
    void TearDown() override { MessageBoxScript::clear(); }
    // The setting is stored in the profile, outside the fixture; SetUp writes 31 again so that a
    // value from an earlier test does not leak in.
    static void setSettings(int v) { SaveProfileSetting(AppProfileName(), "Korbeth", "貼り付け設定値", QString::number(v)); }
    QString textFile() { return site.TextFilePath(site.photo); }
    // The rows of the written text file.
    QStringList textRows()
    {
        QTextDocument doc;
        // A file that fails to load yields one marker row, so it cannot pass for an empty
        // document.
        if (!CRtfText::LoadFile(textFile(), &doc)) return {QStringLiteral("<no file>")};
        // A paragraph separator (U+2029) and a line feed both end a row here.
        return doc.toPlainText().split(QChar(0x2029)).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    }
    QStringList shownTexts() const { return MessageBoxScript::shownTexts(); }

    QTemporaryDir tmp;
    FakeSite site;
    C_Korbeth control;
    int answer = IDYES;
};

TEST_F(AsBuiltPasteTest, RowsNeededCountsSetFlagsAndPoints)
{
    // One object is asked under two settings, so RowsNeeded has to read the setting at each call.
    // 0 leaves the three points; 31 has five flags set, giving 5 + 3 = 8.
    CAsBuiltPaste paste(&site, &control);
    setSettings(0);
    EXPECT_EQ(paste.RowsNeeded(), 3);
    setSettings(31);
    EXPECT_EQ(paste.RowsNeeded(), 8);
    control.SetPointSet(kStation, {}, QStringLiteral("x.bmp"), {});
    // Without points the header flags do not count either: the result is 0, not 5.
    EXPECT_EQ(paste.RowsNeeded(), 0);
}

TEST_F(AsBuiltPasteTest, PhotoWithoutFrameGetsItsOwnTextFileWithoutRowCheck)
{
    struct Case {
        const char* name;
        // The second case has a frame, but its 3 pictures exceed the 2 slots, so it has to end
        // like a photo that is not placed.
        qint32 frame;
        int pictures;
    } cases[] = {{"not placed", 0, 1}, {"more pictures than the frame's slots", 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.frame = c.frame;
        site.pictures = c.pictures;
        site.frameLines = 1;  // far too few for 8 rows: must not be looked at
        // The site serves both rounds, so its records are emptied. The text file must go too, or
        // the second round would find it existing and announcedNew would stay empty.
        site.calls.clear();
        site.lines.clear();
        site.announcedNew.clear();
        QFile::remove(textFile());
        MessageBoxScript::clearShown();
        CAsBuiltPaste(&site, &control).Run();
        EXPECT_EQ(site.announcedNew, QStringList{textFile()});

        EXPECT_TRUE(shownTexts().isEmpty());
        EXPECT_TRUE(site.lines.isEmpty());
        const QStringList rows = textRows();
        // Station, three names, title row and three points make 8.
        ASSERT_EQ(rows.size(), 8);
        EXPECT_EQ(rows.mid(0, 4), (QStringList{kStation, QStringLiteral("舗装工"), QStringLiteral("表層工"), QStringLiteral("横断図")}));
        // The difference -0.02 is kept whole: its column, the title's too, is 5 bytes wide.
        EXPECT_EQ(rows[4], QStringLiteral("検測点名        設計       実測     差"));
        EXPECT_EQ(rows[6], QStringLiteral("P2              0.80       0.78  -0.02"));
        // Drawing and record lie between the two labels and so belong to one undo group; the
        // reload comes after the group has ended.
        EXPECT_EQ(site.calls, (QStringList{QStringLiteral("出来高貼り付け開始"), QStringLiteral("drawing C:/drawings/mame.bmp"), QStringLiteral("record"),
                                           QStringLiteral("出来高貼り付け終了"), QStringLiteral("reload")}));
        EXPECT_TRUE(site.summarySet);
    }
}

TEST_F(AsBuiltPasteTest, FrameTargetGetsTheRowsAndTheirColours)
{
    site.frame = 7;
    site.frameLines = 10;
    setSettings(21);  // station, work type, title row
    CAsBuiltPaste(&site, &control).Run();

    EXPECT_TRUE(shownTexts().isEmpty());
    ASSERT_EQ(site.lines.size(), 10);
    EXPECT_EQ(site.lines[1], kStation);
    EXPECT_EQ(site.lines[2], QStringLiteral("表層工"));
    EXPECT_EQ(site.lines[6], QStringLiteral("P3              2.00       2.00      0"));
    EXPECT_EQ(site.lines[7].trimmed(), QString());  // rows beyond the text are emptied

    QTextDocument doc;
    ASSERT_TRUE(CRtfText::LoadFile(textFile(), &doc));
    // QTextCursor::charFormat gives the format of the character before the cursor, hence the + 1
    // to ask about the character at column.
    auto formatAt = [&](int block, int column) {
        const QTextBlock b = doc.findBlockByNumber(block);
        QTextCursor c(b);
        c.setPosition(b.position() + column + 1);
        return c.charFormat();
    };
    // Blocks count from 0: 0 station, 1 work type, 2 title, 3 P1, 4 P2.
    const QTextCharFormat title = formatAt(2, 0);
    EXPECT_TRUE(title.fontItalic());
    EXPECT_EQ(title.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(formatAt(0, 0).foreground().color(), QColor(Qt::black));
    // P2: measured red, difference "-0.02" red; P1's difference stays black.
    EXPECT_EQ(formatAt(4, 0).foreground().color(), QColor(Qt::black));
    // Column 25 lies in the blanks before 0.78, which starts at column 27, so the colour covers
    // the measured column with its padding. Column 35 is inside "-0.02".
    EXPECT_EQ(formatAt(4, 25).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(4, 35).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(3, 35).foreground().color(), QColor(Qt::black));
}

TEST_F(AsBuiltPasteTest, StoppedPastesWriteNothing)
{
    // Each case fails one check with the earlier ones passing. The first has referenceMode on but
    // expects no box, so the space check precedes the confirmation. 7 lines are one short of the 8
    // rows needed, and the later cases get exactly 8.
    struct Case {
        const char* name;
        qint64 free;
        int frameLines;
        bool referenceMode;
        int answer;
        bool drawing;
        QString message;
    } cases[] = {
        {"no free space", 0, 10, true, IDYES, true, {}},
        {"too few frame rows", 1 << 20, 7, false, IDYES, true,
         QStringLiteral("貼り付け行数が足りません！\n検測点の選択、貼り付け設定を確認してください。")},
        {"confirmation refused", 1 << 20, 8, true, IDNO, true,
         QStringLiteral("出来形の情報を画像欄、テキスト欄へ貼り付けます。\n既にデータが存在している場合は上書きされます。よろしいですか？\n"
                        "文字列が表示しきれない場合は、貼り付け後にフォントサイズを小さくして下さい。")},
        {"no drawing path", 1 << 20, 8, false, IDYES, false, QStringLiteral("豆図ファイルパスの取得に失敗しました。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.frame = 7;
        site.free = c.free;
        site.frameLines = c.frameLines;
        site.referenceMode = c.referenceMode;
        answer = c.answer;
        control.SetPointSet(kStation, {}, c.drawing ? QStringLiteral("m.bmp") : QString(), kThreePoints);
        MessageBoxScript::clearShown();
        CAsBuiltPaste(&site, &control).Run();

        EXPECT_EQ(shownTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Not even the start label is recorded, so the checks, the one for the drawing path
        // included, come before the undo group is opened.
        EXPECT_TRUE(site.calls.isEmpty());
        EXPECT_TRUE(site.lines.isEmpty());
        EXPECT_FALSE(site.summarySet);
        EXPECT_FALSE(QFile::exists(textFile()));
    }
}

TEST_F(AsBuiltPasteTest, SummaryOfTheWorkedExampleAndItsLimit)
{
    control.SetPointSet(kStation, {}, QStringLiteral("m.bmp"), {{"P1", "1.20", "1.25", "0.05"}, {"P2", "0.80", "0.78", "-0.02"}});
    setSettings(0);
    CAsBuiltPaste(&site, &control).Run();
    // An entry ends with a blank and the joint is " ,", which makes two blanks before the comma.
    const QString whole = QStringLiteral("P1, 設計値 1.20, 実測値 1.25  ,P2, 設計値 0.80, 実測値 0.78 ");
    EXPECT_EQ(site.summary, whole);
    EXPECT_TRUE(shownTexts().isEmpty());

    // Room for the first entry only: the warning, and the second entry is left off.
    site.limit = 40;
    // One entry is 29 bytes in CP932 and both joined are 29 + 2 + 29 = 60, so a limit of 40 holds
    // the first. The second is dropped whole, not cut in the middle.
    CAsBuiltPaste(&site, &control).Run();
    EXPECT_EQ(site.summary, QStringLiteral("P1, 設計値 1.20, 実測値 1.25 "));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("施工管理値の情報が多すぎる為、超過分の情報は自動的に切り捨てられます。")});
}

// Values wider than their columns are kept whole; in a frame whose lines hold the usual 37 bytes
// the columns close up so that each row stays one line, and a paste whose rows cannot all be
// drawn says so instead of losing the last points.
TEST_F(AsBuiltPasteTest, WideValuesStayWholeAndOnTheFramesLinesOrTheUserIsTold)
{
    control.SetPointSet(kStation, {QStringLiteral("舗装工"), QStringLiteral("表層工"), QStringLiteral("横断図A")}, QStringLiteral("m.bmp"),
                        {{"P1", "12345.678", "12345.685", "-0.007"}, {"P2", "1.20", "1.25", "0.05"}});
    setSettings(21);
    site.frame = 7;
    site.lineWidth = 37;
    site.frameLines = 5;
    // Station, work type, title and two points are 5 rows, exactly the frame's 5 lines, so a
    // single wrapped row would stop this paste.
    CAsBuiltPaste(&site, &control).Run();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(site.lines[3], QStringLiteral("検測点名        設計      実測     差"));
    // 2 + 9 blanks + 9 + 1 + 9 + 1 + 6 = 37 bytes, just the width of the line.
    EXPECT_EQ(site.lines[4], QStringLiteral("P1         12345.678 12345.685 -0.007"));
    EXPECT_EQ(site.lines[5], QStringLiteral("P2              1.20      1.25   0.05"));
    // The third name titles the drawing, although setting 21 gives it no text row.
    EXPECT_EQ(site.drawingTitle, QStringLiteral("横断図A"));

    // A narrower frame: every row wraps, more lines than the frame has.
    site.lines.clear();
    // Clears what the successful paste left, so that the empty checks below speak for the refused
    // one.
    site.calls.clear();
    QFile::remove(textFile());
    site.lineWidth = 30;
    // The three table rows of 37 bytes take two lines each at width 30: 1 + 1 + 2 + 2 + 2 = 8,
    // over 7. Counted unwrapped the 5 rows would fit, so it is the drawn lines that decide.
    site.frameLines = 7;
    CAsBuiltPaste(&site, &control).Run();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("貼り付け行数が足りません！\n検測点の選択、貼り付け設定を確認してください。")});
    EXPECT_TRUE(site.lines.isEmpty());
    EXPECT_TRUE(site.calls.isEmpty());
    // Room for the wrapped lines: all of them written.
    MessageBoxScript::clearShown();
    site.frameLines = 10;
    CAsBuiltPaste(&site, &control).Run();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(site.lines[4], QStringLiteral("P1         12345.678 12345.685 -0.007"));
}

TEST_F(AsBuiltPasteTest, FailedPointCountWritesHeaderRowsOnly)
{
    control.SetPointSet(kStation, {QStringLiteral("舗装工"), QStringLiteral("表層工")}, QStringLiteral("m.bmp"), {});
    setSettings(21);
    site.frame = 7;
    site.frameLines = 0;  // a failed count needs no rows
    CAsBuiltPaste(&site, &control).Run();

    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(textRows(), (QStringList{kStation, QStringLiteral("表層工"), AsBuiltRows::TitleRow()}));
    // Without points the summary is not touched, so an existing one is not overwritten with an
    // empty text.
    EXPECT_FALSE(site.summarySet);
    EXPECT_EQ(site.calls.last(), QStringLiteral("reload"));
}

}  // namespace

// --- The detail screen installs the paste on the as-built host while it is open ---
#include "asbuiltocxdlg.h"
#include "detailscreenfixture.h"
#include "photodetaildlg.h"
#include "testenv.h"
#include "workphotostore.h"

namespace {
// Adds an as-built host to the recording context, so that the detail screen can find the control
// and connect to it.
struct HostContext : detailtest::RecordingContext {
    CAsBuiltOcxDlg host;
    CAsBuiltOcxDlg* GetAsBuiltOcxHost() override { return &host; }
};
}  // namespace

TEST(AsBuiltPasteScreen, PasteGoesToTheOpenScreensPhotoAndStopsAtClose)
{
    detailtest::DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    HostContext context;
    context.store = &work.store;
    // DetailWork registered its own context in its constructor; this one has to replace it before
    // the screen is opened. The store is borrowed from work.
    SetAppContext(&context);
    SaveProfileSetting(AppProfileName(), "Korbeth", "貼り付け設定値", "21");
    const QString drawing = work.file(QStringLiteral("mame.jpg"));
    detailtest::drawPicture(drawing, Qt::yellow, QStringLiteral("豆図"));
    context.host.korbeth()->SetPointSet(kStation, {}, drawing, {{"P1", "1.20", "1.25", "0.05"}, {"P2", "0.80", "0.78", "-0.02"}});
    const int drawingsBefore = work.store.CountReferenceFigures(QStringLiteral("1"));
    {
        CPhotoDetailDlg d(&work.doc, work.folder());
        // Photo 1 must be current before the signal is sent, as the counts below are read for
        // photo "1".
        ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
        ASSERT_EQ(d.GetCurrentPhotoId(), 1u);
        emit context.host.korbeth()->pasteRequested();

        EXPECT_EQ(work.store.CountReferenceFigures(QStringLiteral("1")), drawingsBefore + 1);
        EXPECT_EQ(d.UndoLog().Entries().front().kind, -1);  // the group is closed
        QString value;
        work.store.ItemValues()->GetItemValueText(QStringLiteral("7"), &value, QStringLiteral("1"), 1, 0);
        // The value is checked only if the work defines this item.
        if (work.store.FindItem(7, 1)) EXPECT_TRUE(value.startsWith(QStringLiteral("P1, 設計値 1.20"))) << value.toStdString();
        d.reject();
    }
    // Closed: the event does nothing.
    emit context.host.korbeth()->pasteRequested();
    EXPECT_EQ(work.store.CountReferenceFigures(QStringLiteral("1")), drawingsBefore + 1);
    // context is destroyed before work, whose destructor also resets the pointer, so it is reset
    // here while context still exists.
    SetAppContext(nullptr);
}

// Whatever the paste writes into the album folder (the drawing, its small image, the text file)
// is taken back by the album's discard.
TEST(AsBuiltPasteScreen, AlbumsDiscardTakesThePasteBack)
{
    detailtest::DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    HostContext context;
    context.store = &work.store;
    SetAppContext(&context);
    SaveProfileSetting(AppProfileName(), "Korbeth", "貼り付け設定値", "21");
    // The source picture lies outside the work's folder, so it does not show up among the album's
    // files.
    const QString drawing = TestEnv::makeFolder(QStringLiteral("pastesource")) + QStringLiteral("mame.jpg");
    detailtest::drawPicture(drawing, Qt::yellow, QStringLiteral("豆図"));
    context.host.korbeth()->SetPointSet(kStation, {}, drawing, {{"P1", "1.20", "1.25", "0.05"}});
    QFile database(work.file(QStringLiteral("album.ZAZOREDOZI")));  // an album has its database
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();
    // The album's photo, drawing and text files with their bytes (the databases roll back on their own).
    auto albumFiles = [&] {
        // Maps names relative to the album folder to file contents, for example "small/x.jpg". A
        // file that cannot be opened is left out.
        QMap<QString, QByteArray> files;
        for (const QString& sub : {QString(), QStringLiteral("small")}) {
            const QDir dir(QDir(work.folder()).filePath(sub));
            for (const QString& name : dir.entryList(QDir::Files)) {
                if (name.contains(QStringLiteral(".mdb"), Qt::CaseInsensitive)) continue;
                QFile f(dir.filePath(name));
                if (f.open(QIODevice::ReadOnly)) files[sub.isEmpty() ? name : sub + u'/' + name] = f.readAll();
            }
        }
        return files;
    };
    const auto before = albumFiles();
    // The store has to begin before the paste, so that the discard can take back what is written
    // from here on. The snapshot above is the state to return to.
    ASSERT_EQ(work.doc.BeginPhotoFileStore(), 1);
    {
        CPhotoDetailDlg d(&work.doc, work.folder());
        ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
        emit context.host.korbeth()->pasteRequested();
        const auto pasted = albumFiles();
        EXPECT_GE(pasted.size(), before.size() + 3) << "a drawing, its small image and a text file were written";
        EXPECT_TRUE(pasted.contains(QStringLiteral("1_1.RTF"))) << "the text file has the album's text extension";
        d.reject();
    }
    ASSERT_EQ(work.doc.DiscardPhotoFileStore(), 1);
    // Comparing the names first shows which file is extra or missing; the contents are compared as
    // a plain bool, which keeps picture bytes out of the failure output.
    EXPECT_EQ(albumFiles().keys(), before.keys());
    EXPECT_TRUE(albumFiles() == before);
    SetAppContext(nullptr);
}
