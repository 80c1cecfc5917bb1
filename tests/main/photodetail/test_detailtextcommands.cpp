// The detail screen's text commands on the items' side: the font choice of the text pane and the
// photo information link that fills a frame's linked rows from the photo's items.
#include "detailscreenfixture.h"
#include "messagebox.h"
#include "phototextpane.h"
#include "phototextrows.h"
#include "rtftext.h"
#include "testenv.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>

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

TEST(DetailTextCommands, PhotoInformationLinkFillsTheLinkedRowsAsOneUndoGroup)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg screen(&work.doc, work.folder());
    screen.UndoPaths().SetAlbumFolder(work.folder());
    screen.UndoPaths().PrepareUndoFolder();
    OneFrameAlbum frames;
    CPhotoTextPane pane(&screen);
    pane.SetAlbum(&frames);
    // Area 1: row 1 the first classification level, rows 2-3 the second; area 2: the photo
    // title, which photo 1 does not have.
    pane.SetRowLinkSource([](qint32 frame) {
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
    pane.SetPhotoId(1);
    pane.LoadRows();
    pane.ShowCurrentRow();
    pane.SetLinkEnabled(1);

    pane.LinkPhotoInformation();
    EXPECT_EQ(paragraphsOf(work.file(QStringLiteral("T1_1.RTF"))), (QStringList{"工種A", "区分X"}));
    EXPECT_EQ(frames.lines[1], (QStringList{"工種A", "区分X", " "}));
    EXPECT_EQ(paragraphsOf(work.file(QStringLiteral("T1_2.RTF"))), (QStringList{"残す", "予備1", "予備2"})) << "an empty value keeps the row";
    EXPECT_EQ(frames.lines[2], (QStringList{"残す", "予備1", "予備2"}));
    EXPECT_EQ(pane.editor()->toPlainText(), QStringLiteral("工種A\n区分X")) << "the shown row is reloaded";
    const auto& log = screen.UndoLog().Entries();
    QList<qint32> kinds;
    for (const PhotoEditEntry& e : log) kinds << e.kind;
    EXPECT_EQ(kinds, (QList<qint32>{PhotoEditEntry::kGroupClose, CPhotoTextPane::kUndoRow, CPhotoTextPane::kUndoRow, PhotoEditEntry::kGroupOpen}))
        << "newest first: one group of the two areas' files";

    // Without the work photo store nothing is written and the group is dropped again.
    const int before = int(log.size());
    work.context.store = nullptr;
    pane.LinkPhotoInformation();
    EXPECT_EQ(int(screen.UndoLog().Entries().size()), before);
}
