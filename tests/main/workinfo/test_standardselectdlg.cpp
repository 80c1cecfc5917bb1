// Choosing the delivery standard: the tree over a catalogue of the test's own, what choosing
// does to the document, ApplyStandard's lookups, and the guideline list.
#include "database.h"
#include "guidelineselectdlg.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "shotcheck.h"
#include "standarddocument.h"
#include "standardlisttable.h"
#include "standardselectdlg.h"
#include "tabledef.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <utility>

namespace {

// Keeps whatever the dialog sets in plain fields, so a test can read back each setting, or see
// from an untouched field that it was never set. An id of 0 stands for a work without a standard.
struct FakeStandardDocument : CStandardDocument {
    qint32 id = 0;
    QString xmlFolder, dbFolder, dateFormat, dbName;
    qint32 GetStandardId() const override { return id; }
    void SetStandardId(qint32 v) override { id = v; }
    void SetStandardXmlFolder(const QString& f) override { xmlFolder = f; }
    void SetStandardDbFolder(const QString& f) override { dbFolder = f; }
    QString GetStandardDbFolder() const override { return dbFolder; }
    void SetDateDataFormat(const QString& f) override { dateFormat = f; }
    void SetStandardDbName(const QString& n) override { dbName = n; }
};

// Also creates the folder, so the path can be used for creating the catalogue as well as for
// removing it.
QString cataloguePath()
{
    const QString folder = TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/");
    QDir().mkpath(folder);
    return folder + CStandardListTable::fileName();
}

// Two maker's editions under 国/国土交通省, a user's standard under 地方/某県, the same publisher
// again under その他, and a row with a negative id that is never listed.
void makeCatalogue()
{
    const QString path = cataloguePath();
    // A catalogue left by an earlier test or an earlier call is removed first, so each call starts
    // from the same five rows. If there is none, the remove just returns false.
    QFile::remove(path);
    db::Database::create(path);
    db::Database d;
    d.open(path);
    using T = db::FieldType;
    db::TableDef select(QStringLiteral("TBL_STANDARD_ID_SELECT"));
    // The INSERT below gives its values by position, so this order of columns must agree with it.
    for (auto [n, type] : {std::pair{"StandardID", T::Long}, {"StandardName", T::Text}, {"IssueYear", T::Text},
                           {"PublishClassifiedID", T::Integer}, {"PublisherID", T::Long}, {"Classified", T::Integer},
                           {"MakeFormat", T::Integer}, {"DateDataFormat", T::Text}, {"ConstructionInfoDispTab", T::Integer},
                           {"ReferenceDataKind", T::Integer}, {"Order", T::Long}})
        select.appendField({QString::fromLatin1(n), type});
    d.createTable(select);
    db::TableDef cls(QStringLiteral("TBL_STANDARD_ID_PUBLISHER_CLASSIFIED"));
    cls.appendField({QStringLiteral("PublisherClassifiedID"), T::Integer});
    cls.appendField({QStringLiteral("PublisherClassifiedName"), T::Text});
    d.createTable(cls);
    db::TableDef pub(QStringLiteral("TBL_STANDARD_ID_PUBLISHER"));
    pub.appendField({QStringLiteral("PublisherID"), T::Long});
    pub.appendField({QStringLiteral("PublisherName"), T::Text});
    d.createTable(pub);
    for (auto [id, name] : {std::pair{1, "国"}, {2, "地方"}, {3, "その他"}})
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_PUBLISHER_CLASSIFIED VALUES (?, ?)"), {id, QString::fromUtf8(name)});
    for (auto [id, name] : {std::pair{1, "国土交通省"}, {7, "某県"}})
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_PUBLISHER VALUES (?, ?)"), {id, QString::fromUtf8(name)});
    // The members follow the INSERT's placeholders, not the complete table: Classified 0,
    // ConstructionInfoDispTab 63 and ReferenceDataKind 0 are fixed in the statement because no
    // test here varies them.
    struct Row {
        int id;
        const char* name;
        const char* year;
        int cls, publisher, make;
        const char* date;
        int order;
    };
    // Rows 5 and 9 share publisher 7 under classes 2 and 3, which makes 某県 appear twice in the
    // tree. The blanks after "-" and "/" in rows 2 and 5 are there for ApplyStandard to cut off.
    // Only row 5 has make 1, a user's standard.
    for (const Row& r : {Row{1, "デジタル写真管理情報基準", "平成28年3月", 1, 1, 0, "-", 1},
                         Row{2, "デジタル写真管理情報基準", "令和5年3月", 1, 1, 0, "-  ", 2},
                         Row{5, "県基準", "2020", 2, 7, 1, "/  ", 1}, Row{9, "県要領", "R3", 3, 7, 0, "-", 1},
                         Row{-1, "隠れ基準", "R1", 3, 7, 0, "-", 2}})
        d.execute(QStringLiteral("INSERT INTO TBL_STANDARD_ID_SELECT VALUES (?, ?, ?, ?, ?, 0, ?, ?, 63, 0, ?)"),
                  {r.id, QString::fromUtf8(r.name), QString::fromUtf8(r.year), r.cls, r.publisher, r.make,
                   QString::fromUtf8(r.date), r.order});
}

// Finds a standard by the id stored on its node, or gives null if it is not listed. The test for
// children skips class and publisher nodes, whose data could equal the id by chance: a role that
// was never set converts to 0.
QTreeWidgetItem* findStandard(QTreeWidget* tree, qint32 id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, CStandardSelectDlg::kStandardIdRole).toInt() == id && (*it)->childCount() == 0) return *it;
    return nullptr;
}

