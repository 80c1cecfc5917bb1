// The facility page (several facilities, one shown at a time) over real works of the shipped
// editions, with the facility items added to the edition's item database and its tab switched
// on in the catalogue: loading, checks, saving, navigation, label colours, guidance, the code
// chooser and a picture of the page.
#include "codeselectdlg.h"
#include "cp932.h"
#include "facilitypage.h"
#include "shotcheck.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <optional>

using namespace workinfo;

namespace ft {

// Builds one INSERT for an item whose first key is 101438, the facility number. A key2 of 0 stands
// for no second key. The texts go between quotes as they are, so a name must not contain a single
// quote. The numbers become strings because this form of arg() takes strings, and it replaces them
// all in one pass.
QString itemSql(qint32 id, const char* name, const char* table, int type, int kinds, int count, int necessary, int level, qint32 key2 = 0)
{
    return QStringLiteral("INSERT INTO TBL_FORMAT_CATEGORY (ItemID, ItemName, InformationCategory, ConstructionInfoCategory, "
                          "DBTableName, DataType, EnableInputCharKind, EnableInputCharCount, Necessary, MultiInput, Level, "
                          "SubIndex1Item, SubIndex2Item) VALUES (%1, '%2', 0, 1, '%3', %4, %5, %6, %7, 1, %8, 101438, %9)")
        .arg(QString::number(id), QString::fromUtf8(name), QString::fromUtf8(table), QString::number(type), QString::number(kinds),
             QString::number(count), QString::number(necessary), QString::number(level), QString::number(key2));
}

// The facility items: code, name and geodetic system keyed by the facility; the coordinates
// keyed by the facility and a second key, in a table of their own. The code is required.
QStringList facilityItems(const QList<qint32>& leftOut = {}, int wholeNecessary = 1)
{
    // Code, name and geodetic system have one row per facility, while the coordinates live in a
    // second table.
    const char* info = "TBL_CONSTRUCT_SHISETSU_JOHO";
    const char* coords = "TBL_CONSTRUCT_SHISETSU_ZAHYO";
    // A Necessary of 0 marks a required item and 1 an optional one, so the code is the only
    // required item until wholeNecessary is passed as 0 for 12200.
    const QStringList all = {
        itemSql(1438, "施設コード", info, 10, 0x07, 10, 0, 1),
        itemSql(1052, "施設名称", info, 10, 0x0F, 20, 1, 1),
        itemSql(1439, "測地系", info, 4, 0x01, 2, 1, 1),
        itemSql(1440, "施設情報緯度", coords, 4, 0x11, 7, 1, 2, 101440),
        itemSql(1441, "施設情報経度", coords, 4, 0x11, 7, 1, 2, 101440),
        itemSql(1442, "施設情報平面直角座標系番号", coords, 10, 0x01, 2, 1, 2, 101440),
        itemSql(1443, "施設情報平面直角座標X座標", coords, 10, 0x11, 12, 1, 2, 101440),
        itemSql(1444, "施設情報平面直角座標Y座標", coords, 10, 0x11, 12, 1, 2, 101440),
        itemSql(12200, "施設情報", info, 10, 0x0F, 10, wholeNecessary, 1),
    };
    QStringList out;
    for (const QString& sql : all)
        if (!leftOut.contains(sql.section(QStringLiteral("VALUES ("), 1).section(u',', 0, 0).toInt())) out << sql;
    return out;
}

// Changes the catalogue in the program folder, not the work's own database, so it has to run
// before a sheet is built. The standard's id is the edition's place in kEditions plus 1. 0x200
// switches the facility tab on; with 0x204 the location tab comes before it.
void setTabFlags(int standardId, int flags)
{
    db::Database d;
    d.open(TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"));
    d.execute(QStringLiteral("UPDATE TBL_STANDARD_ID_SELECT SET ConstructionInfoDispTab = ? WHERE StandardID = ?"), {flags, standardId});
}

// Writes one facility as two rows that share its key, with the second key of the coordinates fixed
// at 1. Degrees, minutes and seconds are packed into one number: 354050 is 35, 40 and 50. A null
// QVariant stores Null, and the plane coordinates are not written at all.
void storeFacility(const WorkFixture& work, int key, const QString& code, const QString& name, int geodetic, const QVariant& latitude,
                   const QVariant& longitude)
{
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SHISETSU_JOHO (No_101438, ID_1438, ID_1052, ID_1439) VALUES (?, ?, ?, ?)"),
                 {key, code, name, geodetic});
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_SHISETSU_ZAHYO (No_101438, No_101440, ID_1440, ID_1441) VALUES (?, 1, ?, ?)"),
                 {key, latitude, longitude});
}

