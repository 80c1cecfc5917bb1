// The XML link settings of text rows: list lines, item expansion, the checks of new and changed
// lines, and the two dialogs driven as the user drives them.
#include "itemdbfixture.h"
#include "messagebox.h"
#include "photopicturestrings.h"
#include "testenv.h"
#include "textlinkitemreader.h"
#include "workphotostore.h"
#include "xmllinkdlgs.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Numbers are narrowed to qint16, the width a row stores, so a link of 0 means no link and other
// values are looked up as item ids. The changed flag keeps its default.
CRowXmlLink row(const char* caption, int no, int link)
{
    CRowXmlLink r;
    r.caption = QString::fromUtf8(caption);
    r.rowNo = qint16(no);
    r.xmlLink = qint16(link);
    return r;
}

// The ids 1 to 3 are the numbers the rows below carry as links; 9 is used there as an id that this
// list lacks.
const QList<TextLinkItem> kItems = {{1, QStringLiteral("工種"), 0, false}, {2, QStringLiteral("種別"), 0, false},
                                    {3, QStringLiteral("撮影箇所"), 0, false}};

TEST(XmlLinkLines, FormatExpandAndBuild)
{
    // The name 説明文 1 takes 8 bytes (three double-byte characters, a space and a digit), so 8
    // spaces fill it to 16; 工種 takes 4, so 20 spaces fill it to 24.
    EXPECT_EQ(FormatTextLinkLine({QStringLiteral("説明文 1"), 3, 3, QStringLiteral("工種")}),
              QStringLiteral("説明文 1") + QString(8, u' ') + QStringLiteral("   3～ 3行目    工種") + QString(20, u' '))
        << "names padded to 16 and 24 code page 932 bytes; a single row keeps its ～";

    const QList<TextLinkItem> expanded = ExpandTextLinkItems({{10, QStringLiteral("参考図タイトル"), 0, true}, kItems[0]}, 3);
    ASSERT_EQ(expanded.size(), 3);
    // The second copy of a per-frame item gets the number 2 after its name and the base id plus
    // one, here 10 + 1 = 11.
    EXPECT_EQ(expanded[1].name, QStringLiteral("参考図タイトル2"));
    EXPECT_EQ(expanded[1].id, 11);
    // A count of 0 still yields the item, under its name without a number.
    EXPECT_EQ(ExpandTextLinkItems({{10, QStringLiteral("x"), 0, true}}, 0).front().name, QStringLiteral("x"));

    const QList<CRowXmlLink> rows = {row("説明文 1", 1, 1), row("説明文 1", 2, 1), row("説明文 1", 3, 2), row("説明文 1", 4, 0),
                                     row("説明文 2", 1, 2), row("説明文 2", 2, 9), row("説明文 1", 5, 3)};
    const QList<TextLinkLine> lines = BuildTextLinkLines(rows, kItems);
    ASSERT_EQ(lines.size(), 4) << "unlinked rows and unknown items make no line";
    EXPECT_EQ(lines[0], (TextLinkLine{QStringLiteral("説明文 1"), 1, 2, QStringLiteral("工種")}));
    EXPECT_EQ(lines[1], (TextLinkLine{QStringLiteral("説明文 1"), 3, 3, QStringLiteral("種別")}));
    EXPECT_EQ(lines[2], (TextLinkLine{QStringLiteral("説明文 2"), 1, 1, QStringLiteral("種別")}));
    EXPECT_EQ(lines[3], (TextLinkLine{QStringLiteral("説明文 1"), 5, 5, QStringLiteral("撮影箇所")}));
}

