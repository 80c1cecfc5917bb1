// The editor as a user works it with the mouse: papers chosen in the lists' popups and a turned
// paper kept through a save, XML links picked in their popups, picture slots drawn with the tool
// and their options, the first show of a new layout, joined frames reopened joined, damaged
// stored values named, and what a save writes for a copy and a layout without a header.
#include "editingfixture.h"

#include "database.h"
#include "dberror.h"
#include "layoutpanellists.h"
#include "layouttables.h"
#include "quorlancatalogue.h"
#include "layoututil.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>

namespace {
int answerYes(const ShownMessage&) { return IDYES; }

struct Papers {
    const char* name;
    int code;
    int height, width;  // portrait, mm
};
const Papers kPapers[] = {{"A3", 5, 420, 297}, {"A4", 6, 297, 210}, {"A5", 7, 210, 148}, {"B4", 8, 364, 257}, {"B5", 9, 257, 182}};
}  // namespace

struct UserRoad : Editing {
    std::unique_ptr<frmLayoutMake> openNew()
    {
        auto f = open(100000, QString());
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        QCoreApplication::processEvents();
        return f;
    }
    // A slot drawn with the picture tool between two points of frame 1 (millimetres from its corner).
    static void drawSlot(frmLayoutMake& f, QPointF fromMm, QPointF toMm)
    {
        f.action(QStringLiteral("tlbSetPic"))->trigger();
        const TwipRect f1 = f.elements().frames[1].rect;
        const double s = f.elements().previewScale;
        PaperMouse m(f);
        m.drag(m.at(f1.left + fromMm.x() * s, f1.top + fromMm.y() * s), m.at(f1.left + toMm.x() * s, f1.top + toMm.y() * s));
    }
    // Saves through 終了 with every question answered yes; the saved layout's code.
    qint32 save(frmLayoutMake& f, const QString& name)
    {
        f.nameBox()->setText(name);
        MessageBoxScript::set(answerYes);
        f.ConfirmQuit();
        EXPECT_TRUE(f.Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
        return TrimAtNull(f.layoutCodeText()).toInt();
    }
};

// Every paper of the list comes from the shipped size table, portrait and turned.
TEST_F(UserRoad, EveryPaperOfTheListIsThePaperChosenBothWays)
{
    auto f = openNew();
    auto* paper = f->findChild<QComboBox*>(QStringLiteral("cmbData02_01"));
    auto* direction = f->findChild<QComboBox*>(QStringLiteral("cmbData02_02"));
    ASSERT_TRUE(paper && direction);
    for (int i = 0; i < int(std::size(kPapers)); ++i) {
        const Papers& want = kPapers[i];
        SCOPED_TRACE(want.name);
        pickInPopup(paper, i);
        EXPECT_EQ(paper->currentText(), QLatin1String(want.name));
        EXPECT_EQ(f->editLayout().paper.sizeCode, want.code);
        EXPECT_EQ(f->editLayout().paper.heightMm, want.height);
        EXPECT_EQ(f->editLayout().paper.widthMm, want.width);
        EXPECT_EQ(direction->currentIndex(), 0);
        pickInPopup(direction, 1);
        EXPECT_EQ(f->editLayout().paper.sizeCode, want.code + 100);
        EXPECT_EQ(f->editLayout().paper.heightMm, want.width);
        EXPECT_EQ(f->editLayout().paper.widthMm, want.height);
        EXPECT_FALSE(f->editLayout().paper.portrait);
        pickInPopup(direction, 0);
        EXPECT_EQ(f->editLayout().paper.sizeCode, want.code);
        EXPECT_EQ(f->editLayout().paper.heightMm, want.height);
    }
}

// A landscape A3 layout made from scratch reopens landscape A3 with its frames on the paper.
TEST_F(UserRoad, ALandscapeLayoutReopensAsItWasLeft)
{
    auto f = openNew();
    pickInPopup(f->findChild<QComboBox*>(QStringLiteral("cmbData02_01")), 0);
    pickInPopup(f->findChild<QComboBox*>(QStringLiteral("cmbData02_02")), 1);
    drawSlot(*f, {5, 5}, {65, 50});
    ASSERT_EQ(f->elements().pictureCount, 1);
    const std::vector<RectMm> frames = f->editLayout().frames;
    const qint32 code = save(*f, QStringLiteral("横A3"));
    f.reset();

    auto g = open(indexOf(code), QStringLiteral("横A3"));
    const Paper& p = g->editLayout().paper;
    EXPECT_EQ(p.sizeCode, 105);
    EXPECT_FALSE(p.portrait);
    EXPECT_EQ(p.heightMm, 297);
    EXPECT_EQ(p.widthMm, 420);
    EXPECT_EQ(g->findChild<QComboBox*>(QStringLiteral("cmbData02_01"))->currentText(), QStringLiteral("A3"));
    EXPECT_EQ(g->findChild<QComboBox*>(QStringLiteral("cmbData02_02"))->currentText(), QStringLiteral("横"));
    ASSERT_EQ(g->editLayout().frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        expectNear(g->editLayout().frames[i], frames[i], 0.1);  // a twip of the preview
        EXPECT_LE(g->editLayout().frames[i].right(), p.widthMm);
        EXPECT_LE(g->editLayout().frames[i].bottom(), p.heightMm);
    }
}

// The first show of a new layout asks for the paper first and lays the copies out, so a layout
// saved without touching frame 1 has them all; an opened layout is not asked about.
TEST_F(UserRoad, ANewLayoutAsksForThePaperAndHasItsCopies)
{
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    auto f = openNew();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("用紙情報を最初に設定して下さい｡")});
    EXPECT_EQ(f->panel()->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->findChild<QComboBox*>(QStringLiteral("cmbData02_01")));
    EXPECT_EQ(f->elements().frameCount, 3) << "portrait A4 holds three frames";
    drawSlot(*f, {5, 5}, {50, 40});
    const qint32 code = save(*f, QStringLiteral("新規"));
    EditLayout saved;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(code), saved));
    EXPECT_EQ(saved.frames.size(), 3u);
    f.reset();

    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    auto g = open(indexOf(code), QStringLiteral("新規"));
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

