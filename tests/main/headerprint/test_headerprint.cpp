// A header drawn with the mouse in the layout program's header editor (a table with its rows set
// in the table dialog, a fixed picture, a free text, the frame made lower by its handle) and
// saved; the page layout editor puts it on a layout; the main program brings that layout into
// the album and draws a page of it: the header comes out where it was drawn.
#include "drawalbum.h"

#include "frmhlayoutmake.h"
#include "frmlayoutmake.h"
#include "frmsheetedit.h"
#include "headerpaper.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "modalrun.h"
#include "registry.h"
#include "shotcheck.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

using namespace headermodel;

namespace {

const QColor kMagenta(255, 0, 255);

struct HeaderPrint : drawtest::DrawAlbum {
    Layout l;
    void SetUp() override
    {
        DrawAlbum::SetUp();
        if (HasFatalFailure()) return;
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
        ASSERT_TRUE(l.OpenLayoutDB());
        MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : m.buttons() == MB_OKCANCEL ? IDOK : IDYES; });
    }
    void TearDown() override
    {
        layoutdialogs::SetModalRunner({});
        frmHLayoutMake::s_pictureChooser = {};
        MessageBoxScript::clear();
        if (l.isOpen()) l.CloseLayoutDB();
        ResetLayoutQuorlan();
        DrawAlbum::TearDown();
    }
    static QString userFolder() { return TestEnv::programFolder() + QStringLiteral("/User"); }
    static QPoint px(const frmHLayoutMake& e, QPointF mm) { return (mm * e.paper()->scale()).toPoint(); }
    static void drag(frmHLayoutMake& e, QPointF from, QPointF to)
    {
        QTest::mousePress(e.paper(), Qt::LeftButton, {}, px(e, from));
        QMouseEvent move(QEvent::MouseMove, QPointF(px(e, to)), e.paper()->mapToGlobal(QPointF(px(e, to))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(e.paper(), &move);
        QTest::mouseRelease(e.paper(), Qt::LeftButton, {}, px(e, to));
    }
    int layoutIndex(qint32 code)
    {
        QStringList names;
        l.GetLayoutNM(names);
        for (size_t i = 0; i < l.entries().size(); ++i)
            if (l.entries()[i].LayoutCD == code) return int(i);
        return -1;
    }

    // The header session; answers the header as it stood when 終了 was chosen.
    HeaderDocument drawHeader(const QString& name)
    {
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("H丸め設定"), QStringLiteral("1"));
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("Header_CreateCoord"), QStringLiteral("1"));
        const QString logo = TestEnv::root() + QStringLiteral("/logo.png");
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(kMagenta);
        EXPECT_TRUE(img.save(logo));
        frmHLayoutMake::s_pictureChooser = [logo](QWidget*) { return logo; };

        frmHLayoutMake e(&l, userFolder());
        e.Set_Index = 0;
        e.Set_EndIndex = 0;
        e.subHLayoutForm_Set();
        e.show();
        const MmRect f = e.document().frame;  // 10.5, 14.85 on A4
        e.action(QStringLiteral("tlbSetText"))->trigger();
        // kept left of the template's text column, which is drawn over the header
        drag(e, {f.left + 60, f.top + 3}, {f.left + 115, f.top + 19});
        EXPECT_EQ(e.document().tables.size(), 1u);
        layoutdialogs::SetModalRunner([](QDialog& d) {
            auto& s = dynamic_cast<frmSheetEdit&>(d);
            s.setRowNum(2);
            const char* titles[] = {"工種", "測点"};
            for (int r = 1; r <= 2; ++r) {
                s.setRowHeight(r, 7.5 * 56.7);
                s.setTitle(r, QString::fromUtf8(titles[r - 1]));
                s.setDspTitle(r, QString::fromUtf8(titles[r - 1]));
            }
            s.setDrawFrame(true);
            EXPECT_TRUE(s.ok());
        });
        e.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
        e.action(QStringLiteral("tlbSetPic"))->trigger();
        drag(e, {f.left + 5, f.top + 3}, {f.left + 45, f.top + 18});
        e.action(QStringLiteral("tlbInputText"))->trigger();
        drag(e, {f.left + 5, f.top + 21}, {f.left + 55, f.top + 28});
        auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
        EXPECT_TRUE(box->isVisible());
        for (const QChar ch : QStringLiteral("施工者名")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(box, &key);
        }
        // The free text tool stays armed: back to 移動／変形, then the frame made lower by its
        // bottom handle.
        e.action(QStringLiteral("tlbAicon"))->trigger();
        QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, {f.left + 170, f.top + 40}));
        EXPECT_EQ(e.selection().kind, 2);
        drag(e, {f.left + f.width / 2, f.bottom()}, {f.left + f.width / 2, f.top + 35});
        e.findChild<QLineEdit*>(QStringLiteral("txtHName"))->setText(name);
        const HeaderDocument drawn = e.document();
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
        EXPECT_FALSE(e.isVisible());
        return drawn;
    }
};

