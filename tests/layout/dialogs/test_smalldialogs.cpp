// The row count, picture slot and rounding dialogs: their properties, their entry checks with
// the messages, and what OK, ｷｬﾝｾﾙ and the close box leave for the caller.
#include "frmcreatecoord.h"
#include "frmlayoutpicdata.h"
#include "frmtextline.h"
#include "messagebox.h"
#include "registry.h"
#include "shotcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
struct SmallDialogs : ::testing::Test {
    void SetUp() override
    {
        MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
        MessageBoxScript::clearShown();
    }
    void TearDown() override { MessageBoxScript::clear(); }
    static QStringList shown() { return MessageBoxScript::shownTexts(); }
    // Typed into the box: with the input method on (committed by it) when it is in full width.
    static void enter(QLineEdit* box, const QString& text)
    {
        const bool fullWidth = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; });
        if (!fullWidth) {
            box->setText(text);
            return;
        }
        box->clear();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(box, &commit);
    }
    static void save(QDialog& d, const char* name)
    {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        d.grab().save(QStringLiteral(SCREENSHOT_DIR "/") + QString::fromUtf8(name));
    }
};
const QString kApp = QStringLiteral("土木ペルシモ設定値"), kEnv = QStringLiteral("Environment");
}  // namespace

TEST_F(SmallDialogs, RowCountEntries)
{
    struct Case {
        const char* typed;
        bool taken;
        int rows;
        const char* message;
        const char* boxAfter;
    } const cases[] = {
        {"0", false, 4, "1～50の範囲で行数を入力してください", "4"},
        {"51", false, 4, "1～50の範囲で行数を入力してください", "4"},
        {"50", true, 50, "", "50"},
        {"1", true, 1, "", "1"},
        {"", false, 4, "行数を入力してください", "4"},
        {"ab", false, 4, "行数を入力してください", "4"},
        {".5", false, 4, "1～50の範囲で行数を入力してください", "4"},
        {"7.", true, 7, "", "7."},
        {"２５", true, 25, "", "25"},
        {"あ", false, 4, "行数を入力してください", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MessageBoxScript::clearShown();
        frmTextLine d;
        EXPECT_EQ(d.Status(), 2);
        d.setRowNm(4);
        d.txtLineNm_GotFocus();
        enter(d.rowBox(), QString::fromUtf8(c.typed));
        EXPECT_EQ(d.txtLineNm_LostFocus(), c.taken);
        EXPECT_EQ(d.RowNm(), c.rows);
        EXPECT_EQ(d.rowBox()->text(), QString::fromUtf8(c.boxAfter));
        if (*c.message) {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_EQ(shown()[0], QString::fromUtf8(c.message));
            EXPECT_EQ(MessageBoxScript::shown()[0].caption, QStringLiteral("行数設定"));
        } else {
            EXPECT_TRUE(shown().isEmpty());
        }
    }
    EXPECT_EQ(frmTextLine().rowBox()->maxLength(), 2);
}

TEST_F(SmallDialogs, RowCountButtons)
{
    frmTextLine d;
    d.setRowNm(3);
    d.rowBox()->setText(QStringLiteral("60"));
    EXPECT_FALSE(d.ok()) << "an entry not yet checked is checked by OK";
    EXPECT_EQ(d.Status(), 2);
    d.rowBox()->setText(QStringLiteral("9"));
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(d.Status(), 1);
    EXPECT_EQ(d.RowNm(), 9);
    frmTextLine c;
    c.setRowNm(3);
    c.cancelButton()->click();
    EXPECT_EQ(c.Status(), 2);
    frmTextLine e;
    e.show();
    e.reject();  // Esc
    EXPECT_EQ(e.Status(), 2);
}

TEST_F(SmallDialogs, PictureSlotFigureList)
{
    struct Case {
        const char* name;
        int count, edited;
        const char* entries;
        int selected;
        int choose;
        int setIndex;
    } const cases[] = {
        {"three slots, slot 1", 3, 1, "写真|参考図|参考図 2", 1, 0, 2},
        {"one slot", 1, 1, "写真", 0, 0, 1},
        {"four slots, slot 4 to the first figure", 4, 4, "写真|参考図|参考図 2|参考図 3", 3, 1, 1},
        {"two slots, the photo kept", 2, 2, "写真|参考図", 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmLayoutPicData d;
        d.setMouseDown_No(11);
        d.setMouseDown_Index(c.edited);
        d.setpicData(2);
        d.setPic_Cnt(c.count);
        d.subForm_Set();
        QStringList items;
        for (int i = 0; i < d.figureList()->count(); ++i) items << d.figureList()->itemText(i);
        EXPECT_EQ(items.join(QLatin1Char('|')), QString::fromUtf8(c.entries));
        EXPECT_EQ(d.figureList()->currentIndex(), c.selected);
        EXPECT_EQ(d.figureName()->text(), items.value(c.selected));
        d.figureList()->setCurrentIndex(c.choose);
        EXPECT_TRUE(d.ok());
        EXPECT_EQ(d.Status(), 1);
        EXPECT_EQ(d.Set_Index(), c.setIndex);
        EXPECT_EQ(d.Set_Visible(), 2);
    }
}

TEST_F(SmallDialogs, PictureSlotRatio)
{
    struct Case {
        const char* typed;
        bool taken;
        float rate;
        const char* message;
        const char* boxAfter = nullptr;  // none: as typed when taken
    } const cases[] = {
        {"１．２５", true, 1.25f, "", "1.25"},
        {"2.68", false, 1.5f, "入力値が範囲外です\n0.01～2.67の範囲内の数値を入力してください"},
        {"2.67", true, 2.67f, ""},
        {"0.005", false, 1.5f, "入力値が範囲外です\n0.01～2.67の範囲内の数値を入力してください"},
        {"abc", false, 1.5f, ""},
        {"", false, 1.5f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MessageBoxScript::clearShown();
        frmLayoutPicData d;
        d.setUse_RateFix(true);
        d.setH_Rate(1.5f);
        d.setH_Rate_Max(2.678f);
        EXPECT_EQ(d.rateMaxLabel()->text(), QStringLiteral("横(最大=2.67)"));
        d.txtH_Rate_GotFocus();
        enter(d.rateBox(), QString::fromUtf8(c.typed));
        EXPECT_EQ(d.txtH_Rate_LostFocus(), c.taken);
        EXPECT_FLOAT_EQ(d.H_Rate(), c.rate);
        EXPECT_EQ(d.rateBox()->text(), c.boxAfter ? QString::fromUtf8(c.boxAfter) : c.taken ? QString::fromUtf8(c.typed) : QStringLiteral("1.50"));
        EXPECT_EQ(shown(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
    frmLayoutPicData d;
    d.setH_Rate(0);
    EXPECT_EQ(d.rateBox()->text(), QStringLiteral("0.01"));
    EXPECT_FALSE(d.rateBox()->isEnabled()) << "disabled until the ratio is fixed";
    d.setH_Rate_Max(1.2f);
    d.fixedBox()->click();
    EXPECT_TRUE(d.Use_RateFix());
    EXPECT_TRUE(d.standardButton()->isEnabled());
    d.standardButton()->click();
    EXPECT_FLOAT_EQ(d.H_Rate(), 1.33f) << "without regard to the largest ratio";
    d.setH_Rate(5);
    d.fixedBox()->click();
    d.fixedBox()->click();
    EXPECT_FLOAT_EQ(d.H_Rate(), 1.2f) << "ticked with a ratio above the largest";
}

// ｷｬﾝｾﾙ answers figure 0 and position 0 with Status 2; the boxes keep the user's changes, which
// a caller therefore takes only on Status 1.
TEST_F(SmallDialogs, PictureSlotCancel)
{
    frmLayoutPicData d;
    d.setMouseDown_Index(1);
    d.setPic_Cnt(3);
    d.setpicData(1);
    d.subForm_Set();
    d.frameBox()->click();
    d.cancelButton()->click();
    EXPECT_EQ(d.Status(), 2);
    EXPECT_EQ(d.Set_Index(), 0);
    EXPECT_EQ(d.Set_Visible(), 0);
    EXPECT_TRUE(d.picFrame());
}

// What the dialog shows for the stored settings and what closing it writes back; with rounding
// off the list stands at 1mm and that is written.
TEST_F(SmallDialogs, RoundingSettings)
{
    struct Case {
        const char* name;
        bool layout;
        const char* on;
        const char* unit;
        bool shownOn;
        const char* shownUnit;
        int tick;  // -1 leave, else click the box
        const char* writtenOn;
        const char* writtenUnit;
    } const cases[] = {
        {"nothing stored", true, nullptr, nullptr, true, "5mm", -1, "1", "1"},
        {"off shows and writes 1mm", true, "0", "2", false, "1mm", -1, "0", "0"},
        {"off, then on at 1mm", false, "0", "2", false, "1mm", 1, "1", "0"},
        {"a comma cut", true, "1", "2,5", true, "10mm", -1, "1", "2"},
        {"on at 1mm switched off", false, "1", "0", true, "1mm", 1, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString onKey = c.layout ? QStringLiteral("L丸め設定") : QStringLiteral("H丸め設定");
        const QString unitKey = c.layout ? QStringLiteral("Layout_CreateCoord") : QStringLiteral("Header_CreateCoord");
        SaveProfileSetting(kApp, kEnv, onKey, c.on ? QString::fromUtf8(c.on) : QString());
        SaveProfileSetting(kApp, kEnv, unitKey, c.unit ? QString::fromUtf8(c.unit) : QString());
        frmCreateCoord d;
        d.setLayoutFlg(c.layout);
        EXPECT_EQ(d.roundingBox()->isChecked(), c.shownOn);
        EXPECT_EQ(d.unitList()->currentText(), QString::fromUtf8(c.shownUnit));
        EXPECT_EQ(d.unitList()->isEnabled(), c.shownOn);
        if (c.tick >= 0) d.roundingBox()->click();
        EXPECT_EQ(d.unitList()->isEnabled(), d.roundingBox()->isChecked());
        d.show();
        d.close();
        EXPECT_EQ(GetProfileSetting(kApp, kEnv, onKey), QString::fromUtf8(c.writtenOn));
        EXPECT_EQ(GetProfileSetting(kApp, kEnv, unitKey), QString::fromUtf8(c.writtenUnit));
    }
}

// The three dialogs as the user sees them.
TEST_F(SmallDialogs, Screenshots)
{
    frmTextLine rows;
    rows.setRowNm(12);
    rows.show();
    save(rows, "layout_dialog_textline.png");
    EXPECT_TRUE(shot::CaptionShown(&rows, QStringLiteral("文字枠の行数を指定してください。")));
    EXPECT_TRUE(shot::VisibleInside(rows.rowBox(), &rows));
    const QImage rowsPicture = rows.grab().toImage();
    EXPECT_TRUE(shot::HasInk(rowsPicture, shot::rectIn(rows.rowBox(), &rows).adjusted(3, 3, -3, -3),
                             rows.rowBox()->palette().color(QPalette::Base)))
        << "the count is drawn in its box";

    frmLayoutPicData pic;
    pic.setMouseDown_Index(2);
    pic.setPic_Cnt(3);
    pic.setUse_RateFix(true);
    pic.setH_Rate(1.33f);
    pic.setH_Rate_Max(2.5f);
    pic.subForm_Set();
    pic.show();
    save(pic, "layout_dialog_picdata.png");
    for (const char* caption : {"変更先図番", "表示位置（有無）", "画像のかこみ線", "縦横比率を固定する", "横(最大=2.50)", "標準ｻｲｽﾞ"})
        EXPECT_TRUE(shot::CaptionShown(&pic, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::VisibleInside(pic.rateBox(), &pic));
    EXPECT_TRUE(shot::VisibleInside(pic.cancelButton(), &pic));
    EXPECT_EQ(pic.figureName()->text(), QStringLiteral("写真"));
}