// A drawn slot's ratio is the one drawn: fixing it keeps the slot. The second slot drawn takes
// number 1 and the first slot's options move with it to number 2.
TEST_F(UserRoad, DrawnSlotsKeepTheirRatioAndTheirOptions)
{
    auto f = openNew();
    drawSlot(*f, {5, 5}, {65, 50});
    ASSERT_EQ(f->elements().pictureCount, 1);
    const TwipRect drawn = f->elements().pictures[1].rect;
    EXPECT_NEAR(f->editLayout().picOptions[1].ratio, drawn.width / drawn.height, 0.02);

    // 図情報編集 with the fixed ratio and the frame line ticked.
    layoutdialogs::SetModalRunner([](QDialog& d) {
        if (auto* pic = qobject_cast<frmLayoutPicData*>(&d)) {
            pic->setUse_RateFix(true);
            pic->setpicFrame(true);
            pic->ok();
        } else if (auto* rows = qobject_cast<frmTextLine*>(&d)) {
            rows->ok();
        } else {
            d.hide();
        }
    });
    f->action(QStringLiteral("mnuE_Move"))->trigger();
    f->SelectElement(KindPicture, 1);
    f->action(QStringLiteral("mnuV_Edit"))->trigger();
    EXPECT_NEAR(f->elements().pictures[1].rect.width, drawn.width, drawn.width * 0.01) << "not a hairline";
    ASSERT_TRUE(f->editLayout().picOptions[1].fixedRatio);

    drawSlot(*f, {70, 5}, {90, 45});
    ASSERT_EQ(f->elements().pictureCount, 2);
    const PicOption& first = f->editLayout().picOptions[1];
    const PicOption& photo = f->editLayout().picOptions[2];
    EXPECT_EQ(f->elements().pictures[2].rect.left, drawn.left) << "the photo moved to number 2";
    EXPECT_TRUE(photo.fixedRatio);
    EXPECT_TRUE(photo.frameLine);
    EXPECT_FALSE(first.fixedRatio);
    EXPECT_FALSE(first.frameLine);
    const TwipRect second = f->elements().pictures[1].rect;
    EXPECT_NEAR(first.ratio, second.width / second.height, 0.02);
}

