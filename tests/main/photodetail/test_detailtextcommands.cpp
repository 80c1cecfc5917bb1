// The detail screen's text commands on the items' side: the font choice of the text pane and the
// photo information link that fills a frame's linked rows from the photo's items.
#include "detailscreenfixture.h"
#include "messagebox.h"
#include "phototextpane.h"
#include "phototextrows.h"
#include "rtftext.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace detailtest;

namespace {

// Frame 1 holds photo 1 and has two text areas of three lines.
class OneFrameAlbum : public CPhotoTextAlbum {
public:
    std::map<int, QStringList> lines;  // text area -> its lines
    qint32 FindFrame(quint32 xmlId) override { return xmlId == 1 ? 1 : 0; }
    quint32 XmlIdOfFrame(qint32 frame) override { return frame == 1 ? 1 : 0; }
    int TextAreaCount(qint32) override { return 2; }
    int TextAreaLineCount(qint32, int) override { return 3; }
    bool GetTextRowFlags(qint32, int, int* ul, int* rl, int* fl) override
    {
        *ul = 0, *rl = 1, *fl = 0;
        return true;
    }
    bool SetTextRowFlags(qint32, int, int, int, int) override { return true; }
    bool SetTextRow(qint32, int text, int line, const QString& value) override
    {
        QStringList& t = lines[text];
        while (t.size() < line) t << QString();
        t[line - 1] = value;
        return true;
    }
    QList<qint32> FramesWithLayoutOf(qint32 frame) override { return {frame}; }
    QString RowFileName(quint32 xmlId, int row) override { return QStringLiteral("T%1_%2.RTF").arg(xmlId).arg(row); }
};

class FontPane : public CPhotoTextPane {
public:
    using CPhotoTextPane::CPhotoTextPane;
    std::function<bool(QFont*)> answer;
    QFont offered;

protected:
    bool RunFontDialog(QFont* font) override
    {
        offered = *font;
        return answer(font);
    }
};

QStringList paragraphsOf(const QString& path)
{
    QTextDocument doc;
    if (!CRtfText::LoadFile(path, &doc)) return {QStringLiteral("<unreadable>")};
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) out << b.text();
    return out;
}

}  // namespace

TEST(DetailTextCommands, FontChoiceBecomesTheTypingFormatAndCancelKeepsIt)
{
    const QString album = TestEnv::makeFolder(QStringLiteral("album"));
    CPhotoDetailDlg screen(nullptr, album);
    FontPane pane(&screen);
    pane.SetPhotoId(5);
    pane.SetUpUnlinkedRow();
    pane.ShowCurrentRow();

    const struct {
        const char* name;
        bool ok;
        int size;
        bool bold;
        int expectedSize;
    } cases[] = {
        {"chosen", true, 20, true, 20},
        {"cancelled", false, 30, false, 20},
        {"too large for the frame texts", true, 100, false, 73},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pane.answer = [&](QFont* f) {
            f->setPointSize(c.size);
            f->setBold(c.bold);
            f->setItalic(true);
            return c.ok;
        };
        pane.ChooseFont();
        pane.editor()->clear();
        pane.ApplyDefaultFormat();
        pane.editor()->textCursor().insertText(QStringLiteral("文字"));
        const QTextCharFormat f = pane.editor()->document()->begin().begin().fragment().charFormat();
        EXPECT_EQ(qRound(f.fontPointSize()), c.expectedSize);
        EXPECT_TRUE(f.fontItalic());
    }
    EXPECT_EQ(pane.offered.pointSize(), 20) << "the dialog starts from the pane's font";
    EXPECT_TRUE(pane.offered.bold());
}