TEST(XmlLinkLines, ChecksOfNewAndChangedLines)
{
    const QList<TextLinkLine> lines = {{QStringLiteral("A"), 1, 1, QStringLiteral("工種")}, {QStringLiteral("A"), 3, 5, QStringLiteral("種別")}};
    const struct {
        TextLinkLine line;
        int verdict;
    } adds[] = {
        {{QStringLiteral("A"), 5, 3, QStringLiteral("撮影箇所")}, IDS_LINK_BAD_ROWS},
        {{QStringLiteral("B"), 1, 1, QStringLiteral("工種")}, IDS_LINK_DUPLICATE},
        {{QStringLiteral("A"), 1, 2, QStringLiteral("撮影箇所")}, IDS_LINK_DUPLICATE},
        {{QStringLiteral("A"), 4, 4, QStringLiteral("撮影箇所")}, IDS_LINK_ROW_TAKEN},
        {{QStringLiteral("A"), 2, 2, QStringLiteral("撮影箇所")}, 0},
        {{QStringLiteral("B"), 1, 9, QStringLiteral("撮影箇所")}, 0},
    };
    for (const auto& c : adds) EXPECT_EQ(CheckNewTextLinkLine(lines, c.line), c.verdict) << c.line.first << "-" << c.line.last;

    // The line being edited is left out of the comparison, so 3 to 5 may grow to 2 to 6 over its
    // own rows. Starting at row 1 or taking 工種 still collides with the other line.
    const TextLinkLine old = lines[1];
    EXPECT_EQ(CheckChangedTextLinkLine(lines, {QStringLiteral("A"), 2, 6, QStringLiteral("種別")}, old), 0) << "its own rows";
    EXPECT_EQ(CheckChangedTextLinkLine(lines, {QStringLiteral("A"), 1, 4, QStringLiteral("種別")}, old), IDS_LINK_DUPLICATE);
    EXPECT_EQ(CheckChangedTextLinkLine(lines, {QStringLiteral("A"), 3, 5, QStringLiteral("工種")}, old), IDS_LINK_DUPLICATE);
    EXPECT_EQ(CheckChangedTextLinkLine(lines, {QStringLiteral("A"), 3, 5, QStringLiteral("撮影箇所")}, old), 0);

    QList<CRowXmlLink> rows = {row("A", 1, 1), row("A", 2, 0), row("A", 3, 2)};
    // Linking rows 2 to 3 to item 1 takes that item away from row 1 and overwrites the link 2 of
    // row 3. Row 1 counts as changed too, because it lost its link.
    ApplyTextLinkLine(rows, kItems, {QStringLiteral("A"), 2, 3, QStringLiteral("工種")});
    EXPECT_EQ(rows[0].xmlLink, 0) << "an item feeds one run";
    EXPECT_EQ(rows[1].xmlLink, 1);
    EXPECT_EQ(rows[2].xmlLink, 1);
    EXPECT_EQ(rows[0].changed + rows[1].changed + rows[2].changed, 3);
}

class ScriptedList : public CTextLinkListDlg {
public:
    using CTextLinkListDlg::CTextLinkListDlg;
    std::function<void(CTextLinkRuleDlg&)> rule;

protected:
    // Replaces the run of the rule dialog with a direct call, so Add and Change finish without a
    // user. The script must call accept itself; without it the result stays that of a dialog not
    // accepted.
    int RunRuleDialog(CTextLinkRuleDlg& dlg) override
    {
        if (rule) rule(dlg);
        return dlg.result();
    }
};

TEST(XmlLinkDialogs, AddChangeDeleteAndClose)
{
    // The answer function is shared by all message boxes and stays in force until it is replaced
    // or cleared, so each later part of this test sets its own.
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    const QString longName = QStringLiteral("施工状況写真の説明テキスト欄");  // longer than 16 bytes
    // The loader fills the item list and returns 0 for success; any other value is the id of the
    // message to show.
    ScriptedList dlg(nullptr, nullptr, [](QList<TextLinkItem>* items) {
        *items = kItems;
        return 0;
    });
    dlg.SetRows({row("説明文 1", 1, 1), row("説明文 1", 2, 0), row("説明文 1", 3, 0), row("説明文 2", 1, 0),
                 row("説明文 1", 4, 0), CRowXmlLink{}});
    QList<CRowXmlLink> rows = dlg.rows();
    // The blank last row gets its long caption here, and the second SetRows puts the completed
    // list in place before InitDialog builds the lines from it.
    rows.back().caption = longName;
    rows.back().rowNo = 1;
    dlg.SetRows(rows);
    ASSERT_TRUE(dlg.InitDialog());
    ASSERT_EQ(dlg.LineCount(), 1);
    EXPECT_EQ(dlg.CurrentLine(), 0);

    dlg.rule = [&](CTextLinkRuleDlg& r) {
        QStringList names;
        for (int i = 0; i < r.textNameCombo()->count(); ++i) names << r.textNameCombo()->itemText(i);
        // 説明文 1 appears twice because the row of 説明文 2 parts its rows into two runs; index 3 is
        // therefore the long name.
        EXPECT_EQ(names, (QStringList{"説明文 1", "説明文 2", "説明文 1", longName})) << "each run of a name";
        r.textNameCombo()->setCurrentIndex(3);
        r.itemCombo()->setCurrentText(QStringLiteral("撮影箇所"));
        r.accept();
    };
    dlg.Add();
    ASSERT_EQ(dlg.lines().size(), 2);
    // The name is 14 double-byte characters, 28 bytes, well over the 16 byte column of the
    // formatted line.
    EXPECT_EQ(dlg.lines()[1].textName, longName) << "a long name reads back whole";
    EXPECT_EQ(dlg.LineText(1, 0), longName);
    EXPECT_EQ(dlg.LineText(1, 1), QStringLiteral(" 1～ 1行目")) << "the rows in their own column, whatever the name's width";
    EXPECT_EQ(dlg.LineText(1, 2), QStringLiteral("撮影箇所"));

    dlg.rule = [&](CTextLinkRuleDlg& r) {
        EXPECT_EQ(r.textNameCombo()->currentText(), QStringLiteral("説明文 1"));
        // The end row lies before the start row, so accept shows the message and leaves the dialog
        // open for the second, valid choice of rows.
        r.SelectRows(3, 2);
        r.accept();
        EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("開始行と終了行の設定が不正です。再度入力して下さい。"));
        r.SelectRows(1, 3);
        r.accept();
    };
    dlg.SelectLine(0);
    dlg.Change();
    EXPECT_EQ(dlg.lines()[0], (TextLinkLine{QStringLiteral("説明文 1"), 1, 3, QStringLiteral("工種")})) << "changed in place";
    EXPECT_EQ(dlg.rows()[2].xmlLink, 1);

    // Saving a picture does not create its folder, so the folder is made first.
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    dlg.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/xmllinklistdlg.png"));
    {
        CTextLinkRuleDlg r(dlg.items(), dlg.rows(), &dlg.lines()[0], &dlg);
        r.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/xmllinkruledlg.png"));
    }

    dlg.SelectLine(1);
    dlg.Delete();
    EXPECT_EQ(dlg.lines().size(), 1);
    EXPECT_EQ(dlg.CurrentLine(), 0) << "the new last line";
    dlg.Delete();
    EXPECT_FALSE(dlg.button(1205)->isEnabled());
    EXPECT_FALSE(dlg.button(1206)->isEnabled());

    MessageBoxScript::clearShown();
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    // The dialog must be visible before reject, or the check that it stays open would prove
    // nothing.
    dlg.show();
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible()) << "changes are not dropped without a Yes";
    EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("今までの修正が全て破棄されます。よろしいですか？"));
    MessageBoxScript::clear();

    // An empty loader is accepted by InitDialog. The answer is No, so a question asked by mistake
    // would keep this dialog open and fail the check.
    ScriptedList unchanged(nullptr, nullptr, {});
    unchanged.SetRows({row("A", 1, 0)});
    ASSERT_TRUE(unchanged.InitDialog());
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    MessageBoxScript::clearShown();
    unchanged.show();
    unchanged.reject();
    EXPECT_FALSE(unchanged.isVisible());
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << "nothing changed: no question";
    MessageBoxScript::clear();

    ScriptedList failing(nullptr, nullptr, [](QList<TextLinkItem>*) { return int(IDS_LINK_BAD_ID); });
    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    // A loader's error id makes InitDialog show the matching message and return false.
    EXPECT_FALSE(failing.InitDialog());
    EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("不正なIDが使用されました。お手数ですが、作成元に御連絡下さい。"));
    MessageBoxScript::clear();
}

