// The photo text pane on a real detail screen: rows of an unlinked photo and of an album frame,
// the RTF row files, the frame's lines and line flags, the undo entries and their replay, the
// line limits and the profile's default format.
#include "messagebox.h"
#include "photodetaildlg.h"
#include "phototextpane.h"
#include "phototextrows.h"
#include "registry.h"
#include "appcontext.h"
#include "rtftext.h"
#include "testenv.h"
#include "database.h"
#include "photodbfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>

namespace {

// An album of frames held in memory: frame f holds photo xmlId f*10, every frame the same layout.
class MemoryAlbum : public CPhotoTextAlbum {
public:
    struct Area {
        int lines = 5;
        int ul = 0, rl = 0, fl = 0;
        QStringList text;
    };
    std::map<qint32, std::vector<Area>> frames;

    // Integer division finds the frame: photo 30 gives frame 3, while photo 7 gives 0, which is
    // also the answer for "no frame". Ids below 10 are therefore unlinked whatever a test puts
    // into the map, and 11 or 12 are unlinked as long as frame 1 is not filled.
    qint32 FindFrame(quint32 xmlId) override { return frames.count(qint32(xmlId / 10)) ? qint32(xmlId / 10) : 0; }
    quint32 XmlIdOfFrame(qint32 frame) override { return quint32(frame * 10); }
    // operator[] of std::map adds an empty frame for a number it does not hold, after which
    // FindFrame would report that frame, so look a frame up with FindFrame first.
    int TextAreaCount(qint32 frame) override { return int(frames[frame].size()); }
    // Text areas are numbered from 1, hence the text - 1 here and in the calls below. The index is
    // not checked, so a test must fill in the areas it asks for.
    int TextAreaLineCount(qint32 frame, int text) override { return frames[frame][text - 1].lines; }
    bool GetTextRowFlags(qint32 frame, int text, int* ul, int* rl, int* fl) override
    {
        const Area& a = frames[frame][text - 1];
        *ul = a.ul, *rl = a.rl, *fl = a.fl;
        return true;
    }
    bool SetTextRowFlags(qint32 frame, int text, int ul, int rl, int fl) override
    {
        Area& a = frames[frame][text - 1];
        a.ul = ul, a.rl = rl, a.fl = fl;
        return true;
    }
    bool SetTextRow(qint32 frame, int text, int line, const QString& value) override
    {
        QStringList& t = frames[frame][text - 1].text;
        while (t.size() < line) t.push_back(QString());
        t[line - 1] = value;
        return true;
    }
    // The argument is ignored because every frame counts as the same layout. The map keeps its
    // keys sorted, so the frames come in ascending order, and the undo test relies on this when it
    // picks an entry by position.
    QList<qint32> FramesWithLayoutOf(qint32) override
    {
        QList<qint32> out;
        for (const auto& [f, areas] : frames) out.push_back(f);
        return out;
    }
    QString RowFileName(quint32 xmlId, int row) override { return QStringLiteral("T%1_%2.alb").arg(xmlId).arg(row); }
};

// Each test gets a new album folder, a detail screen on it and a text pane on that screen. The
// pane reads its frames from the memory album, which is empty until a test fills it, so by default
// every photo is unlinked.
struct TextFixture : ::testing::Test {
    void SetUp() override
    {
        album = TestEnv::makeFolder(QStringLiteral("album"));
        screen = std::make_unique<CPhotoDetailDlg>(nullptr, album);
        // The undo paths learn the album folder before the undo folder is prepared, and both
        // happen before there is a pane that could save a row.
        screen->UndoPaths().SetAlbumFolder(album);
        screen->UndoPaths().PrepareUndoFolder();
        pane = std::make_unique<CPhotoTextPane>(screen.get());
        pane->SetAlbum(&frames);
    }
    void TearDown() override
    {
        // The pane was built on a plain pointer to the screen, so it has to go first; otherwise it
        // would be left with a pointer to a destroyed screen.
        pane.reset();
        screen.reset();
        // The scripted answer is set through static calls and would otherwise carry over into the
        // next test.
        MessageBoxScript::clear();
    }
    // Returns a copy, so a list taken earlier keeps its entries when the log is popped or grows.
    // The newest entry comes first.
    QList<PhotoUndoEntry> entries() const
    {
        return QList<PhotoUndoEntry>(screen->UndoLog().Entries().begin(), screen->UndoLog().Entries().end());
    }
    // Inserts at the editor's cursor as typing would. textCursor() returns a copy, but the insert
    // still edits the shared document. Marking the document as modified gives the next
    // SaveCurrentRow a change to write.
    void type(const QString& text)
    {
        pane->editor()->setFocus();
        pane->editor()->textCursor().insertText(text);
        pane->editor()->document()->setModified(true);
    }
    // Takes the path that fits the photo: a photo with a frame loads that frame's rows, one
    // without gets the single unlinked row. The id is set before the rows are built, and the row
    // is shown last, once it exists.
    void showPhoto(quint32 id)
    {
        pane->SetPhotoId(id);
        if (frames.FindFrame(id)) pane->LoadRows();
        else pane->SetUpUnlinkedRow();
        pane->ShowCurrentRow();
    }

