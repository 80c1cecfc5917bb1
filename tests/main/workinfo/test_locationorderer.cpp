// The location and facility page (geodetic system, boundary coordinates, no target area, range
// check) and the orderer and contractor page (orderer code lookup, the standard switches) over
// real works of the shipped editions.
#include "cp932.h"
#include "locationfacilitypage.h"
#include "orderercontractorpage.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace workinfo;

namespace {
// The cast gives null when the id belongs to another kind of widget. Callers use the result
// straight away, so a wrong id crashes the test instead of failing it.
QLineEdit* locEdit(CWorkInfoPage* page, int id) { return qobject_cast<QLineEdit*>(page->item(id)); }
QComboBox* locCombo(CWorkInfoPage* page, int id) { return qobject_cast<QComboBox*>(page->item(id)); }

// Replaces the whole file, so one call must carry the sections a test needs together.
void writeSpecialIds(const QString& text)
{
    QFile f(TestEnv::programFolder() + QStringLiteral("/SpecialStandardID.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(text));
}
}  // namespace

TEST(LocationFacilityPage, CoordinateTextsStoredAndShown)
{
    struct Case {
        QStringList edits;
        const char* stored;
        QStringList shown;
    };
    // Stored form is degrees without leading zeros, then minutes and seconds with two digits each:
    // 5, empty, 7 becomes 5 00 07, or 50007. Showing it splits from the right, so -53015 gives 15,
    // 30 and -5, and the degrees are filled to three digits after the sign. Three empty edits stay
    // empty instead of becoming zeros, and 9999 keeps its four digits.
    const Case cases[] = {
        {{"135", "5", "7"}, "1350507", {"135", "05", "07"}},
        {{"5", "", "7"}, "50007", {"005", "00", "07"}},
        {{"035", "54", "0"}, "355400", {"035", "54", "00"}},
        {{"-5", "30", "15"}, "-53015", {"-005", "30", "15"}},
        {{"", "", ""}, "", {"", "", ""}},
        {{"9999", "99", "99"}, "99999999", {"9999", "99", "99"}},
    };
    for (const Case& c : cases) {
        const QString stored = CLocationFacilityPage::CoordinateText(c.edits[0], c.edits[1], c.edits[2]);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        EXPECT_EQ(CLocationFacilityPage::ShownCoordinate(stored), c.shown) << c.stored;
    }
}

TEST(LocationFacilityPage, LoadCheckAndSaveOverEachEdition)
{
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition);
        ASSERT_TRUE(work.ok());
        // Collects the message texts that come up, so that a refused OK further down prints its
        // reason.
        ScriptedAnswers answers;
        {
            // The inner block destroys the sheet before the stored values are read and before a
            // second sheet opens on the same work.
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            CWorkInfoPage* page = sheet.GetPage(2);
            ASSERT_TRUE(page);
            EXPECT_EQ(locCombo(page, 1065)->currentText(), QStringLiteral("01")) << "the item's default value";
            EXPECT_EQ(locCombo(page, 1065)->count(), 2);
            EXPECT_TRUE(page->item(1061)->isHidden()) << "the shipped standards have no facility name";
            EXPECT_EQ(qobject_cast<QLabel*>(page->item(1081))->text(), QStringLiteral("北側境界座標緯度"));
            // Moves away from the default "01", so that the "00" found later can only come from
            // this choice and not from the default.
            locCombo(page, 1065)->setCurrentIndex(0);
            const QStringList west = {QStringLiteral("135"), QStringLiteral("5"), QStringLiteral("7")};
            // Positive: the shipped standards take half-width digits only, and OK checks this page
            // even while another one is shown.
            const QStringList north = {QStringLiteral("35"), QStringLiteral("30"), QStringLiteral("15")};
            // A coordinate has three controls with consecutive ids for degrees, minutes and
            // seconds. 1071 to 1073 end up in item 1036, and 1085 to 1087 in item 1038.
            for (int k = 0; k < 3; ++k) {
                locEdit(page, 1071 + k)->setText(west[k]);
                locEdit(page, 1085 + k)->setText(north[k]);
            }
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(work.mainValue(1061).toString(), QStringLiteral("00"));
        // 135, 5 and 7 are joined with minutes and seconds filled to two digits.
        EXPECT_EQ(work.mainValue(1036).toString(), QStringLiteral("1350507"));
        EXPECT_EQ(work.mainValue(1038).toString(), QStringLiteral("353015"));
        EXPECT_EQ(work.mainValue(1037).toString(), QString()) << "three empty edits store an empty text";

        // A new sheet must build its edits from what was stored: 353015 comes back as 035, 30 and
        // 15, and 1350507 gives 05 for the minutes.
        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        CWorkInfoPage* page = again.GetPage(2);
        EXPECT_EQ(locEdit(page, 1085)->text(), QStringLiteral("035"));
        EXPECT_EQ(locEdit(page, 1072)->text(), QStringLiteral("05"));
        EXPECT_FALSE(qobject_cast<QCheckBox*>(page->item(1276))->isChecked());
        // OK again: what nobody touched stays as stored, what is typed is stored as a number.
        const QStringList south = {QStringLiteral("035"), QStringLiteral("29"), QStringLiteral("00")};
        for (int k = 0; k < 3; ++k) locEdit(page, 1092 + k)->setText(south[k]);
        again.accept();
        EXPECT_EQ(again.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        // The degrees edit now shows 035, but the stored text must not turn into 0353015 through a
        // mere OK. Item 1039 was typed as 035 and still loses its zero.
        EXPECT_EQ(work.mainValue(1038).toString(), QStringLiteral("353015"));
        EXPECT_EQ(work.mainValue(1036).toString(), QStringLiteral("1350507"));
        EXPECT_EQ(work.mainValue(1039).toString(), QStringLiteral("352900"));
    }
}

TEST(LocationFacilityPage, NoTargetAreaIsStoredAndComesBackChecked)
{
    WorkFixture work(kEditions[0]);
    ScriptedAnswers answers;
    {
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        auto* page = static_cast<CLocationFacilityPage*>(sheet.GetPage(2));
        // click() acts as the user would, toggling the box and sending its clicked signal. The
        // page answers by filling the coordinate edits with nines and locking them.
        qobject_cast<QCheckBox*>(page->item(1276))->click();
        EXPECT_EQ(locEdit(page, 1093)->text(), QStringLiteral("99"));
        EXPECT_FALSE(locEdit(page, 1093)->isEnabled());
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
    }
    // 9999, 99 and 99 joined. This value in the four items is how the missing area is stored.
    for (qint32 item : {1036, 1037, 1038, 1039}) EXPECT_EQ(work.mainValue(item).toString(), QStringLiteral("99999999"));
    CWorkInfoSheet again(work.context);
    again.OnInitDialog();
    CWorkInfoPage* page = again.GetPage(2);
    // The box was never stored under a control of its own in this test; its state follows from the
    // nines in the coordinates.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(page->item(1276))->isChecked());
    // Unticking must remove the nines as well as unlock the edits, since 9999 degrees would be
    // refused by the range check once the box is off.
    qobject_cast<QCheckBox*>(page->item(1276))->click();
    EXPECT_EQ(locEdit(page, 1071)->text(), QString());
    EXPECT_TRUE(locEdit(page, 1071)->isEnabled());
}

TEST(LocationFacilityPage, RangesAndLengthsOfTheCoordinateEdits)
{
    struct Case {
        int control;
        const char* text;
        const char* message;  // null: accepted
    };
    // The limits are exclusive: 359 and 59 pass, 360 and 60 do not. Length is judged before range,
    // so minutes of 123 get the length message. The degrees in 1071 have room for four digits, so
    // 9999 gets as far as the range check, while 1078 already refuses 1234 for its length.
    const Case cases[] = {
        {1071, "360", "範囲外の値が設定されています。"},
        {1072, "60", "範囲外の値が設定されています。"},
        {1071, "359", nullptr},
        {1071, "-5", "不正な文字が含まれています。\n半角数字で入力してください。"},  // the shipped items take digits only
        {1073, "59", nullptr},
        {1071, "9999", "範囲外の値が設定されています。"},  // without the box
        {1072, "123", "入力可能文字数を超えています。"},
        {1078, "1234", "入力可能文字数を超えています。"},  // 7 - 4 digits of degrees
        {1078, "a", "不正な文字が含まれています。\n半角数字で入力してください。"},
    };
    WorkFixture work(kEditions[1]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedAnswers answers;
        // A fresh sheet for each case keeps the text of one case out of the next. Nothing is
        // accepted, so the shared work does not change.
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        CWorkInfoPage* page = sheet.GetPage(2);
        locEdit(page, c.control)->setText(QString::fromUtf8(c.text));
        // A refusal gives 2 and exactly one message; an accepted text gives 0 and no message.
        EXPECT_EQ(page->CheckInput(), c.message ? 2 : 0);
        EXPECT_EQ(answers.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

TEST(LocationFacilityPage, FacilityPageTakesTheFacilityPartAndKind3OffersJgd2011)
{
    WorkFixture work(kEditions[1]);
    {
        // The block closes the database before the sheet is built. The settings have to be in
        // place by then, because the sheet is what turns them into hidden controls and combo
        // entries.
        db::Database d;
        d.open(TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"));
        d.execute(QStringLiteral("UPDATE TBL_STANDARD_ID_SELECT SET ConstructionInfoDispTab = 575, ReferenceDataKind = 3 WHERE StandardID = 2"));
    }
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    CWorkInfoPage* page = sheet.GetPage(2);
    EXPECT_TRUE(page->item(1275)->isHidden());
    // Kind 3 adds "02" behind the two entries of the shipped setting, and the label beside the
    // combo has to explain the third one too.
    EXPECT_EQ(locCombo(page, 1065)->count(), 3);
    EXPECT_EQ(locCombo(page, 1065)->itemText(2), QStringLiteral("02"));
    EXPECT_EQ(qobject_cast<QLabel*>(page->item(1066))->text(), QStringLiteral("「00」日本測地系  「01」世界測地系  「02」世界測地系(JGD2011)"));
}

TEST(OrdererContractorPage, LoadCheckAndSaveOverEachEdition)
{
    // Ties an edit on the page to the item its text is stored under; the two numbers are
    // unrelated.
    struct Value {
        int control;
        qint32 item;
        const char* text;
    };
    const Value values[] = {
        {1102, 1015, "10101001"}, {1105, 1012, "国土交通省"}, {1107, 1013, "地方整備局"},
        {1109, 1014, "本局"},     {1252, 1040, "株式会社舗装"}, {1251, 1041, "AB12345"},
    };
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition);
        ScriptedAnswers answers;
        {
            CWorkInfoSheet sheet(work.context);
            sheet.OnInitDialog();
            CWorkInfoPage* page = sheet.GetPage(5);
            ASSERT_TRUE(page);
            for (int hidden : {1111, 1403, 1253, 1404}) EXPECT_TRUE(page->item(hidden)->isHidden()) << hidden;
            for (const Value& v : values) locEdit(page, v.control)->setText(QString::fromUtf8(v.text));
            // Moves to another tab before OK, so the values must be taken over from a page that is
            // no longer shown.
            EXPECT_TRUE(sheet.SelectTab(4));
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        for (const Value& v : values) EXPECT_EQ(work.mainValue(v.item).toString(), QString::fromUtf8(v.text)) << v.item;
        // Reads the contractor's name back through a second sheet, which shows that loading uses
        // the same item as saving.
        CWorkInfoSheet again(work.context);
        again.OnInitDialog();
        EXPECT_EQ(locEdit(again.GetPage(5), 1252)->text(), QStringLiteral("株式会社舗装"));
    }
}

TEST(OrdererContractorPage, LeavingTheCodeFieldLooksTheNamesUp)
{
    WorkFixture work(kEditions[0]);
    struct Case {
        const char* name;
        const char* code;
        QStringList names;  // 1105, 1107, 1109 afterwards
    };
    const QStringList found = {QStringLiteral("国土交通省"), QStringLiteral("地方整備局"), QStringLiteral("本局")};
    // A number that is not in the list leaves the names alone, since they may have been typed by
    // hand. A code that is no number empties them. In the last row the code is empty before and
    // after, so no lookup takes place.
    const Case cases[] = {
        {"known code", "10101001", found},
        {"unknown code keeps what was typed", "19999999", {"旧", "旧", "旧"}},
        {"not digits", "1\" OR \"1\"=\"1", {"", "", ""}},
        {"empty as it was", "", {"旧", "旧", "旧"}},  // an unchanged code does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        auto* page = static_cast<COrdererContractorPage*>(sheet.GetPage(5));
        // A marker text in the three names shows afterwards whether they were kept, emptied or
        // replaced.
        for (int id : {1105, 1107, 1109}) locEdit(page, id)->setText(QStringLiteral("旧"));
        // Entering notes the code as it stands, and leaving compares against it. The new code must
        // therefore be set between the two calls, or leaving would see no change.
        page->OnCodeFieldEntered();
        locEdit(page, 1102)->setText(QString::fromUtf8(c.code));
        page->OnCodeFieldLeft();
        const QStringList names = {locEdit(page, 1105)->text(), locEdit(page, 1107)->text(), locEdit(page, 1109)->text()};
        EXPECT_EQ(names, c.names);
    }

    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* page = static_cast<COrdererContractorPage*>(sheet.GetPage(5));
    // Set before the field is entered, so this code counts as the old one and leaving it must not
    // overwrite the name typed by hand.
    locEdit(page, 1102)->setText(QStringLiteral("10101001"));
    page->OnCodeFieldEntered();
    locEdit(page, 1105)->setText(QStringLiteral("手入力"));
    page->OnCodeFieldLeft();
    EXPECT_EQ(locEdit(page, 1105)->text(), QStringLiteral("手入力")) << "leaving an unchanged code does nothing";
    // The field is not entered again, so the empty code is compared with the 10101001 noted above
    // and counts as a change.
    locEdit(page, 1102)->clear();
    page->OnCodeFieldLeft();
    EXPECT_EQ(locEdit(page, 1105)->text(), QString()) << "an emptied code empties the names";
}

TEST(OrdererContractorPage, NoPurchaserLinkKeepsTheNamesAndMaffShowsTheSecondButton)
{
    // The entries are numbers of standards: 1 gets no lookup of names, 2 uses the second set of
    // codes. The first work below is of standard 1 and the other of standard 2, so each sees just
    // one of the two switches.
    writeSpecialIds(QStringLiteral("[NotLink_PurchaserInfo]\r\nDataCount=1\r\n[NotLink_PurchaserInfoData]\r\nCount1=1\r\n"
                                   "[Use_MAFFOrderCode]\r\nDataCount=1\r\n[Use_MAFFOrderCodeData]\r\nCount1=2\r\n"));
    {
        WorkFixture work(kEditions[0]);
        CWorkInfoSheet sheet(work.context);
        sheet.OnInitDialog();
        auto* page = static_cast<COrdererContractorPage*>(sheet.GetPage(5));
        EXPECT_TRUE(page->IsPurchaserLinkOff());
        EXPECT_TRUE(page->item(1404)->isHidden());
        // The same steps and the same code fill the three names in the lookup test above; here the
        // switch keeps them empty.
        page->OnCodeFieldEntered();
        locEdit(page, 1102)->setText(QStringLiteral("10101001"));
        page->OnCodeFieldLeft();
        EXPECT_EQ(locEdit(page, 1105)->text(), QString());
    }
    WorkFixture work(kEditions[1], {}, QStringLiteral("maff"));
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* page = static_cast<COrdererContractorPage*>(sheet.GetPage(5));
    EXPECT_TRUE(page->UsesMaffCodes());
    // The second button appears only with its switch on; the sheet of standard 1 above had it
    // hidden.
    EXPECT_FALSE(page->item(1404)->isHidden());
}

// Tab from the orderer code goes to its 参照 and then on to the names; after 小分類 comes the
// contractor's code, not the button.
TEST(OrdererContractorPage, TabGoesFromTheCodeToItsReferenceAndOnToTheNames)
{
    WorkFixture work(kEditions[1]);
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    // Key presses and focus need a window that is really shown and active, so the test waits for
    // that before it goes on.
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // SelectTab takes a position in the row of tabs and GetPage a page number. The two can differ,
    // so the position of page 5 is looked up.
    int tab = 0;
    while (tab < 10 && sheet.GetTabSlot(tab) != 5) ++tab;
    ASSERT_TRUE(sheet.SelectTab(tab));
    CWorkInfoPage* page = sheet.GetPage(5);
    // Also lists controls that should be skipped, such as the button 1404, so that a wrong stop
    // appears in the failure under its own id. A control outside the list appears as 0.
    const QList<int> ids = {1102, 1103, 1404, 1105, 1107, 1109, 1111, 1403, 1251, 1252, 1253};
    page->item(1102)->setFocus();
    QApplication::processEvents();
    QList<int> order;
    // The stop is noted before Tab is pressed, so the first entry is the code field itself and the
    // six entries cover five moves. If the focus is lost, a 0 is noted and the loop ends.
    for (int i = 0; i < 6; ++i) {
        QWidget* focused = QApplication::focusWidget();
        int id = 0;
        for (int candidate : ids)
            if (page->item(candidate) == focused) id = candidate;
        order << id;
        if (!focused) break;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QList<int>{1102, 1103, 1105, 1107, 1109, 1251}));
}

TEST(LocationFacilityPage, GuidanceOfACoordinatePart)
{
    WorkFixture work(kEditions[0]);
    // standardFolder() ends with its own separator, so the name is added without one.
    QFile ini(work.standardFolder() + QStringLiteral("ConstGuida.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Texts of the guidance file are read with at most 255 characters.
    const QString longest(255, QChar(u'あ'));
    // A key for a coordinate part is the item number followed by the part: 10372 is item 1037,
    // part 2, the minutes in edit 1079. The combo has no parts and uses the bare 1061. Two tildes
    // stand for a line break. The text of 10362 just fits the limit, and 10363 goes two characters
    // beyond it.
    ini.write(cp932::encode(QStringLiteral("[Construction]\r\n10372=東側の分~~0から59\r\n1061=測地系の説明\r\n") +
                            QStringLiteral("10362=") + longest + QStringLiteral("\r\n10363=") + longest + QStringLiteral("いう\r\n")));
    // Closed by hand because ini lives until the end of the test, and buffered text might
    // otherwise not be on disk when the sheet reads it.
    ini.close();
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    sheet.show();
    sheet.activateWindow();
    // Focus moves only within the active window; on X it becomes active some time later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_TRUE(sheet.SelectTab(2));
    CWorkInfoPage* page = sheet.GetPage(2);
    locEdit(page, 1079)->setFocus();
    // Lets pending events run, so that the guidance has caught up with the focus before it is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(page->guidance()->text(), QStringLiteral("東側の分\n0から59"));
    locCombo(page, 1065)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page->guidance()->text(), QStringLiteral("測地系の説明"));
    // Both edits must show the same 255 characters: the first text comes through whole, the second
    // without its last two. In code page 932 that is 510 bytes, so the limit cannot be one of 255
    // bytes.
    for (int edit : {1072, 1073}) {
        locEdit(page, edit)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(page->guidance()->text(), longest) << edit;
    }
}