// Flattens the tree to one "class/publisher/standard" line for each node on the third level, in
// display order. A class or publisher with nothing below it leaves no line, so this compares the
// standards and their places, not empty folders.
QStringList standardShape(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* c = tree->topLevelItem(i);
        for (int k = 0; k < c->childCount(); ++k) {
            const QTreeWidgetItem* p = c->child(k);
            for (int j = 0; j < p->childCount(); ++j) out << c->text(0) + u'/' + p->text(0) + u'/' + p->child(j)->text(0);
        }
    }
    return out;
}

// Answers message boxes for as long as it lives: a Yes/No question gets the given answer, any
// other box gets OK. The destructor takes the script away even when a failed assertion leaves the
// test early, so it can't reach the next test.
struct Answer {
    explicit Answer(int yesNo)
    {
        MessageBoxScript::set([yesNo](const ShownMessage& m) { return m.buttons() == MB_YESNO ? yesNo : IDOK; });
        // Forgets messages from before this point, so that a test counts only those shown under
        // its own script.
        MessageBoxScript::clearShown();
    }
    ~Answer() { MessageBoxScript::clear(); }
};

}  // namespace

TEST(StandardSelectDlg, TreeOfClassesPublishersAndStandardsWithTheCurrentOneShown)
{
    makeCatalogue();
    FakeStandardDocument doc;
    ASSERT_EQ(CStandardSelectDlg(&doc).ApplyStandard(0), 2) << "a work without a standard has nothing to apply";
    doc.id = 2;
    // The argument 0 makes ApplyStandard use the document's own id: the same call failed above
    // while the id was 0 and succeeds now that it is 2.
    ASSERT_EQ(CStandardSelectDlg(&doc).ApplyStandard(0), 0);

    CStandardSelectDlg dlg(&doc);
    // InitDialog is called directly and fills the tree without a modal loop, so the test can go on
    // working with the dialog.
    ASSERT_EQ(dlg.InitDialog(), 0);
    QTreeWidget* tree = dlg.tree();
    EXPECT_EQ(standardShape(tree), (QStringList{"国/国土交通省/デジタル写真管理情報基準  平成28年3月",
                                        "国/国土交通省/デジタル写真管理情報基準  令和5年3月", "地方/某県/県基準  2020",
                                        "その他/某県/県要領  R3"}))
        << "a publisher is listed under each class it has standards in; a negative id is left out";
    // Compared as a pointer: the node that stands selected is the very one carrying the document's
    // id 2, not just one with the same caption.
    ASSERT_EQ(tree->currentItem(), findStandard(tree, 2));
    EXPECT_TRUE(dlg.selectButton()->isEnabled());
    // The labels go by index: 0 the publisher, 1 the standard's name, 2 the year. They show
    // separately what the tree joins with two blanks.
    EXPECT_EQ(dlg.currentLabel(0)->text(), QStringLiteral("国土交通省"));
    EXPECT_EQ(dlg.currentLabel(1)->text(), QStringLiteral("デジタル写真管理情報基準"));
    EXPECT_EQ(dlg.currentLabel(2)->text(), QStringLiteral("令和5年3月"));

    dlg.show();
    tree->setFocus();
    // One picture serves all the pixel checks below. The item rectangles are read from the live
    // tree, so selection and scrolling must stay as they are until those checks are done.
    const QImage shot = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(RZ_SCREENSHOT_DIR "/standardselect.png")));
    for (const char* caption : {"発行元", "基準名称", "発行年度", "国土交通省", "令和5年3月", "選択", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::HasInk(shot, shot::rectIn(dlg.currentLabel(1), &dlg), dlg.palette().color(QPalette::Window)));
    // The maker's standard carries a red book, the user's a blue one; a folder is yellow.
    const auto iconCentre = [&](QTreeWidgetItem* item) {
        // visualItemRect counts from the tree's viewport while the picture covers the whole
        // dialog, so the corner has to be mapped before pixels are read.
        const QRect r = tree->visualItemRect(item);
        const QPoint at = tree->viewport()->mapTo(&dlg, r.topLeft());
        // The icon sits at the left of the item's rectangle, vertically centred.
        return QRect(at.x() + 4, at.y() + r.height() / 2 - 3, 6, 6);
    };
    // Counts the pixels of the rectangle that lie within a distance of 60 from the colour, each
    // true comparison adding 1. The sample is 6 by 6, so the checks below ask for at least 6 of 36
    // pixels; the tolerance lets shaded or smoothed pixels count.
    const auto hasColour = [&](const QRect& r, const QColor& c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += shot::distance(shot.pixel(x, y), c) < 60;
        return n;
    };
    // Standard 1 has make 0 and therefore the maker's icon, standard 5 has make 1 and the user's,
    // and the second top-level node is the class 地方.
    EXPECT_GT(hasColour(iconCentre(findStandard(tree, 1)), QColor(200, 0, 0)), 5);
    EXPECT_GT(hasColour(iconCentre(findStandard(tree, 5)), QColor(0, 0, 200)), 5);
    EXPECT_GT(hasColour(iconCentre(tree->topLevelItem(1)), QColor(240, 200, 60)), 5);
    EXPECT_TRUE(shot::HasInk(shot, QRect(tree->viewport()->mapTo(&dlg, tree->visualItemRect(findStandard(tree, 5)).topLeft()),
                                         tree->visualItemRect(findStandard(tree, 5)).size()),
                             tree->palette().color(QPalette::Base)));

    // A class or publisher node cannot be chosen.
    for (QTreeWidgetItem* node : {tree->topLevelItem(0), tree->topLevelItem(0)->child(0)}) {
        // Moving the current item is enough to update the button. It was enabled for standard 2
        // above, so the first pass also shows that it gets disabled again.
        tree->setCurrentItem(node);
        EXPECT_FALSE(dlg.selectButton()->isEnabled()) << node->text(0).toStdString();
    }

    // A work without a standard: nothing selected, the labels say so.
    FakeStandardDocument none;
    // The document's id is still 0 here, so InitDialog succeeds but has no node to make current.
    CStandardSelectDlg fresh(&none);
    ASSERT_EQ(fresh.InitDialog(), 0);
    EXPECT_EQ(fresh.tree()->currentItem(), nullptr);
    EXPECT_FALSE(fresh.selectButton()->isEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fresh.currentLabel(i)->text(), QStringLiteral("未選択"));
}