    // Ends with a separator: the tests append file names to it directly.
    QString album;
    // Declared before the pane, which holds a pointer to it, so it is still alive while the pane
    // is destroyed.
    MemoryAlbum frames;
    std::unique_ptr<CPhotoDetailDlg> screen;
    std::unique_ptr<CPhotoTextPane> pane;
};

TEST_F(TextFixture, AnUnlinkedPhotoHasOneRowSavedToItsFile)
{
    showPhoto(7);
    ASSERT_EQ(pane->rows().size(), 1);
    EXPECT_EQ(pane->rowCombo()->itemText(0), QStringLiteral("説明文 1"));
    EXPECT_EQ(pane->rows()[0].lines, 10);
    // Box 1192 goes with RL and 1193 with FL: the undo entry checked further down carries RL=1 and
    // FL=0 for these same states.
    EXPECT_TRUE(pane->checkBox(1192)->isChecked()) << "罫線 on";
    EXPECT_FALSE(pane->checkBox(1193)->isChecked());
    EXPECT_TRUE(pane->checkBox(1191)->isEnabled()) << "上線 is offered with 罫線";

    pane->SaveCurrentRow();
    EXPECT_TRUE(entries().isEmpty()) << "nothing changed: nothing written";

    type(QStringLiteral("床掘り完了"));
    pane->SaveCurrentRow();
    const QString file = pane->rowFilePath(1);
    // The lambda closes the file again as soon as its bytes are read, so no open handle is in the
    // way when the undo removes the file.
    EXPECT_EQ(CRtfText::PlainText([&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }()),
              QStringLiteral("床掘り完了"));
    // The copy in textDraw is named by the album's RowFileName: photo 7, row 1 gives T7_1.alb.
    EXPECT_TRUE(QFile::exists(album + "textDraw/T7_1.alb"));
    ASSERT_EQ(entries().size(), 1);
    // A saved row is logged with the photo id in number and the row in value. The text starts with
    // the row and ends with the line flags; what stands between them is not checked here.
    EXPECT_EQ(entries()[0].kind, 4);
    EXPECT_EQ(entries()[0].number, 7);
    EXPECT_EQ(entries()[0].value, 1u);
    EXPECT_TRUE(entries()[0].text.startsWith(QStringLiteral("1=")));
    EXPECT_TRUE(entries()[0].text.endsWith(QStringLiteral(",UL=0,RL=1,FL=0")));
    pane->SaveCurrentRow();
    EXPECT_EQ(entries().size(), 1) << "saved again unchanged: no second entry";

    // Undo: the row file did not exist before, so it goes again.
    PhotoUndoEntry e;
    // Popping only takes the entry off the log. The file and the editor change when the pane
    // replays it in the next call.
    screen->UndoLog().PopEntry(e);
    EXPECT_TRUE(pane->UndoRowEntry(e));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(pane->editor()->document()->isEmpty());
}

TEST_F(TextFixture, LinkedRowsWriteTheFramesLinesAndFlags)
{
    // The values are the line count, then UL, RL, FL and the text. Frame 3 belongs to photo 30;
    // frame 4 has the same two areas, so that a change for the whole layout has a second frame to
    // reach.
    frames.frames[3] = {MemoryAlbum::Area{5, 1, 1, 0, {}}, MemoryAlbum::Area{3, 0, 0, 1, {}}};
    frames.frames[4] = {MemoryAlbum::Area{5, 0, 0, 0, {}}, MemoryAlbum::Area{3, 0, 0, 0, {}}};
    showPhoto(30);
    ASSERT_TRUE(pane->isLinked());
    ASSERT_EQ(pane->rows().size(), 2);
    EXPECT_EQ(pane->rowCombo()->itemText(1), QStringLiteral("説明文 2"));
    EXPECT_EQ(pane->lineLabel()->text(), QStringLiteral("5 行"));
    EXPECT_TRUE(pane->checkBox(1191)->isChecked());

    type(QStringLiteral("一\n二\n三"));
    pane->checkBox(1193)->setChecked(true);
    pane->SaveCurrentRow();
    // Three paragraphs go into an area of five lines, and the two left over are written as a
    // single space, not as empty strings.
    EXPECT_EQ(frames.frames[3][0].text, (QStringList{"一", "二", "三", " ", " "}));
    EXPECT_EQ(frames.frames[3][0].fl, 1);

    // A second row: saving the first happens on the change.
    pane->ShowRow(2);
    EXPECT_EQ(pane->lineLabel()->text(), QStringLiteral("3 行"));
    EXPECT_TRUE(pane->checkBox(1193)->isChecked());

    // Line settings for all frames: one group with one entry per frame of the layout.
    screen->UndoLog();
    const int before = int(entries().size());
    // Records area 2 of frame 3 and, because of the true, the same area of the other frames of the
    // layout. The entries hold the flags as the album has them at this moment.
    pane->RecordLineSettingsUndo(3, 2, true);
    const auto log = entries();
    // Four entries come on top: the group's opening, one for frame 3, one for frame 4 and the
    // closing. With the newest first, the closing is at 0, frame 4 at 1, frame 3 at 2 and the
    // opening at 3.
    ASSERT_EQ(int(log.size()), before + 4);
    EXPECT_EQ(log[0].kind, PhotoEditEntry::kGroupClose);
    EXPECT_EQ(log[0].text, QStringLiteral("罫線情報一括更新"));
    EXPECT_EQ(log[1].kind, 19);
    EXPECT_EQ(log[2].kind, 19);
    EXPECT_EQ(log[3].kind, PhotoEditEntry::kGroupOpen);
    EXPECT_EQ(log[2].number, 30);
    EXPECT_EQ(log[2].text, QStringLiteral("UL=0,RL=0,FL=1"));

    // Changes the flag behind the pane's back, so that only the replay can bring FL=1 back. Row 2
    // is the row on show, so its check box has to follow too.
    frames.frames[3][1].fl = 0;
    EXPECT_TRUE(pane->UndoLineFlagsEntry(log[2]));
    EXPECT_EQ(frames.frames[3][1].fl, 1);
    EXPECT_TRUE(pane->checkBox(1193)->isChecked());
}

TEST_F(TextFixture, RowFilesFromOtherWritersAndDamagedOnes)
{
    // An existing row from another writer is read, an existing textDraw copy is never replaced.
    const QByteArray other = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
                             "\\f0\\fs24 \\'8e\\'ca\\'90\\'5e\\par}";
    QFile f(album + "8_1.rtf");
    f.open(QIODevice::WriteOnly);
    f.write(other);
    f.close();
    // Opening a QFile for writing does not create folders, so textDraw has to exist first.
    QDir().mkpath(album + "textDraw");
    QFile draw(album + "textDraw/8_1.rtf");
    draw.open(QIODevice::WriteOnly);
    draw.write("kept");
    draw.close();
    // Without an album there is no RowFileName to ask, and the textDraw copy goes by the plain
    // photo_row.rtf name, which is the file prepared above.
    pane->SetAlbum(nullptr);
    pane->SetPhotoId(8);
    pane->SetUpUnlinkedRow();
    pane->ShowCurrentRow();
    EXPECT_EQ(pane->editor()->toPlainText(), QStringLiteral("写真"));
    type(QStringLiteral("追記"));
    pane->SaveCurrentRow();
    QFile check(album + "textDraw/8_1.rtf");
    check.open(QIODevice::ReadOnly);
    EXPECT_EQ(check.readAll(), QByteArray("kept"));

    // A damaged row file shows empty and stays as it is until the row is saved.
    QFile bad(album + "9_1.rtf");
    bad.open(QIODevice::WriteOnly);
    bad.write("{\\rtf1 broken");
    bad.close();
    pane->SetPhotoId(9);
    pane->SetUpUnlinkedRow();
    pane->ShowCurrentRow();
    EXPECT_TRUE(pane->editor()->document()->isEmpty());
    // Nothing was typed, so this save has to leave the file alone. Writing the empty editor back
    // would destroy what is left of the damaged row.
    pane->SaveCurrentRow();
    QFile again(album + "9_1.rtf");
    again.open(QIODevice::ReadOnly);
    EXPECT_EQ(again.readAll(), QByteArray("{\\rtf1 broken"));
}

TEST_F(TextFixture, DefaultFormatFromTheProfileAndTheLineLimit)
{
    // The pane already exists at this point, so the settings count only if it reads them when the
    // photo is shown or later, not just in its constructor.
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_サイズ"), QStringLiteral("20"));
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QStringLiteral("true"));
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_色"), QStringLiteral("255"));
    showPhoto(11);
    type(QStringLiteral("赤い太字"));
    // Looks at the first fragment of the first paragraph, which exists only because text was typed
    // before.
    const QTextCharFormat fmt = pane->editor()->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(fmt.fontPointSize(), 20.0);
    EXPECT_EQ(fmt.fontWeight(), QFont::Bold);
    EXPECT_EQ(fmt.foreground().color(), QColor(255, 0, 0)) << "COLORREF 255 is red";
    pane->SaveCurrentRow();
    QFile f(pane->rowFilePath(1));
    f.open(QIODevice::ReadOnly);
    const QByteArray rtf = f.readAll();
    // RTF gives font sizes in half points, so 20 points become \fs40.
    EXPECT_TRUE(rtf.contains("\\fs40")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\b")) << rtf.constData();

    pane->SetCentred(true);
    pane->SetItalic(true);
    // Saving an image does not create its folder, so the folder is made first. The centring and
    // the italics serve the picture only; nothing below checks them.
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    pane->resize(460, 380);
    pane->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/phototextpane.png"));

    // Set before the insert, because the limit message comes up while insertText is still running.
    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    QString many;
    // Every line break opens a new paragraph, so 10001 of them leave 10002 paragraphs, the last
    // one empty. That is the number the message is expected to give.
    for (int i = 0; i < 10001; ++i) many += QStringLiteral("x\n");
    pane->editor()->selectAll();
    pane->editor()->textCursor().insertText(many);
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_TRUE(MessageBoxScript::shown().front().text.startsWith(QStringLiteral("行数が10002行を超えました。")))
        << MessageBoxScript::shown().front().text.toStdString();
    EXPECT_LE(pane->editor()->document()->blockCount(), CPhotoTextPane::kMaxLines);
}

TEST(PhotoTextRecords, SavingARowRecordsItsFileInThePhotoDatabase)
{
    const QString work = photodb::makeWork(QStringLiteral("textwork"));
    {
        // The block ends this database object before the pane saves into the same file.
        db::Database d;
        d.open(work + "Photo.mdb");
        // TextFileExist starts at 0, so the 1 read back at the end can only come from the save. A
        // negative result of execute means that the statement failed.
        ASSERT_GE(d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, TextFileExist) VALUES (7, 0)")), 0);
    }
    CPhotoDetailDlg screen(nullptr, work);
    screen.UndoPaths().SetAlbumFolder(work);
    screen.UndoPaths().PrepareUndoFolder();
    // Declared after the screen and so destroyed before it, the same order as in the fixture's
    // TearDown.
    CPhotoTextPane pane(&screen);
    pane.SetPhotoId(7);
    pane.SetUpUnlinkedRow();
    pane.ShowCurrentRow();
    pane.editor()->textCursor().insertText(QStringLiteral("記録"));
    pane.editor()->document()->setModified(true);
    pane.SaveCurrentRow();
    db::Database d;
    d.open(work + "Photo.mdb");
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT TextFileExist FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT TextFileName FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = 7 AND SubIndex = 1")).toString(),
              QStringLiteral("7_1.rtf"));
}