// The linkable items come from the work's standard: photo items once, drawing items per frame;
// a standard without items or with an id that does not fit a row link is refused.
TEST(XmlLinkItems, ReadFromTheWorkPhotoStore)
{
    using itemdb::item;
    // The table name set here is what makes an item per frame: in the first case item 9 comes out
    // with perFrame true and item 4 with false.
    auto drawing = [](int id, const QString& name) {
        QVariantMap m = item(id, 1, name, 2);
        m[QStringLiteral("DBTableName")] = QStringLiteral("TBL_PHOTO_REFERENCE");
        return m;
    };
    // A refusal gives no partial list: in WIDE the id 40000 exceeds 32767, the most a qint16 link
    // holds, and the valid item 4 is not returned either.
    const struct {
        const char* key;
        QList<QVariantMap> defs;
        int result;
        QList<TextLinkItem> items;
    } cases[] = {
        {"LINKS",
         {item(4, 1, QStringLiteral("写真タイトル")), item(8, 1, QStringLiteral("固定"), 1, 0), item(1004, 0, QStringLiteral("工事名")),
          drawing(9, QStringLiteral("参考図タイトル"))},
         0,
         {{4, QStringLiteral("写真タイトル"), 0, false}, {9, QStringLiteral("参考図タイトル"), 0, true}}},
        {"EMPTY", {item(1004, 0, QStringLiteral("工事名"))}, IDS_LINK_XMLID_FAILED, {}},
        {"WIDE", {item(4, 1, QStringLiteral("写真タイトル")), item(40000, 1, QStringLiteral("広い"))}, IDS_LINK_BAD_ID, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        itemdb::ItemDb db(QStringLiteral("linkitems"), QString::fromLatin1(c.key));
        for (const QVariantMap& d : c.defs) db.add(d);
        // The database is closed before the store opens the same folder.
        db.close();
        CWorkPhotoStore store;
        store.SetStandardFolder(db.folder());
        store.SetStandardKey(db.key());
        ASSERT_EQ(store.LoadDefinitions(), 0);
        // The list starts with an old entry to show that reading replaces the contents, and
        // empties them when it refuses.
        QList<TextLinkItem> items = {{1, QStringLiteral("old"), 0, false}};
        EXPECT_EQ(ReadTextLinkItems(store, &items), c.result);
        // Stops here on a size mismatch, since the loop indexes both lists by the same position.
        ASSERT_EQ(items.size(), c.items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].id, c.items[i].id);
            EXPECT_EQ(items[i].name, c.items[i].name);
            EXPECT_EQ(items[i].perFrame, c.items[i].perFrame);
        }
    }
}

}  // namespace