// A text and a row picked with the mouse in the XML-link lists stay chosen.
TEST_F(UserRoad, XmlLinksPickedInTheirPopupsStay)
{
    userLayout(150);
    auto f = open(indexOf(150), QStringLiteral("x"));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->panel()->setCurrentIndex(2);
    QComboBox* texts = f->xmlTextList(4);
    QTest::mouseClick(texts, Qt::LeftButton);
    const int box = texts->findData(1);
    texts->hidePopup();
    ASSERT_GT(box, 0) << "text box 1 is offered";
    pickInPopup(texts, box);
    EXPECT_EQ(texts->currentData().toInt(), 1);
    QComboBox* rows = f->xmlRowList(4);
    pickInPopup(rows, 2);
    EXPECT_EQ(rows->currentData().toInt(), 2) << rows->count() << " entries, at " << rows->currentIndex();
    EXPECT_EQ(texts->currentData().toInt(), 1) << "the text stays when the row list is used";
}

// Frames stored edge to edge open joined, and a click on frame 1 leaves the copies where they are.
TEST_F(UserRoad, JoinedFramesOpenJoined)
{
    userLayout(150, [](EditLayout& e) {
        shrinkContents(e, 0.5);
        const RectMm f1 = e.frames[0];
        for (size_t i = 0; i < e.frames.size(); ++i) e.frames[i] = {f1.left, f1.top + i * f1.height, f1.width, f1.height};
    });
    userLayout(151, [](EditLayout& e) { shrinkContents(e, 0.5); });
    struct Case {
        qint32 code;
        bool joined;
    };
    for (const Case c : {Case{150, true}, Case{151, false}}) {
        SCOPED_TRACE(c.code);
        auto f = open(indexOf(c.code), QStringLiteral("x"));
        EXPECT_EQ(checked(*f, "mnuE_FraMarge"), c.joined);
        EXPECT_EQ(checked(*f, "mnuP_FraMarge"), c.joined);
        const std::vector<RectMm> before = f->editLayout().frames;
        PaperMouse m(*f);
        const TwipRect f1 = f->elements().frames[1].rect;
        const QPoint inside = m.at(f1.left + f1.width / 2, f1.top + f1.height / 2);
        m.press(inside);
        m.release(inside);
        ASSERT_EQ(f->editLayout().frames.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) expectNear(f->editLayout().frames[i], before[i], 0.05);
    }
}

// Stored values no page can show refuse the layout, naming the layout and the element.
TEST_F(UserRoad, ImpossibleStoredValuesAreNamed)
{
    struct Case {
        const char* what;
        std::function<void(EditLayout&)> damage;
        const char* named;
    };
    const Case cases[] = {
        {"frame corner", [](EditLayout& e) { e.frames[0].left = 1e300; }, "フレーム 1"},
        {"negative frame", [](EditLayout& e) { e.frames[1].top = -1e300; }, "フレーム 2"},
        {"slot", [](EditLayout& e) { e.pictures[0].width = 1e300; }, "図 1"},
        {"font", [](EditLayout& e) { e.literals.front().style.fontSize = 32767; }, "32767"},
    };
    qint32 code = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userLayout(code, [&](EditLayout& e) {
            e.name = QStringLiteral("壊れた") + QString::number(code);
            c.damage(e);
        });
        MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
        EditLayout e;
        EXPECT_FALSE(LoadEditLayout(l, indexOf(code), e));
        ASSERT_EQ(shownTexts().size(), 1);
        const QString text = shownTexts().front();
        EXPECT_TRUE(text.contains(QStringLiteral("壊れた") + QString::number(code))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.named))) << text.toStdString();
        ++code;
    }
}

// A library that lost a table: the save is refused in the program's words, without the engine's.
TEST_F(UserRoad, ASaveIntoADamagedLibraryIsReportedPlainly)
{
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    {
        const std::shared_ptr<db::Database> database = LayoutQuorlan().database(layoutdb::UserDatabase);
        ASSERT_TRUE(database);
        const quorlan::TableSchema* lines = quorlan::QuorlanCatalogue::table(41);
        database->dropTable(lines->name);
    }
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    EXPECT_FALSE(SaveEditLayout(l, e, 150));
    ASSERT_EQ(shownTexts().size(), 1);
    const QString text = shownTexts().front();
    EXPECT_TRUE(text.contains(QStringLiteral("レイアウトを保存できませんでした。"))) << text.toStdString();
    for (const char* engine : {"no such", "INSERT", "SELECT", "DELETE", "table"})
        EXPECT_FALSE(text.contains(QLatin1String(engine), Qt::CaseInsensitive)) << engine << ": " << text.toStdString();
}

