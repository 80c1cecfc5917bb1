// The XML-link pages: lists built from the texts that exist, the test before a save (wrong rows
// marked red and refused, a layout without links asked about) and the codes the save writes.
#include "editingfixture.h"
#include "shotcheck.h"

#include "layoututil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
struct Choice {
    int item;
    int text;     // text number: box n, title 100 + n; 0 none
    int row;      // row chosen in the item's (first) row list; 0 the blank entry
    int toRow;    // the range's second list (施工管理値): -1 untouched
};

void clearLinks(frmLayoutMake& f)
{
    for (int i = 1; i <= frmLayoutMake::kXmlItemCount; ++i) f.xmlTextList(i)->setCurrentIndex(0);
    for (int r = 1; r <= frmLayoutMake::kXmlRowCount; ++r) f.xmlRowList(r)->setCurrentIndex(-1);
}

void choose(frmLayoutMake& f, const Choice& c)
{
    f.cmbText_GotFocus(c.item);
    QComboBox* text = f.xmlTextList(c.item);
    ASSERT_GE(text->findData(c.text), 0) << "item " << c.item << " lists text " << c.text;
    text->setCurrentIndex(text->findData(c.text));
    const int first = c.item <= 7 ? c.item : c.item + 1;
    auto pick = [&](int list, int row) {
        f.cmbRow_GotFocus(list);
        QComboBox* rows = f.xmlRowList(list);
        ASSERT_GE(rows->findData(row), 0) << "row " << row;
        rows->setCurrentIndex(rows->findData(row));
    };
    pick(first, c.row);
    if (c.toRow >= 0) pick(first + 1, c.toRow);
}

bool isRed(const QLabel* label) { return label->styleSheet().contains(QStringLiteral("ff0000")); }
}  // namespace

using XmlLinks = Editing;