// "key:value" (the coordinates: "key,second:value") of a column, in key order; Null as "-".
QStringList stored(const WorkFixture& work, const char* column)
{
    // Comparing as text works because the column names have the same length: ID_1439 sorts before
    // the range, ID_1442 within it.
    const bool coords = QByteArray(column) >= "ID_1440" && QByteArray(column) <= "ID_1444";
    const QString table = coords ? QStringLiteral("TBL_CONSTRUCT_SHISETSU_ZAHYO") : QStringLiteral("TBL_CONSTRUCT_SHISETSU_JOHO");
    // Without a second key the first one is selected twice, so the value is in column 2 for both
    // tables.
    const QString keys = coords ? QStringLiteral("No_101438, No_101440") : QStringLiteral("No_101438, No_101438");
    QStringList out;
    auto rs = work.database()->openRecordset(
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(keys, QString::fromUtf8(column), table), db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) {
        const QString key = coords ? rs->value(0).toString() + u',' + rs->value(1).toString() : rs->value(0).toString();
        // Null becomes "-" and an empty text stays empty, so the two can be told apart in the
        // expected lists.
        out << key + u':' + (rs->value(2).isNull() ? QStringLiteral("-") : rs->value(2).toString());
    }
    return out;
}

// Reads an edit, a combo box or a label alike; an unknown id gives an empty text.
QString text(CWorkInfoPage* page, int id)
{
    if (auto* e = qobject_cast<QLineEdit*>(page->item(id))) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(page->item(id))) return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(page->item(id))) return l->text();
    return {};
}

// A combo box takes the entry with exactly this text; a text it does not have gives index -1 and
// clears the selection.
void type(CWorkInfoPage* page, int id, const QString& value)
{
    if (auto* e = qobject_cast<QLineEdit*>(page->item(id))) e->setText(value);
    else if (auto* c = qobject_cast<QComboBox*>(page->item(id))) c->setCurrentIndex(c->findText(value));
}

// The texts of the shown entry: code, name, geodetic, latitude, longitude, zone, X, Y.
QStringList shown(CWorkInfoPage* page)
{
    // Twelve boxes, as latitude and longitude take three each. Positions 3 to 5 are therefore the
    // latitude's degrees, minutes and seconds.
    QStringList out;
    for (int id : {1366, 1061, 1369, 1372, 1374, 1376, 1379, 1381, 1383, 1386, 1388, 1390}) out << text(page, id);
    return out;
}

// The page of a sheet that shows the facility tab after the location tab.
struct Sheet {
    // The pages exist only after OnInitDialog. GetPage counts pages and not visible tabs: the
    // facility page is page 4 even where its tab is number 1. The cast is unchecked and relies on
    // that position.
    explicit Sheet(const WorkFixture& work) : sheet(work.context)
    {
        sheet.OnInitDialog();
        page = static_cast<CFacilityPage*>(sheet.GetPage(4));
    }
    CWorkInfoSheet sheet;
    CFacilityPage* page = nullptr;
};

// Counts clearly red pixels. Pure red (255, 0, 0) counts; black, blue and the pale edge of a
// smoothed letter such as (255, 200, 200) do not.
int redInk(const QImage& image, const QRect& r)
{
    int n = 0;
    // Clipped to the picture, because QImage::pixel() must not be asked for a point outside it.
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
        }
    return n;
}

