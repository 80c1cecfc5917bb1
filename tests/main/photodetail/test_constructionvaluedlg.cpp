// The construction management values dialog: the item text taken apart and joined again, the
// list buttons, the length limit and a text that is not in the item's form.
#include "constructionvaluedlg.h"
#include "cp932.h"
#include "messagebox.h"
#include "numedit.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// One row with a unit and one without, the second with a negative value; " ," joins them.
const QString kTwoRows = QStringLiteral("高さ(mm), 設計値 100, 実測値 102 ,幅, 設計値 3.5, 実測値 -3.4");

// The folder is made first because saving does not create it. The result of save is ignored, so a
// missing screenshot does not fail the test.
void saveShot(QWidget* w, const QString& name)
{
    const QString dir = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name);
}
}  // namespace

TEST(ConstructionValueDlg, TextTakenApartAndJoined)
{
    QList<ConstructionValueRow> rows;
    ASSERT_TRUE(CConstructionValueDlg::ParseText(kTwoRows, &rows));
    ASSERT_EQ(rows.size(), 2);
    // The unit is taken out of the brackets behind the name; a name without brackets gets an empty
    // unit.
    EXPECT_EQ(rows[0], (ConstructionValueRow{QStringLiteral("高さ"), QStringLiteral("mm"), QStringLiteral("100"), QStringLiteral("102")}));
    EXPECT_EQ(rows[1], (ConstructionValueRow{QStringLiteral("幅"), QString(), QStringLiteral("3.5"), QStringLiteral("-3.4")}));
    EXPECT_EQ(CConstructionValueDlg::JoinRows(rows, 255), kTwoRows);

    // Rows are taken in order while the text fits; the separator counts.
    const int first = cp932::byteLength(CConstructionValueDlg::FormatRow(rows[0]));
    EXPECT_EQ(CConstructionValueDlg::JoinRows(rows, first), CConstructionValueDlg::FormatRow(rows[0]));
    // The whole text is 61 bytes in CP932, the first row 32. With 60 allowed the second row is
    // dropped entirely rather than shortened.
    EXPECT_EQ(CConstructionValueDlg::JoinRows(rows, cp932::byteLength(kTwoRows) - 1), CConstructionValueDlg::FormatRow(rows[0]));
    // A limit of 0 means no room, not unlimited.
    EXPECT_EQ(CConstructionValueDlg::JoinRows(rows, 0), QString());

    // rows still holds two entries here, so the check below also shows that ParseText empties the
    // list it is given.
    ASSERT_TRUE(CConstructionValueDlg::ParseText(QString(), &rows));
    EXPECT_TRUE(rows.isEmpty());
    // Texts not in the item's form are refused, never cut into names with "0" values.
    for (const char* bad : {"高さ, 100", "高さ, 100, 102", "高さ(mm), 設計値 1, 実測値 2, 幅", ", 設計値 1, 実測値 2"})
        EXPECT_FALSE(CConstructionValueDlg::ParseText(QString::fromUtf8(bad), &rows)) << bad;
}

TEST(ConstructionValueDlg, ListButtonsAndResult)
{
    CConstructionValueDlg dlg;
    dlg.SetText(kTwoRows);
    // Far above what the three rows of this test need, so adding does not ask about the limit.
    dlg.SetMaxLength(254);
    ASSERT_TRUE(dlg.Prepare());
    dlg.show();
    ASSERT_EQ(dlg.list()->count(), 2);
    EXPECT_EQ(dlg.list()->currentRow(), 0);
    EXPECT_EQ(dlg.nameCombo()->currentText(), QStringLiteral("高さ"));
    EXPECT_FALSE(dlg.upButton()->isEnabled());
    EXPECT_TRUE(dlg.downButton()->isEnabled());
    dlg.list()->setCurrentRow(1);
    // The list of units shows an empty unit as this entry; the joined text at the end has no
    // brackets for it.
    EXPECT_EQ(dlg.unitCombo()->currentText(), QStringLiteral("(なし)"));
    EXPECT_EQ(dlg.measuredEdit()->text(), QStringLiteral("-3.4"));

    dlg.nameCombo()->setEditText(QStringLiteral("厚さ"));
    dlg.unitCombo()->setEditText(QStringLiteral("cm"));
    dlg.designEdit()->setText(QString());
    dlg.measuredEdit()->setText(QStringLiteral("12"));
    dlg.OnAdd();
    EXPECT_EQ(dlg.list()->count(), 3);
    EXPECT_EQ(dlg.list()->currentRow(), 2);
    EXPECT_EQ(dlg.designEdit()->text(), QStringLiteral("0"));  // an empty value becomes "0"
    saveShot(&dlg, QStringLiteral("construction_values_dialog.png"));

    // The new row moves above 幅, giving 高さ, 厚さ, 幅. Deleting row 0 then leaves 厚さ and 幅, with the
    // selection on the row that moved up.
    dlg.OnUp();
    EXPECT_EQ(dlg.list()->currentRow(), 1);
    dlg.list()->setCurrentRow(0);
    dlg.OnDelete();
    EXPECT_EQ(dlg.list()->currentRow(), 0);
    dlg.nameCombo()->setEditText(QStringLiteral("   "));
    // A name of blanks is refused with a message and the row keeps its old values, as the result
    // at the end shows.
    dlg.OnChange();
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("項目名を選択または入力してください。"));

    // Enter in the name field neither adds nor closes.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.nameCombo()->lineEdit(), &enter);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.list()->count(), 2);

    dlg.accept();
    EXPECT_EQ(dlg.GetText(), QStringLiteral("厚さ(cm), 設計値 0, 実測値 12 ,幅, 設計値 3.5, 実測値 -3.4"));
}

TEST(ConstructionValueDlg, AddPastTheLimitAsksAndIsLeftOutOfTheResult)
{
    CConstructionValueDlg dlg;
    dlg.SetText(QStringLiteral("高さ(mm), 設計値 100, 実測値 102"));
    // The existing row takes 32 bytes. Adding the same values again needs 32 + 2 + 32 = 66, which
    // is over 40, so OnAdd asks.
    dlg.SetMaxLength(40);
    ASSERT_TRUE(dlg.Prepare());
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    dlg.OnAdd();
    EXPECT_EQ(dlg.list()->count(), 1);
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    dlg.OnAdd();
    // Yes puts the row in the list although it does not fit; the limit is applied again when the
    // result is joined, and the row is missing there.
    EXPECT_EQ(dlg.list()->count(), 2);
    // The second button is the default, counted from 0.
    EXPECT_EQ(MessageBoxScript::shown().last().defaultButtonIndex(), 1);
    dlg.accept();
    EXPECT_EQ(dlg.GetText(), QStringLiteral("高さ(mm), 設計値 100, 実測値 102"));
}

TEST(ConstructionValueDlg, TextNotInFormIsRefusedWithAMessage)
{
    CConstructionValueDlg dlg;
    dlg.SetText(QStringLiteral("盛土の高さは概ね良好"));
    // DoModal returns without waiting for input, and the text that could not be taken apart is
    // handed back unchanged.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown().first().text, CConstructionValueDlg::NotInFormMessage());
    EXPECT_EQ(dlg.GetText(), QStringLiteral("盛土の高さは概ね良好"));
}
