// The work-information sheet over a real work of each shipped edition: which tabs the
// standard's flags give, tab changes held by a refusing page, OK saving every page and Cancel
// saving nothing; and the work title page's load, check and save.
#include "cp932.h"
#include "database.h"
#include "shotcheck.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

using namespace workinfo;

namespace {

// Reads the captions from the tab bar from left to right, so a comparison with a list checks the
// order and the number of the tabs as well as their names.
QStringList tabTexts(const CWorkInfoSheet& sheet)
{
    QStringList out;
    for (int i = 0; i < sheet.tabBar()->count(); ++i) out << sheet.tabBar()->tabText(i);
    return out;
}

// The catalogue lies in the program folder, not in the standard folder the fixture copies. Call
// this after the fixture is built, as its constructor seeds the program folder, and before
// OnInitDialog, which builds the tabs from the flags.
void setCatalogueFlags(qint32 standardId, int flags)
{
    db::Database d;
    d.open(TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"));
    d.execute(QStringLiteral("UPDATE TBL_STANDARD_ID_SELECT SET ConstructionInfoDispTab = ? WHERE StandardID = ?"), {flags, standardId});
}

// Gives null when the control is not a line edit, and callers use the result unchecked. Control
// 1048 is a combo box, so loops that may meet it try the QComboBox cast first and come here only
// when that fails.
QLineEdit* edit(CWorkInfoPage* page, int id) { return qobject_cast<QLineEdit*>(page->item(id)); }

// Replaces the whole list of forbidden characters with the given text, stored as CP932. A line
// holds the character, a comma and its replacement. The function returns void because ASSERT_TRUE
// leaves it with a plain return.
void writeFixedList(const QString& text)
{
    QFile f(TestEnv::programFolder() + QStringLiteral("/Template/CheckNG.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(text));
}

}  // namespace

// Flags 0x3F give six tabs, with location and facility joined in one. Adding 0x200 (0x23F) splits
// that one in two, so there are seven and facility gets a tab of its own between the route and
// orderer tabs.
TEST(WorkInfoSheet, TabsFollowTheStandardFlags)
{
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition);
        ASSERT_TRUE(work.ok());
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        EXPECT_EQ(sheet.GetTabFlags(), 0x3F);
        EXPECT_EQ(tabTexts(sheet), QStringList({QStringLiteral("工事件名等Ⅰ"), QStringLiteral("工事件名等Ⅱ"), QStringLiteral("場所情報・施設情報"),
                                                QStringLiteral("水系路線名"), QStringLiteral("発注者・請負者"), QStringLiteral("備考")}));
        // The two captions differ in length, six characters against five, so equal widths can't
        // come from sizing each tab to its text.
        EXPECT_EQ(sheet.tabBar()->tabRect(0).width(), sheet.tabBar()->tabRect(3).width()) << "fixed-width tabs";
    }

    WorkFixture work(kEditions[1], {}, QStringLiteral("facility"));
    // The fixture numbers the standards by their place in kEditions plus one, so kEditions[1] is
    // standard 2, the row changed here.
    setCatalogueFlags(2, 0x23F);
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    EXPECT_EQ(tabTexts(sheet), QStringList({QStringLiteral("工事件名等Ⅰ"), QStringLiteral("工事件名等Ⅱ"), QStringLiteral("場所情報"),
                                            QStringLiteral("水系路線名"), QStringLiteral("施設情報"), QStringLiteral("発注者・請負者"),
                                            QStringLiteral("備考")}));
    // A slot is a page's fixed number and a tab index its place in the bar. With all seven tabs
    // present the two agree: tab 4 is slot 4 and tab 5 is slot 5.
    EXPECT_EQ(sheet.GetTabSlot(4), 4);
    EXPECT_EQ(sheet.GetTabSlot(5), 5);
}

TEST(WorkInfoSheet, UnknownStandardGivesNoTabsAndOkEndsTheSheet)
{
    WorkFixture work(kEditions[0]);
    // The fixture gives out only 1 and 2, so 77 has no row in the catalogue. It is set before
    // OnInitDialog, where the sheet builds its tabs.
    work.context.standardId = 77;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    EXPECT_EQ(sheet.ReadStandardFlags(), 2);
    EXPECT_EQ(sheet.tabBar()->count(), 0);
    // With no tab there is no page to check or save, and OK must still close the sheet instead of
    // leaving the user in it.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// Each shipped edition: the title page shows the items the standard has, saves what was typed
// into TBL_CONSTRUCT_MAIN on OK, and a new sheet loads it back.
TEST(WorkTitlePage, LoadCheckAndSaveOverEachEdition)
{
    // Control and item are separate number ranges that overlap: control 1051 edits item 1009,
    // while item 1051 is edited by control 1060. The item number names the column, so item 1009 is
    // read back from ID_1009.
    struct Value {
        int control;
        qint32 item;
        const char* text;
    };
    const Value values[] = {
        {1048, 1006, "2024"},
        {1049, 1007, "第12号"},
        {1051, 1009, "国道1号舗装修繕工事"},
        {1062, 1414, "1234567890"},
        {1060, 1051, "舗装の打換え"},
    };
    const int hidden[] = {1056, 1050, 1058, 1052, 1053, 1054};  // items the shipped standards lack
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition);
        ASSERT_TRUE(work.ok());
        ScriptedAnswers answers;
        {
            // This sheet lives in a block of its own and is gone before the second one opens, so
            // what the second shows must come from the database and not from controls still alive.
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            CWorkInfoPage* page = sheet.GetPage(0);
            ASSERT_TRUE(page);
            for (int id : hidden) EXPECT_TRUE(page->item(id)->isHidden()) << id;
            EXPECT_EQ(qobject_cast<QLabel*>(page->item(1042))->text(), QStringLiteral("工事名称")) << "the label takes the item name";
            for (const Value& v : values) {
                if (auto* combo = qobject_cast<QComboBox*>(page->item(v.control))) combo->setEditText(QString::fromUtf8(v.text));
                else edit(page, v.control)->setText(QString::fromUtf8(v.text));
            }
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
        }
        // Valid values must pass without a question. The recorded texts are printed on failure,
        // which tells which check objected.
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
        for (const Value& v : values) EXPECT_EQ(work.mainValue(v.item).toString(), QString::fromUtf8(v.text)) << v.item;

        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        CWorkInfoPage* page = again.GetPage(0);
        EXPECT_EQ(qobject_cast<QComboBox*>(page->item(1048))->currentText(), QStringLiteral("2024"));
        EXPECT_EQ(edit(page, 1051)->text(), QStringLiteral("国道1号舗装修繕工事"));
    }
}