// Asks the label's palette for its text colour, which needs no drawing.
QColor colour(CWorkInfoPage* page, int label) { return page->item(label)->palette().color(QPalette::WindowText); }

}  // namespace ft


TEST(FacilityPage, LoadCheckAndSaveOverEachEdition)
{
    // The values typed into a new second entry, what is stored, and what a new sheet shows.
    struct Value {
        int control;
        const char* typed;
        // The text after saving and loading, where padding and trimming show: -35 comes back as
        // -035, 5 as 05, and the blanks around the X coordinate are gone.
        const char* shownAgain;
    };
    const Value values[] = {
        {1366, "CD0001", "CD0001"},  {1061, "第二水門", "第二水門"}, {1369, "02", "02"},
        {1372, "-35", "-035"},       {1374, "40", "40"},             {1376, "50", "50"},
        {1379, "139", "139"},        {1381, "5", "05"},              {1383, "7", "07"},
        {1386, "9", "9"},            {1388, " -12345.678 ", "-12345.678"}, {1390, "2345.6", "2345.6"},
    };
    // The second entry's -35, 40, 50 are stored as -354050 and its 139, 5, 7 as 1390507, with the
    // minutes and seconds padded to two digits. For the first entry the missing longitude stays
    // Null, while the empty plane coordinates are saved as empty texts.
    const struct {
        const char* column;
        QStringList rows;
    } expected[] = {
        {"ID_1438", {"1:AB1234", "2:CD0001"}},
        {"ID_1052", {"1:第一水門", "2:第二水門"}},
        {"ID_1439", {"1:1", "2:2"}},
        {"ID_1440", {"1,1:354050", "2,1:-354050"}},
        {"ID_1441", {"1,1:-", "2,1:1390507"}},
        {"ID_1442", {"1,1:", "2,1:9"}},
        {"ID_1443", {"1,1:", "2,1:-12345.678"}},
    };
    for (const QString& edition : kEditions) {
        SCOPED_TRACE(edition.toStdString());
        WorkFixture work(edition, ft::facilityItems());
        ASSERT_TRUE(work.ok());
        // 0x204 because the order of the two tabs is checked below.
        ft::setTabFlags(kEditions.indexOf(edition) + 1, 0x204);
        // No longitude, so loading must cope with a Null beside a filled latitude.
        ft::storeFacility(work, 1, QStringLiteral("AB1234"), QStringLiteral("第一水門"), 1, 354050, QVariant());
        ScriptedAnswers answers;
        {
            // This sheet lives in its own block, so the one opened later can only show what was
            // stored.
            ft::Sheet s(work);
            ASSERT_TRUE(s.page);
            EXPECT_EQ(s.sheet.tabBar()->tabText(0), QStringLiteral("場所情報"));
            EXPECT_EQ(s.sheet.tabBar()->tabText(1), QStringLiteral("施設情報"));
            ASSERT_TRUE(s.sheet.SelectTab(1));
            CFacilityPage* page = s.page;
            EXPECT_EQ(ft::text(page, 1365), QStringLiteral("施設コード")) << "the label takes the item name";
            // Control 1364 is the number of entries and 1363 the number of the one shown.
            EXPECT_EQ(ft::text(page, 1364), QStringLiteral("1"));
            // The stored geodetic 1 selects "01", and 354050 is split into 035, 40 and 50.
            EXPECT_EQ(ft::shown(page), QStringList({"AB1234", "第一水門", "01", "035", "40", "50", "", "", "", "", "", ""}));
            page->OnAddEntry();
            EXPECT_EQ(ft::text(page, 1363), QStringLiteral("2"));
            EXPECT_EQ(ft::shown(page), QStringList({"", "", "00", "", "", "", "", "", "", "", "", ""})) << "a new entry is blank";
            for (const Value& v : values) ft::type(page, v.control, QString::fromUtf8(v.typed));
            // Adding the third entry first takes the boxes into the second, so the typed values
            // are not lost.
            page->OnAddEntry();
            EXPECT_EQ(ft::text(page, 1364), QStringLiteral("3"));
            ft::type(page, 1369, QStringLiteral("00"));  // does not make the third entry hold data
            s.sheet.accept();
            EXPECT_EQ(s.sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
        }
        // Exactly two rows in each column: the third entry, where only "00" was chosen, must have
        // written nothing.
        for (const auto& e : expected) EXPECT_EQ(ft::stored(work, e.column), e.rows) << e.column;

        ft::Sheet again(work);
        CFacilityPage* page = again.page;
        EXPECT_EQ(ft::text(page, 1364), QStringLiteral("2")) << "the blank third entry wrote nothing";
        EXPECT_EQ(ft::shown(page).mid(3, 3), QStringList({"035", "40", "50"}));
        // Moves to the entry that was typed in the first sheet and compares each box with its
        // reloaded form.
        page->OnNextEntry();
        for (const Value& v : values) EXPECT_EQ(ft::text(page, v.control), QString::fromUtf8(v.shownAgain)) << v.control;
    }
}

TEST(FacilityPage, DeletedEntriesLoseTheirStoredRowsOnSave)
{
    WorkFixture work(kEditions[1], ft::facilityItems());
    ft::setTabFlags(2, 0x200);
    ft::storeFacility(work, 1, QStringLiteral("AA01"), QStringLiteral("甲"), 0, 10000, 20000);
    ft::storeFacility(work, 2, QStringLiteral("BB02"), QStringLiteral("乙"), 0, 30000, 40000);
    ScriptedAnswers answers;
    ft::Sheet s(work);
    CFacilityPage* page = s.page;
    page->OnNextEntry();
    // An edit not yet taken into the entry; deleting must drop it and not carry it over to the
    // entry shown next.
    ft::type(page, 1061, QStringLiteral("乙（未保存）"));
    page->OnDeleteEntry();
    EXPECT_EQ(ft::text(page, 1364), QStringLiteral("1"));
    EXPECT_EQ(ft::text(page, 1366), QStringLiteral("AA01")) << "entry 1 is shown after a deletion";
    // Calls the page's save directly. Deletion first changes only the entries in memory; saving
    // removes the rows, and it must do so in both tables.
    EXPECT_EQ(page->SaveValues(), 0);
    EXPECT_EQ(ft::stored(work, "ID_1438"), QStringList({"1:AA01"}));
    EXPECT_EQ(ft::stored(work, "ID_1440"), QStringList({"1,1:10000"}));

    // The page keeps at least one entry, so the count stays 1 and the boxes become blank.
    page->OnDeleteEntry();
    EXPECT_EQ(ft::text(page, 1364), QStringLiteral("1")) << "deleting the only entry leaves a new blank one";
    EXPECT_EQ(ft::text(page, 1363), QStringLiteral("1"));
    EXPECT_EQ(ft::shown(page).first(), QString());
    // The blank entry that is left counts as no data, so both tables end up empty.
    EXPECT_EQ(page->SaveValues(), 0);
    EXPECT_TRUE(ft::stored(work, "ID_1438").isEmpty());
    EXPECT_TRUE(ft::stored(work, "ID_1440").isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST(FacilityPage, NavigationAndTheNumberBox)
{
    WorkFixture work(kEditions[0], ft::facilityItems());
    ft::setTabFlags(1, 0x200);
    ft::storeFacility(work, 1, QStringLiteral("AA01"), QStringLiteral("甲"), 0, 10000, 20000);
    ft::storeFacility(work, 2, QStringLiteral("BB02"), QStringLiteral("乙"), 1, 30000, 40000);
    // Answers No to the question about replacing characters, which leaves the refused text in its
    // box.
    ScriptedAnswers answers(IDNO);
    ft::Sheet s(work);
    CFacilityPage* page = s.page;
    // One digit each for delete, previous and next, 1 when enabled: "101" on the first of two
    // entries, "110" on the last.
    const auto buttons = [&] {
        QString out;
        for (int id : {1360, 1361, 1362}) out += page->item(id)->isEnabled() ? u'1' : u'0';
        return out;
    };
    EXPECT_EQ(buttons(), QStringLiteral("101")) << "削除 and ＞ on entry 1 of 2";
    ft::type(page, 1061, QStringLiteral("甲橋"));
    // Moving on takes the typed name into entry 1 first, which the way back proves.
    page->OnNextEntry();
    EXPECT_EQ(ft::text(page, 1366), QStringLiteral("BB02"));
    EXPECT_EQ(buttons(), QStringLiteral("110"));
    page->OnPreviousEntry();
    EXPECT_EQ(ft::text(page, 1061), QStringLiteral("甲橋")) << "the edit was taken into entry 1 when it was left";

    // A refused value keeps the entry: nothing is added and the entry stays shown.
    ft::type(page, 1061, QStringLiteral("①号橋"));
    // Adding checks the shown entry first. ① is a forbidden character, and with No as the answer
    // the step is given up.
    page->OnAddEntry();
    EXPECT_EQ(answers.texts(), QStringList{"禁則文字が使用されています。\n置換してもよろしいですか？"});
    EXPECT_EQ(ft::text(page, 1364), QStringLiteral("2"));
    EXPECT_EQ(ft::text(page, 1363), QStringLiteral("1"));
    // The refused text has to go, or the next step would be stopped by the same question.
    ft::type(page, 1061, QStringLiteral("甲橋"));

    // A number without entry: nothing is shown for it, and leaving the box goes back to 1.
    page->OnNextEntry();
    // The text is set and the handlers are called by hand, in the order a user would cause them:
    // typing, then leaving the box.
    page->numberBox()->setEditText(QStringLiteral("5"));
    page->OnNumberEditChange();
    EXPECT_EQ(ft::text(page, 1366), QStringLiteral("BB02"));
    // With no entry behind the number there is nothing to delete or to move from, so all three
    // buttons are off.
    EXPECT_EQ(buttons(), QStringLiteral("000"));
    page->OnNumberKillFocus();
    EXPECT_EQ(ft::text(page, 1363), QStringLiteral("1"));
    EXPECT_EQ(ft::text(page, 1366), QStringLiteral("AA01"));
    // The argument is the list index, counted from 0, so 1 picks the second entry.
    page->OnNumberCloseUp(1);
    EXPECT_EQ(ft::text(page, 1363), QStringLiteral("2"));
    EXPECT_EQ(ft::text(page, 1366), QStringLiteral("BB02"));
}

TEST(FacilityPage, RefusalsOfTheShownEntry)
{
    struct Case {
        const char* name;
        // Items missing from the standard, which decide the controls that are hidden and left
        // untested.
        QList<qint32> leftOut;
        int control;
        const char* typed;  // "" with control 1369: the list without selection
        QStringList messages;
        // The text after the check: an accepted value is trimmed, " AB1234 " to "AB1234", while a
        // refused one stays as typed.
        const char* after;
    };
    // The degree limit depends on the sign: 135 fits and 1350 is too long, but -135 passes with
    // four characters. Only the length counts, so 99 seconds are accepted and 100 minutes are
    // refused.
    const Case cases[] = {
        {"code letters and digits", {}, 1366, " AB1234 ", {}, "AB1234"},
        {"code of a kind not allowed", {}, 1366, "AB橋1", {"不正な文字が含まれています。\n半角数字,半角英字<小文字>,半角英字<大文字>で入力してください。"}, "AB橋1"},
        {"forbidden string", {}, 1061, "①号", {"禁則文字が使用されています。\n置換してもよろしいですか？"}, "①号"},
        {"three degree digits", {}, 1372, "135", {}, "135"},
        {"four degree digits", {}, 1372, "1350", {"入力可能文字数を超えています。"}, "1350"},
        {"negative degrees take four", {}, 1379, "-135", {}, "-135"},
        {"three minute digits", {}, 1381, "100", {"入力可能文字数を超えています。"}, "100"},
        {"no range check", {}, 1376, "99", {}, "99"},
        {"zone of two digits", {}, 1386, "123", {"入力可能文字数を超えています。"}, "123"},
        {"geodetic system not chosen", {}, 1369, "", {"不正な選択項目です。"}, ""},
        {"no geodetic item: the hidden list is not tested", {1439}, 1369, "", {}, ""},
        {"geodetic item without code item", {1438}, 1369, "", {"不正な選択項目です。"}, ""},
    };
    // One work for the cases of one standard (the cases are in that order).
    std::optional<WorkFixture> work;
    // -1 is no item id, so the first case differs from it and builds a work.
    QList<qint32> workLeftOut = {-1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new work is built only when the missing items change, that is at cases 0, 10 and 11.
        // The case index in the name keeps these works apart.
        if (c.leftOut != workLeftOut) {
            work.reset();
            work.emplace(kEditions[1], ft::facilityItems(c.leftOut), QStringLiteral("refusal%1").arg(&c - cases));
            workLeftOut = c.leftOut;
            ft::setTabFlags(2, 0x200);
        }
        ScriptedAnswers answers(IDNO);
        // Each case gets a fresh sheet. CheckInput stores nothing and the sheet is not accepted,
        // so one case's text does not reach the next.
        ft::Sheet s(*work);
        // Index -1 leaves the list without a selection, which is not the same as choosing "00".
        if (c.control == 1369) static_cast<QComboBox*>(s.page->item(1369))->setCurrentIndex(-1);
        else ft::type(s.page, c.control, QString::fromUtf8(c.typed));
        EXPECT_EQ(s.page->CheckInput(), c.messages.isEmpty() ? 0 : 2);
        EXPECT_EQ(answers.texts(), c.messages);
        EXPECT_EQ(ft::text(s.page, c.control), QString::fromUtf8(c.after));
        // The control is hidden only in the case that leaves out item 1439, whose list it is.
        EXPECT_EQ(s.page->item(c.control)->isHidden(), c.leftOut.contains(1439));
    }
}

// The user typed a number without entry and saved at once: the shown values belong to no entry;
// the sheet keeps everything as it was and says so, instead of dropping them silently.
TEST(FacilityPage, SavingWithANumberNamingNoEntryWritesNothingAndSaysSo)
{
    WorkFixture work(kEditions[0], ft::facilityItems());
    ft::setTabFlags(1, 0x201);
    ft::storeFacility(work, 1, QStringLiteral("AA01"), QStringLiteral("甲"), 0, 10000, 20000);
    ScriptedAnswers answers;
    ft::Sheet s(work);
    ft::type(s.page, 1061, QStringLiteral("乙"));
    // Set without leaving the box, so the page does not fall back to entry 1 before the save, as
    // it does when the box loses focus.
    s.page->numberBox()->setEditText(QStringLiteral("7"));
    s.sheet.accept();
    EXPECT_NE(s.sheet.result(), QDialog::Accepted);
    // Checked with ASSERT because first() below needs a list that is not empty.
    ASSERT_EQ(answers.texts().size(), 2);
    EXPECT_TRUE(answers.texts().first().startsWith(QStringLiteral("施設情報の番号に当たる施設がない"))) << answers.texts().first().toStdString();
    // The typed 乙 reached neither entry 1 nor a new row.
    EXPECT_EQ(ft::stored(work, "ID_1052"), QStringList({"1:甲"}));
}

TEST(FacilityPage, LabelColoursFollowTheEntryAndTheCoordinateForms)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        const char* name;
        // The Necessary value of item 12200: 0 makes the facility information itself required.
        int wholeNecessary;
        QList<QPair<int, const char*>> typed;
        QList<QPair<int, QColor>> labels;  // an invalid colour: the default
    };
    // A default QColor is invalid and stands for the page's normal text colour, which is known
    // only once the page exists.
    const QColor normal;
    // An unused entry has its required code red and the open items blue; geodetic 01 puts it in
    // use and turns the name and the coordinates red. One coordinate form settles both: 35 degrees
    // and 5 minutes, one box for each direction, are enough to clear the plane labels too, and
    // zone, X and Y clear the latitude and longitude.
    const Case cases[] = {
        {"blank entry", 1, {}, {{1365, red}, {1060, blue}, {1371, blue}, {1385, blue}}},
        {"geodetic 00 is no data", 1, {{1369, "00"}}, {{1060, blue}, {1368, normal}}},
        {"geodetic 01 puts the entry in use", 1, {{1369, "01"}}, {{1060, red}, {1371, red}, {1387, red}}},
        {"latitude and longitude complete", 1, {{1061, "甲"}, {1372, "35"}, {1381, "5"}},
         {{1060, normal}, {1371, normal}, {1378, normal}, {1385, normal}, {1389, normal}, {1365, red}}},
        {"plane coordinates complete", 1, {{1386, "9"}, {1388, "1.5"}, {1390, "2.5"}}, {{1371, normal}, {1378, normal}, {1060, red}}},
        {"facility information required", 0, {{1369, "01"}}, {{1060, blue}, {1365, red}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFixture work(kEditions[0], ft::facilityItems({}, c.wholeNecessary), QStringLiteral("colour%1").arg(&c - cases));
        ft::setTabFlags(1, 0x200);
        ScriptedAnswers answers;
        ft::Sheet s(work);
        for (const auto& [id, value] : c.typed) ft::type(s.page, id, QString::fromUtf8(value));
        // Called directly, so the colours are those of the values just typed.
        s.page->RefreshLabels();
        for (const auto& [label, expected] : c.labels) {
            const QColor want = expected.isValid() ? expected : s.page->palette().color(QPalette::WindowText);
            EXPECT_EQ(ft::colour(s.page, label), want) << label;
        }
    }
}

TEST(FacilityPage, GuidanceAndTheCodeChooser)
{
    WorkFixture work(kEditions[1], ft::facilityItems());
    ft::setTabFlags(2, 0x200);
    // The lambda returns nothing, so ASSERT_TRUE may be used in it; it ends the lambda only, not
    // the test.
    const auto write = [](const QString& path, const QString& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(content));
    };
    // The key is the item id, with the number of the part added for a split value: 14402 is the
    // second box of item 1440, the minutes. "~~" becomes a line break in the shown text.
    write(work.standardFolder() + QStringLiteral("ConstGuida.ini"),
          QStringLiteral("[Construction]\r\n14402=緯度の分~~2桁で入力\r\n1439=測地系の案内\r\n"));
    // Two levels: FIELD lists the two-letter groups, and each group has a section named after its
    // letters. A code is the group followed by the number, so CD and 0001 give CD0001.
    write(work.standardFolder() + QStringLiteral("FacilityCode.ini"),
          QStringLiteral("[FIELD]\r\nCount=2\r\n1=AB,河川\r\n2=CD,道路\r\n[FACILITY_AB]\r\nCount=1\r\n1=1234,水門\r\n"
                         "[FACILITY_CD]\r\nCount=1\r\n1=0001,橋梁\r\n"));
    ScriptedAnswers answers;
    ft::Sheet s(work);
    s.sheet.show();
    s.sheet.activateWindow();
    // Focus moves only within the active window; on X it becomes active some time later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.sheet));
    // Setting the focus is what changes the guidance; control 1374 is the box for the minutes of
    // the latitude.
    s.page->item(1374)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s.page->guidance()->text(), QStringLiteral("緯度の分\n2桁で入力"));
    s.page->item(1369)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s.page->guidance()->text(), QStringLiteral("測地系の案内"));

    ft::type(s.page, 1366, QStringLiteral("AB1234"));
    QString preselected, caption;
    // Runs in place of the dialog's own loop: it notes the title and the first selection, then
    // picks another code and accepts. It refers to locals of this test, so it is removed right
    // after the lookup.
    CCodeSelectDlg::SetRunnerForTesting([&](CCodeSelectDlg& d) {
        caption = d.windowTitle();
        // Read before the selection is changed below; without a current item it stays empty.
        preselected = d.tree()->currentItem() ? d.tree()->currentItem()->text(0) : QString();
        // The second group, 道路, whose only child is 0001.
        QTreeWidgetItem* road = d.tree()->topLevelItem(1);
        d.tree()->setCurrentItem(road->child(0));
        d.accept();
    });
    s.page->OnFacilityCodeLookup();
    CCodeSelectDlg::SetRunnerForTesting({});
    EXPECT_EQ(caption, QStringLiteral("施設コード選択画面"));
    EXPECT_EQ(preselected, QStringLiteral("水門")) << "the code's first two characters and the rest select the path";
    EXPECT_EQ(ft::text(s.page, 1366), QStringLiteral("CD0001"));
    EXPECT_EQ(ft::text(s.page, 1061), QString()) << "the name is not filled in";
}