// Runs OnSelect over the ways a choice can end: a first standard, the same one again, and a change
// that is declined or confirmed. Afterwards it checks what applying writes into the document.
TEST(StandardSelectDlg, ChoosingAppliesTheStandardToTheDocument)
{
    makeCatalogue();
    const QString program = TestEnv::programFolder();
    // before is the document's id when the dialog opens, and choose the id of the node picked in
    // the tree.
    struct Case {
        const char* name;
        qint32 before;
        qint32 choose;
        int answer;        // to the change question
        int result;        // -1: the dialog stays open
        int questions;     // change questions asked
        qint32 idAfter;
        QString dbNameAfter;
    };
    const Case cases[] = {
        {"a first standard is applied without a question", 0, 5, IDNO, CStandardSelectDlg::kChanged, 0, 5,
         QStringLiteral("県基準2020")},
        {"the current one again changes nothing", 2, 2, IDYES, CStandardSelectDlg::kUnchanged, 0, 2, QStringLiteral("old")},
        {"a change asks first; No keeps the dialog", 2, 1, IDNO, -1, 1, 2, QStringLiteral("old")},
        {"a change asks first; Yes applies it", 2, 1, IDYES, CStandardSelectDlg::kChanged, 1, 1,
         QStringLiteral("デジタル写真管理情報基準平成28年3月")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStandardDocument doc;
        doc.id = c.before;
        // A marker no standard produces: if it is still there at the end, nothing was applied to
        // the document.
        doc.dbName = QStringLiteral("old");
        CStandardSelectDlg dlg(&doc);
        ASSERT_EQ(dlg.InitDialog(), 0);
        dlg.tree()->setCurrentItem(findStandard(dlg.tree(), c.choose));
        // Sets a result that no outcome of OnSelect uses. If -1 is still there afterwards, the
        // dialog was not closed.
        dlg.setResult(-1);
        // Created after InitDialog, so only messages from OnSelect are counted.
        Answer answer(c.answer);
        dlg.OnSelect();
        EXPECT_EQ(dlg.result(), c.result);
        int questions = 0;
        // Any message at all has to be the change question; a failure message would miss on
        // caption and text and also upset the count.
        for (const ShownMessage& m : MessageBoxScript::shown()) {
            EXPECT_EQ(m.caption, QStringLiteral("基準選択確認"));
            EXPECT_EQ(m.text, QStringLiteral("基準変更に伴い、更新中のデータを保存し、\nデータのコンバートを行います。\nよろしいですか？"));
            ++questions;
        }
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(doc.id, c.idAfter);
        // An applied standard gives its name and year joined without a separator, so 県基準 and 2020
        // become 県基準2020.
        EXPECT_EQ(doc.dbName, c.dbNameAfter);
    }

    // What a user's standard sets: the user folders, the date format without trailing blanks.
    FakeStandardDocument doc;
    doc.id = 5;
    CStandardSelectDlg dlg(&doc);
    // ApplyStandard looks the standard up in the catalogue by itself: the dialog was never
    // initialised here and has no filled tree.
    ASSERT_EQ(dlg.ApplyStandard(0), 0);
    // Make 1 selects the roots UserFolder and UserDB. Below them come class, publisher, name and
    // year, each as a folder of its own.
    EXPECT_EQ(doc.xmlFolder, program + QStringLiteral("/XML/UserFolder/地方/某県/県基準/2020"));
    EXPECT_EQ(doc.dbFolder, program + QStringLiteral("/XML/UserDB/地方/某県/県基準/2020"));
    // Stored as "/" with two blanks behind it.
    EXPECT_EQ(doc.dateFormat, QStringLiteral("/"));
    // The same dialog object follows the changed id, as the id is taken from the document at each
    // call. Standard 2 has make 0, which leads to MakerFolder.
    doc.id = 2;
    ASSERT_EQ(dlg.ApplyStandard(0), 0);
    EXPECT_EQ(doc.xmlFolder, program + QStringLiteral("/XML/MakerFolder/国/国土交通省/デジタル写真管理情報基準/令和5年3月"));
    EXPECT_EQ(doc.dateFormat, QStringLiteral("-"));
}

TEST(StandardSelectDlg, AStandardThatCannotBeAppliedLeavesTheDocumentAndSaysSo)
{
    makeCatalogue();
    FakeStandardDocument doc;
    doc.id = 42;  // not in the catalogue
    doc.dbName = QStringLiteral("old");
    // An id the catalogue doesn't know gives the failure code before anything is set, so the old
    // database name and the empty folder both stay.
    EXPECT_EQ(CStandardSelectDlg(&doc).ApplyStandard(0), CStandardSelectDlg::kFailed);
    EXPECT_EQ(doc.dbName, QStringLiteral("old"));
    EXPECT_TRUE(doc.xmlFolder.isEmpty());

    // The catalogue goes away between filling and choosing: the message, the dialog stays open.
    doc.id = 0;
    CStandardSelectDlg dlg(&doc);
    ASSERT_EQ(dlg.InitDialog(), 0);
    dlg.tree()->setCurrentItem(findStandard(dlg.tree(), 9));
    // The tree still shows standard 9, but applying has to read the file again. An assertion,
    // because with the file still there OnSelect would succeed and the checks below would mean
    // nothing.
    ASSERT_TRUE(QFile::remove(cataloguePath()));
    dlg.setResult(-1);
    // Stays in force to the end of the test. The answer Yes is never needed, as the document has
    // no standard yet and a first choice asks no question.
    Answer answer(IDYES);
    dlg.OnSelect();
    EXPECT_EQ(dlg.result(), -1);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("選択された基準の設定に失敗しました\n再度選択して設定を行ってください。"));
    EXPECT_EQ(MessageBoxScript::shown()[0].caption, QStringLiteral("異常終了"));
    EXPECT_EQ(MessageBoxScript::shown()[0].buttons(), unsigned(MB_OK));
    // The failed choice is taken back in the dialog and in the document alike; with 9 left in
    // either, the next try could pass for an unchanged standard.
    EXPECT_EQ(dlg.chosenId(), 0);
    EXPECT_EQ(doc.id, 0);

    // Once the catalogue is back, choosing the same standard again applies it.
    makeCatalogue();
    // The tree is not touched between the two tries: node 9 is still current, and the second
    // OnSelect uses it.
    dlg.setResult(-1);
    dlg.OnSelect();
    EXPECT_EQ(dlg.result(), CStandardSelectDlg::kChanged);
    EXPECT_EQ(doc.id, 9);
    EXPECT_EQ(doc.dbName, QStringLiteral("県要領R3"));

    // No catalogue at all: the dialog ends at once with 2, the apply gives 2.
    ASSERT_TRUE(QFile::remove(cataloguePath()));
    doc.id = 0;
    CStandardSelectDlg missing(&doc);
    // DoModal can be called here without anyone to close the dialog, because it ends by itself
    // when the catalogue can't be read.
    EXPECT_EQ(missing.DoModal(), CStandardSelectDlg::kFailed);
    // Id 1 exists in the usual catalogue, so this failure comes from the absent file and not from
    // a work without a standard.
    doc.id = 1;
    EXPECT_EQ(missing.ApplyStandard(0), CStandardSelectDlg::kFailed);
}