namespace {
// A work album's detail screen with a text pane on frame 1's two text areas, ready for the
// photo information link once showPhoto1 has loaded photo 1's rows.
class DetailTextLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.ok() && work.loaded);
        screen = std::make_unique<CPhotoDetailDlg>(&work.doc, work.folder());
        screen->UndoPaths().SetAlbumFolder(work.folder());
        screen->UndoPaths().PrepareUndoFolder();
        pane = std::make_unique<CPhotoTextPane>(screen.get());
        pane->SetAlbum(&frames);
    }
    void TearDown() override
    {
        pane.reset();
        screen.reset();
    }
    void showPhoto1()
    {
        pane->SetPhotoId(1);
        pane->LoadRows();
        pane->ShowCurrentRow();
        pane->SetLinkEnabled(1);
    }

    DetailWork work;
    OneFrameAlbum frames;
    std::unique_ptr<CPhotoDetailDlg> screen;
    std::unique_ptr<CPhotoTextPane> pane;
};
}  // namespace

TEST_F(DetailTextLink, PhotoInformationLinkFillsTheLinkedRowsAsOneUndoGroup)
{
    // Area 1: row 1 the first classification level, rows 2-3 the second; area 2: the photo
    // title, which photo 1 does not have.
    pane->SetRowLinkSource([](qint32 frame) {
        EXPECT_EQ(frame, 1);
        return QList<FrameRowLink>{{1, 1, 1, QStringLiteral("19")}, {1, 2, 3, QStringLiteral("18")}, {2, 1, 1, QStringLiteral("4")},
                                   {2, 2, 3, QStringLiteral("250")}};
    });
    // The multi-value item 250: one value per row of its run.
    for (int k : {1, 2}) ASSERT_EQ(work.store.ItemValues()->SetPhotoItemValue(QStringLiteral("1"), QStringLiteral("250"), QStringLiteral("予備%1").arg(k), 0, k), 0);
    {
        QTextDocument kept;
        kept.setPlainText(QStringLiteral("残す"));
        ASSERT_TRUE(CRtfText::SaveFile(work.file(QStringLiteral("T1_2.RTF")), kept));
    }
    showPhoto1();

    pane->LinkPhotoInformation();
    EXPECT_EQ(paragraphsOf(work.file(QStringLiteral("T1_1.RTF"))), (QStringList{"工種A", "区分X"}));
    EXPECT_EQ(frames.lines[1], (QStringList{"工種A", "区分X", " "}));
    EXPECT_EQ(paragraphsOf(work.file(QStringLiteral("T1_2.RTF"))), (QStringList{"残す", "予備1", "予備2"})) << "an empty value keeps the row";
    EXPECT_EQ(frames.lines[2], (QStringList{"残す", "予備1", "予備2"}));
    EXPECT_EQ(pane->editor()->toPlainText(), QStringLiteral("工種A\n区分X")) << "the shown row is reloaded";
    const auto& log = screen->UndoLog().Entries();
    QList<qint32> kinds;
    for (const PhotoEditEntry& e : log) kinds << e.kind;
    EXPECT_EQ(kinds, (QList<qint32>{PhotoEditEntry::kGroupClose, CPhotoTextPane::kUndoRow, CPhotoTextPane::kUndoRow, PhotoEditEntry::kGroupOpen}))
        << "newest first: one group of the two areas' files";

    // Without the work photo store nothing is written and the group is dropped again.
    const int before = int(log.size());
    work.context.store = nullptr;
    pane->LinkPhotoInformation();
    EXPECT_EQ(int(screen->UndoLog().Entries().size()), before);
}

namespace {
void typeInto(CPhotoTextPane* pane, const QString& text)
{
    QTextCursor c = pane->editor()->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    pane->editor()->document()->setModified(true);
}
QPushButton* undoButton(CPhotoDetailDlg& d)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("やり直し")) return b;
    return nullptr;
}
}  // namespace