TEST(WorkTitlePage, RefusalsKeepTheUserOnThePageAndOkSavesNothing)
{
    // The answer counts only for messages that offer a choice, since ScriptedAnswers returns IDOK
    // for a box with just an OK button. A null text stands for the long generated title, a null
    // message or textAfter for "not compared".
    struct Case {
        const char* name;
        int control;
        const char* text;
        int answer;
        const char* message;  // the first message shown
        bool accepted;
        const char* textAfter;
    };
    // The digits cases fail on a letter and on length (20245 is five characters where four fit).
    // The two forbidden cases type the same text and differ in the answer: No refuses and leaves
    // it, Yes turns ① into (1) and goes on. The last case is 127 times 工, 254 bytes in CP932, and
    // must pass.
    const Case cases[] = {
        {"letter in a digits item", 1062, "12a", IDOK, "不正な文字が含まれています。\n半角数字で入力してください。", false, "12a"},
        {"five digits of four", 1048, "20245", IDOK, "入力可能文字数を超えています。", false, "20245"},
        {"forbidden answered No", 1051, "工事①", IDNO, "禁則文字が使用されています。\n置換してもよろしいですか？", false, "工事①"},
        {"forbidden replaced", 1051, "工事①", IDYES, "禁則文字が使用されています。\n置換してもよろしいですか？", true, "工事(1)"},
        {"127 kanji and ascii", 1051, nullptr, IDOK, nullptr, true, nullptr},
    };
    // Both forbidden cases depend on this line of the list: it makes ① a forbidden character and
    // gives (1) as its replacement.
    writeFixedList(QStringLiteral("①,(1)\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new work for each case, so a value saved by an accepted case can't be taken for one
        // saved by a refused case.
        WorkFixture work(kEditions[1], {}, QStringLiteral("refuse"));
        ScriptedAnswers answers(c.answer);
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        CWorkInfoPage* page = sheet.GetPage(0);
        const QString text = c.text ? QString::fromUtf8(c.text) : QString(127, QChar(u'工'));
        if (auto* combo = qobject_cast<QComboBox*>(page->item(c.control))) combo->setEditText(text);
        else edit(page, c.control)->setText(text);
        // SelectTab tells whether the page let the user go. OK is then tried in either case, so a
        // refusal has to hold on both ways out of the page.
        EXPECT_EQ(sheet.SelectTab(1), c.accepted);
        sheet.accept();
        EXPECT_EQ(sheet.result() == QDialog::Accepted, c.accepted);
        // The tab change and the OK can each show a message, so only the first one is compared.
        if (c.message) {
            ASSERT_FALSE(answers.texts().isEmpty());
            EXPECT_EQ(answers.texts().first(), QString::fromUtf8(c.message));
        }
        if (c.textAfter) {
            const QString shown = qobject_cast<QComboBox*>(page->item(c.control)) ? qobject_cast<QComboBox*>(page->item(c.control))->currentText()
                                                                                    : edit(page, c.control)->text();
            EXPECT_EQ(shown, QString::fromUtf8(c.textAfter));
        }
        // Maps the control to the item it edits: 1048 to 1006, 1062 to 1414, and the remaining
        // control of the table, 1051, to 1009.
        const qint32 item = c.control == 1048 ? 1006 : c.control == 1062 ? 1414 : 1009;
        // A missing row, a null column and an empty text all count as not saved.
        EXPECT_EQ(work.mainValue(item).isNull() || work.mainValue(item).toString().isEmpty(), !c.accepted) << "saved only when accepted";
    }
}

// Values that reach a page while another is shown (an import from a registration file) are
// checked at OK like typed ones: the page that refuses is shown and nothing is saved.
TEST(WorkInfoSheet, OkChecksEveryPageNotOnlyTheOneShown)
{
    const struct {
        const char* name;
        int control;
        QString text;
    } cases[] = {{"letter in a digits item", 1062, QStringLiteral("12a")}, {"emoji in the title", 1051, QStringLiteral("市道😀工事")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFixture work(kEditions[1], {}, QStringLiteral("hidden"));
        ScriptedAnswers answers(IDOK);
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        // The title page is left while it still holds nothing wrong, so this change succeeds. The
        // bad value is set afterwards, behind the page now shown, and only OK can find it.
        ASSERT_TRUE(sheet.SelectTab(1));
        CWorkInfoPage* first = sheet.GetPage(sheet.GetTabSlot(0));
        if (auto* combo = qobject_cast<QComboBox*>(first->item(c.control))) combo->setEditText(c.text);
        else edit(first, c.control)->setText(c.text);
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_FALSE(answers.texts().isEmpty());
        // The title page was hidden by the tab change above, so being visible again shows that the
        // refusal brought it back.
        EXPECT_FALSE(first->isHidden()) << "the refusing page is shown";
        const qint32 item = c.control == 1062 ? 1414 : 1009;
        EXPECT_TRUE(work.mainValue(item).isNull() || work.mainValue(item).toString().isEmpty());
    }
}

TEST(WorkTitlePage, LabelsOfRequiredItemsAreRedWhileEmptyAndGuidanceFollowsTheFocus)
{
    WorkFixture work(kEditions[0]);
    // The guidance goes into the fixture's own copy of the standard folder, and before
    // OnInitDialog. The key is the item number, 1009, not the control number 1051, and ~~ marks a
    // line break.
    QFile ini(work.standardFolder() + QStringLiteral("ConstGuida.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(cp932::encode(QStringLiteral("[Construction]\r\n1009=契約書の工事名~~を入力します\r\n")));
    ini.close();
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    sheet.show();
    sheet.activateWindow();
    // Focus moves only within the active window; on X it becomes active some time later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* page = static_cast<CItemBoundPage*>(sheet.GetPage(0));
    page->RefreshLabels();
    const auto colour = [&](int label) { return page->item(label)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(1042), QColor(255, 0, 0)) << "工事名称 is required (Necessary 0)";
    EXPECT_EQ(colour(1061), QColor(0, 0, 255)) << "工事実績システム登録番号 is Necessary 11";
    // The text mixes full-width spaces (U+3000) with an ASCII one; both kinds count as blank.
    edit(page, 1051)->setText(QStringLiteral("　 　"));
    page->RefreshLabels();
    EXPECT_EQ(edit(page, 1051)->text(), QString()) << "blanks only are emptied";
    edit(page, 1051)->setText(QStringLiteral("工事"));
    edit(page, 1051)->setFocus();
    QApplication::processEvents();
    // RefreshLabels isn't called after this edit, so the label must lose its red through the
    // change of text or focus alone.
    EXPECT_NE(colour(1042), QColor(255, 0, 0));
    EXPECT_EQ(page->guidance()->text(), QStringLiteral("契約書の工事名\nを入力します"));
    // Control 1049 edits item 1007, which has no key in the ini file written above.
    edit(page, 1049)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page->guidance()->text(), QString()) << "a key without guidance clears it";
}

// A write the engine refuses (here a trigger stands for a full disk or a lock): the sheet says
// so, stays open and keeps nothing any page wrote; the values stay in the controls.
TEST(WorkInfoSheet, AFailedSaveIsReportedAndNothingIsKept)
{
    // The extra item gives the remarks page a table of its own, so the failure in the main table
    // has to take back rows of another table too.
    WorkFixture work(kEditions[1], kExtraItems);
    {
        // Straight into the file, before the pool opens it.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((work.folder() + QStringLiteral("Construction.mdb")).toUtf8().constData(), &raw), SQLITE_OK);
        // The trigger fires on UPDATE only, so a row must exist first; a save that inserted the
        // row would pass it by. It refuses just the one name, which lets the corrected save
        // through later. ABORT undoes the failed statement but not earlier ones of the
        // transaction, so the rollback of the other values is up to the save itself.
        const char* sql = "INSERT INTO TBL_CONSTRUCT_MAIN (ID_1009) VALUES ('前の名称');"
                          "CREATE TRIGGER refuse_name BEFORE UPDATE OF ID_1009 ON TBL_CONSTRUCT_MAIN "
                          "WHEN NEW.ID_1009 = '拒否' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    edit(sheet.GetPage(0), 1051)->setText(QStringLiteral("拒否"));
    edit(sheet.GetPage(0), 1049)->setText(QStringLiteral("第3号"));
    static_cast<QPlainTextEdit*>(sheet.GetPage(6)->item(1104))->setPlainText(QStringLiteral("備考の文"));
    sheet.accept();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(answers.texts(), QStringList({QStringLiteral("工事情報を保存できませんでした。\n入力内容は保存されていません。")}));
    EXPECT_EQ(work.mainValue(1009).toString(), QStringLiteral("前の名称"));
    EXPECT_TRUE(work.mainValue(1007).isNull()) << "the title page's other values went back too";
    EXPECT_TRUE(work.rows(QStringLiteral("TBL_CONSTRUCT_BIKOU"), 1044, 101044).isEmpty()) << "so did the remarks page's rows";
    EXPECT_EQ(edit(sheet.GetPage(0), 1051)->text(), QStringLiteral("拒否"));

    // Corrected, the same sheet saves.
    edit(sheet.GetPage(0), 1051)->setText(QStringLiteral("新しい名称"));
    // Only the name was typed again. The remark saved now is the one typed before the failure,
    // kept in its control.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(work.mainValue(1009).toString(), QStringLiteral("新しい名称"));
    EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_BIKOU"), 1044, 101044), QStringList({QStringLiteral("備考の文")}));
}

// An OK that changed nothing writes nothing new: items without a value stay so, and boundary
// coordinates keep the form they were stored in (a leading zero, or none).
TEST(WorkInfoSheet, AnOkWithNothingChangedLeavesEveryRowAsItWas)
{
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition);
        ASSERT_TRUE(work.ok());
        ScriptedAnswers answers;
        // Each call builds a new sheet, so the second one loads the row as the UPDATE below left
        // it and writes back what it made of it.
        const auto ok = [&] {
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        };
        // The first OK stores the items' defaults; the row is then as a work filled elsewhere has it.
        ok();
        // The row mixes both forms on purpose: 0355400 has a leading zero and 355300 has none. A
        // save that brought coordinates to one form, or turned a null into an empty text, would
        // change it.
        work.execute(QStringLiteral("UPDATE TBL_CONSTRUCT_MAIN SET ID_1009 = '工事', ID_1041 = NULL, ID_1036 = '1393900', "
                                    "ID_1038 = '0355400', ID_1039 = '355300', ID_1040 = NULL"));
        const QByteArray before = CDaoDatabasePool::ContentDigest(*work.database());
        // Two empty digests would be equal and the comparison below would prove nothing.
        ASSERT_FALSE(before.isEmpty());
        ok();
        EXPECT_EQ(CDaoDatabasePool::ContentDigest(*work.database()), before);
        EXPECT_TRUE(work.mainValue(1041).isNull());
        EXPECT_EQ(work.mainValue(1038).toString(), QStringLiteral("0355400"));
        EXPECT_EQ(work.mainValue(1039).toString(), QStringLiteral("355300"));
    }
}

TEST(WorkInfoSheet, AWorkWithoutItsDatabaseIsNotSavedAsIfItWere)
{
    WorkFixture work(kEditions[0]);
    // The file is removed after the fixture has made it and before the sheet is built. The sheet
    // must still open and take input, and the loss must be reported at OK.
    ASSERT_TRUE(QFile::remove(work.folder() + QStringLiteral("Construction.mdb")));
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    edit(sheet.GetPage(0), 1051)->setText(QStringLiteral("工事"));
    sheet.accept();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(answers.texts(), QStringList({QStringLiteral("工事情報を保存できませんでした。\n入力内容は保存されていません。")}));
}

// The sheet as it opens: the required items' labels already coloured; a refused character
// left selected in its field, an impossible date refused at the field.
TEST(WorkTitlePage, RequiredLabelsAreColouredAtOnceAndRefusalsPointAtTheCharacter)
{
    WorkFixture work(kEditions[0]);
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* page = static_cast<CItemBoundPage*>(sheet.GetPage(0));
    // Neither show nor RefreshLabels has been called, so the colour must come from OnInitDialog
    // itself.
    EXPECT_EQ(page->item(1042)->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << "工事名称 is required";

    // The fixture's constructor installs its own pool as the application's, so from here on the
    // pool is this work's and the first sheet is no longer used.
    WorkFixture refusing(kEditions[1], {}, QStringLiteral("refuse"));
    ScriptedAnswers answers(IDOK);
    CWorkInfoSheet second(refusing.context);
    second.OnInitDialog();
    CWorkInfoPage* titles = second.GetPage(0);
    edit(titles, 1062)->setText(QStringLiteral("123x45"));
    EXPECT_FALSE(second.SelectTab(1));
    ASSERT_FALSE(answers.texts().isEmpty());
    EXPECT_EQ(answers.texts().first(), QStringLiteral("不正な文字が含まれています。\n半角数字で入力してください。"));
    // Of 123x45 only the x is selected, so typing replaces the wrong character and keeps the
    // digits around it.
    EXPECT_EQ(edit(titles, 1062)->selectedText(), QStringLiteral("x"));
}