// The page inside the sheet with a filled entry: captions, values, the navigation and the red
// label of the required code left empty while the entry is in use.
TEST(FacilityPage, PictureWithFilledValues)
{
    WorkFixture work(kEditions[1], ft::facilityItems());
    ASSERT_TRUE(work.ok());
    ft::setTabFlags(2, 0x204);
    // A first entry, so that the picture shows the page on entry 2 of 2.
    ft::storeFacility(work, 1, QStringLiteral("AB1234"), QStringLiteral("第一水門"), 1, 354050, 1394000);
    ScriptedAnswers answers;
    ft::Sheet s(work);
    s.sheet.show();
    ASSERT_TRUE(s.sheet.SelectTab(1));
    CFacilityPage* page = s.page;
    // The list below leaves out the code, so the new entry is in use with its required item empty.
    page->OnAddEntry();
    const QList<QPair<int, QString>> values = {{1061, QStringLiteral("第二水門")}, {1372, QStringLiteral("-35")}, {1374, QStringLiteral("40")},
                                               {1376, QStringLiteral("50")},     {1379, QStringLiteral("139")}, {1381, QStringLiteral("05")},
                                               {1383, QStringLiteral("07")},     {1386, QStringLiteral("9")},   {1388, QStringLiteral("-12345.678")},
                                               {1390, QStringLiteral("2345.6")}};
    for (const auto& [id, value] : values) ft::type(page, id, value);
    // Kept out of the list because the ink test below goes over the edit boxes only.
    ft::type(page, 1369, QStringLiteral("01"));
    // Must come before the picture is taken, or the labels could still have the colours of the
    // blank entry.
    page->RefreshLabels();
    const QImage image = s.sheet.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(RZ_SCREENSHOT_DIR "/workinfo_facility.png")));
    // Checks the drawn page as a whole; the loops after it look at single captions and at each
    // filled box.
    EXPECT_TRUE(shot::ControlsShown(page, &s.sheet, image));
    for (const char* caption : {"施設コード", "施設名称", "測地系", "緯度経度", "施設情報緯度", "平面直角座標", "施設情報平面直角座標X座標", "／"})
        EXPECT_TRUE(shot::CaptionShown(&s.sheet, QString::fromUtf8(caption))) << caption;
    for (const auto& [id, value] : values) EXPECT_TRUE(shot::HasInk(image, shot::rectIn(page->item(id), &s.sheet), Qt::white)) << id;
    EXPECT_EQ(ft::text(page, 1363), QStringLiteral("2"));
    EXPECT_EQ(ft::text(page, 1364), QStringLiteral("2"));
    // The two counts belong together: the first needs real red in the picture, the second shows
    // that the colour is kept to the label of the missing value.
    EXPECT_GT(ft::redInk(image, shot::rectIn(page->item(1365), &s.sheet)), 10) << "the empty required code of an entry in use is red";
    EXPECT_EQ(ft::redInk(image, shot::rectIn(page->item(1060), &s.sheet)), 0) << "the filled name's label is not";
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
}