TEST(PhotoTextRows, ParagraphsToFrameLines)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb\nc"));
    const QStringList paragraphs = SplitTextParagraphs(doc);
    EXPECT_EQ(paragraphs, (QStringList{"a\r\n", "b\r\n", "c\r\n"}));
    // The line ends are taken off again, and the list always gets the length asked for: it is
    // filled up with single spaces for 5 lines and cut off after "b" for 2.
    EXPECT_EQ(FrameLinesOf(paragraphs, 5), (QStringList{"a", "b", "c", " ", " "}));
    EXPECT_EQ(FrameLinesOf(paragraphs, 2), (QStringList{"a", "b"}));
    // An empty QTextDocument still has one block, yet it counts as no paragraphs at all.
    EXPECT_TRUE(SplitTextParagraphs(QTextDocument()).isEmpty());
    int ul, rl, fl;
    // The 1 is the index of the first flag, so "x" is skipped and three values must follow. The
    // short list further down has only one left after "x" and is refused.
    EXPECT_TRUE(ParseLineFlags({"x", "1", "0", "1"}, 1, &ul, &rl, &fl));
    EXPECT_EQ(LineFlagsText(ul, rl, fl), QStringLiteral("UL=1,RL=0,FL=1"));
    EXPECT_FALSE(ParseLineFlags({"x", "1"}, 1, &ul, &rl, &fl));
}

}  // namespace