// やり直し of a text row's entry shows the text tab with the entry's row, whatever row is shown.
TEST(DetailTextCommands, UndoShowsTheTextRowOfItsEntry)
{
    struct Case {
        const char* name;
        std::function<void(CPhotoDetailDlg&, CPhotoTextPane*)> record;
        QString textAfter;
        bool frameLine;
    };
    const Case cases[] = {
        {"row file", [](CPhotoDetailDlg&, CPhotoTextPane* pane) {
             pane->ShowRow(2);
             typeInto(pane, QStringLiteral("二行目"));
             pane->SaveCurrentRow();
         }, QString(), false},
        {"line flags", [](CPhotoDetailDlg& d, CPhotoTextPane*) { d.AddUndoEntry({CPhotoTextPane::kUndoLineFlags, 1, 2, QStringLiteral("UL=1,RL=0,FL=1")}); },
         QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailWork work;
        ASSERT_TRUE(work.ok() && work.loaded);
        work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID = 1"));
        CPhotoDetailDlg d(&work.doc, work.folder());
        ASSERT_EQ(d.PrepareFromTree(2, QString(), 2, 0), 0);
        OneFrameAlbum frames;
        CPhotoTextPane* pane = d.GetTextPane();
        pane->SetAlbum(&frames);
        d.SelectPhotoRow(0);
        ASSERT_EQ(d.GetCurrentPhotoId(), 1u);
        ASSERT_EQ(pane->rows().size(), 2);
        d.ShowTab(1);
        c.record(d, pane);
        ASSERT_EQ(d.UndoLog().Count(), 1);
        pane->ShowRow(1);
        d.ShowTab(0);

        d.UndoStep();
        EXPECT_EQ(d.GetCurrentTab(), 1);
        EXPECT_EQ(pane->GetRowNumber(), 2);
        EXPECT_EQ(pane->editor()->toPlainText(), c.textAfter);
        EXPECT_EQ(pane->checkBox(1193)->isChecked(), c.frameLine) << "枠線 of the entry's row";
        d.reject();
    }
}

// The undo button takes no focus: a typed row is saved before the undo runs, so the undo takes
// back the typing and not the save before it.
TEST(DetailTextCommands, UndoButtonTakesBackTheTypingNotTheSaveBeforeIt)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    CPhotoTextPane* pane = d.GetTextPane();
    d.ShowTab(1);
    typeInto(pane, QStringLiteral("一回目"));
    pane->SaveCurrentRow();
    ASSERT_EQ(d.UndoLog().Count(), 1);
    typeInto(pane, QStringLiteral("、二回目"));
    d.OnIdle();
    ASSERT_TRUE(undoButton(d)->isEnabled());
    undoButton(d)->click();
    QApplication::sendPostedEvents(&d);
    EXPECT_EQ(pane->editor()->toPlainText(), QStringLiteral("一回目"));
    EXPECT_EQ(paragraphsOf(pane->rowFilePath(1)), QStringList{QStringLiteral("一回目")});
    EXPECT_EQ(d.UndoLog().Count(), 1) << "the first save can still be taken back";
    d.reject();
}

// A row file that cannot be written part way through the link: the rows written stay and can be
// taken back as one step.
TEST_F(DetailTextLink, PhotoInformationLinkKeepsTheUndoOfTheRowsItWrote)
{
    pane->SetRowLinkSource([](qint32) {
        return QList<FrameRowLink>{{1, 1, 1, QStringLiteral("19")}, {2, 1, 1, QStringLiteral("18")}};
    });
    ASSERT_TRUE(QDir(work.folder()).mkdir(QStringLiteral("T1_2.RTF")));  // area 2's file cannot be written
    showPhoto1();

    pane->LinkPhotoInformation();
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    // The file and why it cannot be written are named.
    const QString said = MessageBoxScript::shown().last().text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("説明文のファイルを保存できませんでした。"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("T1_2.RTF」に書き込めません（同じ名前のフォルダがあります）"))) << said.toStdString();
    EXPECT_EQ(paragraphsOf(work.file(QStringLiteral("T1_1.RTF"))), QStringList{QStringLiteral("工種A")});
    std::vector<PhotoEditEntry> log(screen->UndoLog().Entries().begin(), screen->UndoLog().Entries().end());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, PhotoEditEntry::kGroupClose);
    EXPECT_EQ(log[1].kind, CPhotoTextPane::kUndoRow);
    EXPECT_EQ(log[1].value, 1u) << "the row that was written";
    EXPECT_EQ(log[2].kind, PhotoEditEntry::kGroupOpen);
    EXPECT_TRUE(pane->UndoRowEntry(log[1]));
    EXPECT_EQ(paragraphsOf(work.file(QStringLiteral("T1_1.RTF"))), QStringList{QString()}) << "back to the empty row it was";
}