TEST_F(HeaderPrint, AHeaderDrawnInTheEditorPrintsWhereItWasDrawn)
{
    const HeaderDocument drawn = drawHeader(QStringLiteral("印刷見出し"));
    ASSERT_EQ(drawn.tables.size(), 1u);
    ASSERT_EQ(drawn.pictures.size(), 1u);
    ASSERT_EQ(drawn.texts.size(), 1u);
    EXPECT_EQ(drawn.texts[0].text, QStringLiteral("施工者名"));
    EXPECT_NEAR(drawn.frame.bottom(), 50, 1e-6) << "the bottom handle on the 5 mm grid";

    // The page layout editor: template 1 with the header chosen, saved as a new layout.
    frmLayoutMake f(l, userFolder());
    f.setSet_Index(layoutIndex(1));
    f.setSet_Name(QStringLiteral("見出し付き"));
    ASSERT_TRUE(f.BeginLayoutEdit());
    f.show();
    QComboBox* list = f.headerContentList();
    ASSERT_GE(list->findText(QStringLiteral("印刷見出し")), 0);
    list->setCurrentIndex(list->findText(QStringLiteral("印刷見出し")));
    f.ConfirmQuit();
    ASSERT_TRUE(f.Saved());
    const qint32 code = f.layoutCodeText().trimmed().toInt();
    ASSERT_GE(code, 101);
    f.close();
    l.CloseLayoutDB();

    // The main program: the layout into the album, a page of it, drawn.
    int asked = 0;
    const qint32 album = cache->InsertLayout(code, asked);
    ASSERT_GE(album, 101);
    ASSERT_EQ(doc->GetPageIndex()->InsertPage(album, doc->GetPageCount(), 0), 1);
    const int page = doc->GetPageCount();
    ASSERT_EQ(doc->GetPageIndex()->GetPageLayout(page), album);
    const int zoom = 100;
    const QImage image = draw(page, zoom);
    image.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/albumview_page_of_an_edited_header.png"));

    double l = 0, t = 0, r = 0, b = 0;
    auto expectAt = [&](const MmRect& want, const char* what) {
        EXPECT_NEAR(l, want.left, 0.01) << what;
        EXPECT_NEAR(t, want.top, 0.01) << what;
        EXPECT_NEAR(r, want.right(), 0.01) << what;
        EXPECT_NEAR(b, want.bottom(), 0.01) << what;
    };
    ASSERT_TRUE(cache->GetHeaderAreaRect(album, l, t, r, b, false));
    expectAt(drawn.frame, "header frame");
    ASSERT_EQ(cache->GetHeaderTableCount(album), 1);
    ASSERT_TRUE(cache->GetHeaderTableRect(album, 1, l, t, r, b, false));
    const HeaderTable& table = drawn.tables[0];
    expectAt(table.rect, "table");
    ASSERT_EQ(cache->GetHeaderPictureCount(album), 1);
    ASSERT_TRUE(cache->GetHeaderPictureRect(album, 1, l, t, r, b, false));
    expectAt(drawn.pictures[0].rect, "picture");
    ASSERT_EQ(cache->GetHeaderLabelCount(album), 1);
    ASSERT_TRUE(cache->GetHeaderLabelRect(album, 1, l, t, r, b, false));
    expectAt(drawn.texts[0].rect, "free text");

    // On the page: the picture in its own colour, the table's box, each row's title, the text.
    const MmRect& p = drawn.pictures[0].rect;
    EXPECT_TRUE(shot::HasColour(image, onPicture(p.left, p.top, p.right(), p.bottom(), zoom).adjusted(2, 2, -2, -2), kMagenta, 40));
    EXPECT_TRUE(shot::FrameDrawn(image, QRectF(onPicture(table.rect.left, table.rect.top, table.rect.right(), table.rect.bottom(), zoom))));
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const double top = table.rect.top + 7.5 * row;
        EXPECT_TRUE(shot::HasInk(image, onPicture(table.rect.left, top, table.titleEdge, top + 7.5, zoom).adjusted(2, 2, -2, -2), Qt::white));
    }
    const MmRect& x = drawn.texts[0].rect;
    EXPECT_TRUE(shot::HasInk(image, onPicture(x.left, x.top, x.right(), x.bottom(), zoom).adjusted(1, 1, -1, -1), Qt::white));
    // Right of the table, up to frame 1's edge, and below the text: nothing of the header.
    EXPECT_EQ(shot::inkIn(image, onPicture(table.rect.right() + 2, table.rect.top, 135, drawn.frame.bottom() - 2, zoom), Qt::white), 0);
    EXPECT_EQ(shot::inkIn(image, onPicture(x.left, x.bottom() + 1, table.rect.left - 2, drawn.frame.bottom() - 2, zoom), Qt::white), 0);
}

}  // namespace