// A copy of a template is saved as a user layout of group 3, with the header row of a layout
// that shows no library header.
TEST_F(UserRoad, ACopyIsAUserLayoutWithItsHeaderRow)
{
    auto f = open(indexOf(1), QString());
    const qint32 code = save(*f, QStringLiteral("写し"));
    const QStringList layoutRows = rowsOf(2, code);
    ASSERT_EQ(layoutRows.size(), 1);
    EXPECT_TRUE(layoutRows.front().contains(QStringLiteral("グループコード=3"))) << layoutRows.front().toStdString();
    const QStringList header = rowsOf(35, code);
    ASSERT_EQ(header.size(), 1);
    EXPECT_TRUE(header.front().contains(QStringLiteral("ヘッダー名=,"))) << header.front().toStdString();
    EditLayout saved;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(code), saved));
    EXPECT_FALSE(saved.header.present) << "the row is no header";
}

// A right click on the empty paper opens the popup menu; frame 2 and the picture titles carry
// their labels.
TEST_F(UserRoad, ThePaperShowsItsLabelsAndItsMenu)
{
    userLayout(150, [](EditLayout& e) {
        shrinkContents(e, 0.5);
        TextItem title;
        title.index = kTitleBase + 1;
        const RectMm& p = e.pictures[0];
        title.rect = {p.left, p.bottom() + 2, p.width, 5};
        title.rows.push_back({0, 5, p.width, 5, 0});
        e.texts.push_back(title);
    });
    auto f = open(indexOf(150), QStringLiteral("x"));
    QStringList labels;
    for (QGraphicsItem* i : f->paper().items())
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i)) labels << t->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("間隔設定ﾌﾚｰﾑ"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("ﾀｲﾄﾙ"))) << labels.join(QLatin1Char('|')).toStdString();

    PaperMouse m(*f);
    const QPoint empty = m.at(5, f->elements().frames[1].rect.top / 2);
    ASSERT_EQ(f->HitTest(QPointF(5, f->elements().frames[1].rect.top / 2)).first, KindNone);
    m.press(empty, Qt::RightButton);
    EXPECT_FALSE(f->popupMenu()->isVisible());
    m.release(empty, Qt::RightButton);
    EXPECT_TRUE(f->popupMenu()->isVisible());
    f->popupMenu()->hide();
}

// A layout saved through 終了 is in the library file at once, as another reader of the file sees
// it (a program killed after the save keeps it); a second save of the run is there too.
TEST_F(UserRoad, EachSavedLayoutIsInTheFileWhenItsSaveEnds)
{
    auto nameInFile = [](qint32 code) {
        try {
            db::Database file;
            file.open(userFile(), db::Database::ReadOnly);
            return file.scalar(QStringLiteral("SELECT [レイアウト名] FROM [レイアウト] WHERE [レイアウトコード] = ?"), {code}).toString();
        } catch (const db::DbError& e) {
            return QStringLiteral("(unread: ") + e.message() + QLatin1Char(')');
        }
    };
    for (const char* name : {"一枚目", "二枚目"}) {
        SCOPED_TRACE(name);
        auto f = openNew();
        drawSlot(*f, {5, 5}, {65, 50});
        const qint32 code = save(*f, QString::fromUtf8(name));
        f.reset();
        EXPECT_EQ(nameInFile(code), QString::fromUtf8(name));
    }
}

// A copy of template 4 (six frames in two columns) is saved with its six frames, as it shows
// them, and reopens with the same six.
TEST_F(UserRoad, ACopyOfATwoColumnTemplateKeepsEveryFrame)
{
    EditLayout shipped;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(4), shipped));
    auto f = open(indexOf(4), QString());
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    const int shown = f->elements().frameCount;
    const std::vector<RectMm> frames = f->editLayout().frames;
    const qint32 code = save(*f, QStringLiteral("二列"));
    f.reset();
    EXPECT_EQ(shipped.frames.size(), 6u);
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(rowsOf(3, code).size(), 6);
    auto back = open(indexOf(code), QStringLiteral("二列"));
    ASSERT_EQ(back->editLayout().frames.size(), frames.size());
    EXPECT_EQ(back->elements().frameCount, shown);
    for (size_t i = 0; i < frames.size(); ++i) expectNear(back->editLayout().frames[i], frames[i], 0.1);
}