TEST(GuidelineSelectDlg, ListsTheCandidatesInOrderAndGivesTheChosenOne)
{
    QStringList shown;
    // The handler writes into the local list by reference, so it has to be cleared before the test
    // returns; the last line does that.
    MessageBoxScript::set([&](const ShownMessage& m) {
        shown << m.text;
        return IDOK;
    });
    CGuidelineSelectDlg empty;
    empty.InitDialog();
    EXPECT_EQ(empty.list()->count(), 0);
    empty.setResult(-1);
    empty.OnSelect();
    EXPECT_EQ(empty.result(), -1) << "nothing to choose: the dialog stays";
    EXPECT_EQ(shown, QStringList{QStringLiteral("要領・規準を選択してください。")});
    GuidelineCandidate out;
    // The return value tells whether a candidate was handed out: 0 for none, 1 for one copied into
    // the argument.
    EXPECT_EQ(empty.GetSelectedCandidate(&out), 0);

    CGuidelineSelectDlg dlg;
    const GuidelineCandidate a{1, QStringLiteral("国"), QStringLiteral("国土交通省"), QStringLiteral("平成28年3月"),
                               QStringLiteral("デジタル写真管理情報基準"), {QStringLiteral("PHOTO.XML")}};
    // Differs from the first candidate in year and flag only, so those two fields prove later that
    // the second one came back.
    GuidelineCandidate b = a;
    b.issueYear = QStringLiteral("令和5年3月");
    b.callerFlag = 2;
    // Both candidates are added before InitDialog, which then lists them in the order of adding.
    dlg.AddCandidate(a);
    dlg.AddCandidate(b);
    EXPECT_EQ(dlg.GetCandidateCount(), 2);
    dlg.InitDialog();
    ASSERT_EQ(dlg.list()->count(), 2);
    // A row shows publisher, name and year with single blanks; the class 国 is not part of it.
    EXPECT_EQ(dlg.list()->item(0)->text(), QStringLiteral("国土交通省 デジタル写真管理情報基準 平成28年3月"));
    EXPECT_EQ(dlg.list()->item(1)->text(), QStringLiteral("国土交通省 デジタル写真管理情報基準 令和5年3月"));
    // The first stands chosen: 選択 (and Enter, its default button) takes it.
    EXPECT_EQ(dlg.list()->currentRow(), 0);
    ASSERT_TRUE(dlg.list()->currentItem());
    EXPECT_TRUE(dlg.list()->currentItem()->isSelected());
    // With no row selected 選択 says so and the dialog stays.
    dlg.list()->clearSelection();
    // clearSelection leaves the current row where it was, so OnSelect has to go by the selection.
    // If it looked at currentRow, it would still take the first candidate.
    shown.clear();
    dlg.setResult(-1);
    dlg.OnSelect();
    EXPECT_EQ(dlg.result(), -1) << "no row chosen";
    EXPECT_EQ(shown, QStringList{QStringLiteral("要領・規準を選択してください。")});
    dlg.list()->setCurrentRow(1);
    dlg.OnSelect();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // A null argument gives 0 even though a row is chosen now.
    EXPECT_EQ(dlg.GetSelectedCandidate(nullptr), 0);
    ASSERT_EQ(dlg.GetSelectedCandidate(&out), 1);
    EXPECT_EQ(out.issueYear, QStringLiteral("令和5年3月"));
    // The flag and the texts never appear in the list; they are carried along and must come back
    // to the caller as they were given.
    EXPECT_EQ(out.callerFlag, 2);
    EXPECT_EQ(out.callerTexts, QStringList{"PHOTO.XML"});
    MessageBoxScript::clear();
}
