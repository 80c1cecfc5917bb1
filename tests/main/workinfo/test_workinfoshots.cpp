// Pictures of every built page of the work-information sheet with filled values, as a user sees
// them: each page's controls inside the sheet, their captions drawn, the filled values shown and
// the label of an empty required item in red.
#include "shotcheck.h"
#include "spreadsheetex.h"
#include "workdetailpage.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

using namespace workinfo;

namespace {
// Counts the pixels that are clearly red, with some room for the softened edges of drawn text;
// black, white and blue ones don't count. Clipping to the image keeps pixel() within range, and a
// rectangle wholly outside gives 0.
int redInk(const QImage& image, const QRect& r)
{
    int n = 0;
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
        }
    return n;
}

// Tries the three kinds of control in turn and leaves another kind untouched. Grids aren't reached
// this way and are filled through the detail page.
void fill(CWorkInfoPage* page, int id, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(page->item(id))) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(page->item(id))) c->setEditText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(page->item(id))) p->setPlainText(text);
}
}  // namespace

TEST(WorkInfoShots, EveryBuiltPageWithFilledValues)
{
    // The extra definition is needed for the remarks page, whose item the shipped edition lacks.
    WorkFixture work(kEditions[1], kExtraItems);
    ASSERT_TRUE(work.ok());
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    sheet.show();

    struct Shot {
        int slot;
        const char* file;
        QList<QPair<int, QString>> values;
        // A label whose item is left out of the values above, so that it is still red when the
        // picture is taken.
        int emptyRequiredLabel;  // -1: none
        QStringList captions;
    };
    // Control numbers repeat from page to page: 1051 is the work's title in slot 0 and the field
    // of work in slot 1. A number means something only together with its slot.
    const QList<Shot> shots = {
        {0, "workinfo_title.png",
         {{1048, QStringLiteral("2024")}, {1051, QStringLiteral("国道1号舗装修繕工事")}, {1060, QStringLiteral("舗装の打換え")}},
         1041, {QStringLiteral("発注年度"), QStringLiteral("工事名称"), QStringLiteral("工事内容")}},
        {1, "workinfo_detail.png",
         {{1051, QStringLiteral("道路")}, {1053, QStringLiteral("舗装工事")}, {1062, QStringLiteral("2024-04-01")}},
         1060, {QStringLiteral("工事分野"), QStringLiteral("工種-工法型式"), QStringLiteral("工期開始日")}},
        {2, "workinfo_location.png",
         {{1071, QStringLiteral("135")}, {1072, QStringLiteral("05")}, {1073, QStringLiteral("07")}},
         -1, {QStringLiteral("測地系"), QStringLiteral("西側境界座標経度"), QStringLiteral("対象地域なし(「9999度99分99秒」を入力します)")}},
        {5, "workinfo_orderer.png",
         {{1102, QStringLiteral("10101001")}, {1105, QStringLiteral("国土交通省")}, {1252, QStringLiteral("株式会社舗装")}},
         1108, {QStringLiteral("発注者コード"), QStringLiteral("受注者名"), QStringLiteral("発注者情報")}},
        {6, "workinfo_remarks.png", {{1104, QStringLiteral("一行目の備考\n二行目の備考")}}, -1, {QStringLiteral("備考")}},
    };
    // QImage::save doesn't create folders, so the target must exist before the first picture.
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    // Every tab shows whole: none hidden behind scroll buttons, none cut.
    QTabBar* tabs = sheet.tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + 8) << tabs->tabText(i).toStdString();
    }
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        // Looks up the tab for a slot, since the two numbers part when a tab is absent: with the
        // six tabs of flags 0x3F, the orderer page is slot 5 but tab 4.
        int tab = -1;
        for (int i = 0; i < sheet.tabBar()->count(); ++i)
            if (sheet.GetTabSlot(i) == s.slot) tab = i;
        // The page before still has an empty required item when it is left, as on the title page,
        // so this also holds that such an item doesn't block a tab change.
        ASSERT_TRUE(sheet.SelectTab(tab));
        // The cast isn't checked at run time: slots listed above must be item-bound pages, and
        // slot 1 the detail page.
        auto* page = static_cast<CItemBoundPage*>(sheet.GetPage(s.slot));
        for (const auto& v : s.values) fill(page, v.first, v.second);
        if (s.slot == 1) {
            auto* detail = static_cast<CWorkDetailPage*>(page);
            detail->workTypeGrid()->SetCellText(1, 1, QStringLiteral("舗装工"));
            detail->workTypeGrid()->SetCellText(2, 1, QStringLiteral("アスファルト舗装"));
            detail->addressGrid()->SetCellText(1, 1, QStringLiteral("13101"));
            detail->addressGrid()->SetCellText(2, 1, QStringLiteral("東京都千代田区"));
        }
        // Brings the label colours in line with the values just filled in, before the picture is
        // taken.
        page->RefreshLabels();
        const QImage image = sheet.grab().toImage();
        EXPECT_TRUE(image.save(QStringLiteral(RZ_SCREENSHOT_DIR "/") + QString::fromUtf8(s.file)));
        EXPECT_TRUE(shot::ControlsShown(page, &sheet, image));
        for (const QString& caption : s.captions) EXPECT_TRUE(shot::CaptionShown(&sheet, caption)) << caption.toStdString();
        // The control's place is converted to sheet coordinates because the picture is of the
        // whole sheet. Ink is looked for against a white ground.
        for (const auto& v : s.values)
            EXPECT_TRUE(shot::HasInk(image, shot::rectIn(page->item(v.first), &sheet), Qt::white)) << v.first;
        if (s.emptyRequiredLabel >= 0)
            EXPECT_GT(redInk(image, shot::rectIn(page->item(s.emptyRequiredLabel), &sheet)), 10) << "the empty required item's label is red";
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
}