TEST_F(XmlLinks, TheTestBeforeASave)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    ASSERT_GE(f->elements().textBoxCount, 1);
    ASSERT_GE(f->elements().textRows[1].size(), 5u);
    struct Case {
        const char* name;
        std::vector<Choice> choices;
        bool ok;
        int redItem;  // 0 none
        std::vector<std::pair<int, int>> codedRows;  // (row of text box 1, code)
    } const cases[] = {
        {"施工管理値 rows 2 to 4", {{7, 1, 2, 4}}, true, 0, {{1, 0}, {2, 7}, {3, 7}, {4, 7}, {5, 0}}},
        {"the range's end above its start", {{7, 1, 2, 1}}, false, 7, {}},
        {"two items on one row: the second is wrong", {{1, 1, 3, -1}, {2, 1, 3, -1}}, false, 2, {}},
        {"a blank row is no row", {{1, 1, 0, -1}, {2, 1, 1, -1}}, true, 0, {{1, 2}, {2, 0}}},
        {"ranges and single rows side by side", {{4, 1, 1, -1}, {7, 1, 2, 3}, {6, 1, 4, -1}}, true, 0, {{1, 4}, {2, 7}, {3, 7}, {4, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLinks(*f);
        for (int i = 1; i <= frmLayoutMake::kXmlItemCount; ++i) f->cmbText_GotFocus(i);  // labels back to normal
        for (const Choice& choice : c.choices) choose(*f, choice);
        MessageBoxScript::clearShown();
        EXPECT_EQ(f->CheckXmlLinks(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ＸＭＬ連携での設定が間違っています。")});
            EXPECT_TRUE(isRed(f->xmlCaption(c.redItem)));
            for (const Choice& choice : c.choices)
                if (choice.item != c.redItem) EXPECT_FALSE(isRed(f->xmlCaption(choice.item))) << choice.item;
            EXPECT_EQ(f->panel()->currentIndex(), 2);
        }
        for (const auto& [row, code] : c.codedRows) EXPECT_EQ(f->XmlLinkCode(1, row), code) << "row " << row;
    }

    // The red item as the user sees it.
    clearLinks(*f);
    choose(*f, {1, 1, 3, -1});
    choose(*f, {2, 1, 3, -1});
    EXPECT_FALSE(f->CheckXmlLinks());
    const QImage image = shot(*f, QStringLiteral("layout_editor_xml_refused.png"));
    const QRect label(f->xmlCaption(2)->mapTo(f.get(), QPoint(0, 0)), f->xmlCaption(2)->size());
    EXPECT_GT(shot::redPixels(image, label), 5) << "種別 is drawn red";
    f->cmbText_GotFocus(2);
    EXPECT_FALSE(isRed(f->xmlCaption(2))) << "the focus takes the mark away";
}

TEST_F(XmlLinks, WithoutLinksTheUserIsAsked)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    clearLinks(*f);
    MessageBoxScript::clearShown();
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    EXPECT_FALSE(f->CheckXmlLinks());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ＸＭＬ連携が設定されていません。そのまま続けますか？")});
    EXPECT_EQ(f->panel()->currentIndex(), 2);
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    EXPECT_TRUE(f->CheckXmlLinks());
}

TEST_F(XmlLinks, ListsFollowTheTextsAndTheSaveWritesTheCodes)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    clearLinks(*f);
    // A text box removed while an item names it: its row list falls back to no text.
    f->cmbText_GotFocus(5);
    f->xmlTextList(5)->setCurrentIndex(f->xmlTextList(5)->findData(1));
    const int boxes = f->elements().textBoxCount;
    f->SelectElement(KindTextBox, 1);
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    f->mnuE_Del_Click();
    ASSERT_EQ(f->elements().textBoxCount, boxes - 1);
    f->cmbRow_GotFocus(5);
    EXPECT_EQ(f->xmlTextList(5)->currentIndex(), 0);
    EXPECT_EQ(f->xmlRowList(5)->count(), 1);
    f->mnuE_Undo_Click();
    ASSERT_EQ(f->elements().textBoxCount, boxes);

    choose(*f, {4, 1, 1, -1});
    choose(*f, {7, 1, 2, 3});
    MessageBoxScript::clearShown();
    f->ConfirmQuit();
    ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EditLayout saved;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(TrimAtNull(f->layoutCodeText()).toInt()), saved));
    const auto box = std::find_if(saved.texts.begin(), saved.texts.end(), [](const TextItem& t) { return t.index == 1; });
    ASSERT_NE(box, saved.texts.end());
    ASSERT_GE(box->rows.size(), 4u);
    EXPECT_EQ(box->rows[0].xml, 4);
    EXPECT_EQ(box->rows[1].xml, 7);
    EXPECT_EQ(box->rows[2].xml, 7);
    EXPECT_EQ(box->rows[3].xml, 0);
}

// A picture title made through 図情報編集 and linked on the XML page is saved with its row and
// link, in a 5 mm box 2 mm below the picture.
TEST_F(XmlLinks, ANewPictureTitleKeepsItsLink)
{
    // Template 2: room for a title below its picture.
    auto f = open(indexOf(2), QStringLiteral("x"));
    clearLinks(*f);
    f->SelectElement(KindPicture, 1);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& pic = dynamic_cast<frmLayoutPicData&>(d);
        pic.titleList()->setCurrentIndex(2);  // below
        pic.ok();
    });
    f->mnuV_Edit_Click();
    ASSERT_EQ(f->elements().pictures[1].titlePos, 2);
    choose(*f, {4, kTitleBase + 1, 1, -1});
    MessageBoxScript::clearShown();
    f->ConfirmQuit();
    ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EditLayout saved;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(TrimAtNull(f->layoutCodeText()).toInt()), saved));
    const auto title = std::find_if(saved.texts.begin(), saved.texts.end(), [](const TextItem& t) { return t.index == kTitleBase + 1; });
    ASSERT_NE(title, saved.texts.end());
    ASSERT_EQ(title->rows.size(), 1u);
    EXPECT_EQ(title->rows[0].xml, 4);
    ASSERT_FALSE(saved.pictures.empty());
    EXPECT_NEAR(title->rect.top, saved.pictures[0].bottom() + 2, 0.05);
    EXPECT_NEAR(title->rect.height, 5, 0.05);
}