TEST_F(TextFixture, TheLineLimitCountsTheLinesTheEditorShows)
{
    showPhoto(12);
    // Wrapping depends on the width, so the pane gets a fixed size and is shown before any lines
    // are counted.
    pane->resize(460, 380);
    pane->show();
    const QString paragraph(150, u'x');  // wider than the editor: several shown lines
    pane->editor()->textCursor().insertText(paragraph);
    // Measured and not written down as a number, because it depends on the font of the machine.
    const int perParagraph = pane->DisplayedLineCount();
    ASSERT_GT(perParagraph, 1) << "a paragraph wraps";
    EXPECT_EQ(pane->editor()->document()->blockCount(), 1);

    // Fewer paragraphs than the limit, more shown lines than it: refused and undone.
    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    // The division rounds down and the 1 takes it over the limit: with a limit of 10000 and 4
    // shown lines each, 2501 paragraphs would give 10004 lines.
    const int paragraphs = CPhotoTextPane::kMaxLines / perParagraph + 1;
    // Keeps the paragraph count within the limit, so that a check counting only paragraphs would
    // let the paste through and fail the test.
    ASSERT_LT(paragraphs, CPhotoTextPane::kMaxLines);
    QString many;
    for (int i = 0; i < paragraphs; ++i) many += paragraph + u'\n';
    pane->editor()->selectAll();
    pane->editor()->textCursor().insertText(many);
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    // The number in the message varies with the wrapping, so only its beginning is compared.
    EXPECT_TRUE(MessageBoxScript::shown().front().text.startsWith(QStringLiteral("行数が")));
    EXPECT_EQ(pane->editor()->toPlainText(), paragraph) << "the paste is undone";
    EXPECT_LE(pane->DisplayedLineCount(), CPhotoTextPane::kMaxLines);
}
