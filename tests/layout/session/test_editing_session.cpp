// A page layout made from scratch with the mouse in the layout editor, its text rows linked and
// saved, then put into an album by the main program: the album's layout cache answers the same
// frames, picture slot, text box and links the editor showed.
#include "editingfixture.h"

#include "albumdatabase.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "layoututil.h"

#include <QComboBox>

using EditingSession = Editing;

TEST_F(EditingSession, ALayoutMadeWithTheMouseReachesTheAlbum)
{
    QStringList names;
    const int count = l.GetLayoutNM(names, 1);
    auto f = open(count, QString());  // a new layout
    f->nameBox()->setText(QStringLiteral("現場写真"));
    PaperMouse m(*f);
    const double s = f->elements().previewScale;
    TwipRect f1 = f->elements().frames[1].rect;
    ASSERT_EQ(f->elements().pictureCount, 0);

    // A picture slot in the left of frame 1, a text box right of it.
    f->action(QStringLiteral("mnuE_Pic"))->trigger();
    m.drag(m.at(f1.left + 5 * s, f1.top + 5 * s), m.at(f1.left + 80 * s, f1.top + 60 * s));
    ASSERT_EQ(f->elements().pictureCount, 1);
    f->action(QStringLiteral("mnuE_Text"))->trigger();
    m.drag(m.at(f1.left + 100 * s, f1.top + 5 * s), m.at(f1.left + 160 * s, f1.top + 30 * s));
    ASSERT_EQ(f->elements().textBoxCount, 1);
    const size_t rows = f->elements().textRows[1].size();
    ASSERT_GE(rows, 3u);

    // The slot moved right by dragging it, frame 1 made lower by its bottom handle.
    f->action(QStringLiteral("mnuE_Move"))->trigger();
    const TwipRect pic = f->elements().pictures[1].rect;
    const QPoint onPic = m.at(f1.left + pic.left + pic.width / 2, f1.top + pic.top + pic.height / 2);
    m.drag(onPic, onPic + QPoint(int(5 * s / 15), 0));
    EXPECT_GT(f->elements().pictures[1].rect.left, pic.left);
    m.press(m.at(f1.left + f1.width - 50, f1.top + f1.height - 50));
    m.release(m.at(f1.left + f1.width - 50, f1.top + f1.height - 50));
    ASSERT_EQ(f->elements().editKind, KindFrame);
    const QPoint handle = m.atScene(f->paper().handles()[3].center());
    m.drag(handle, handle - QPoint(0, int(10 * s / 15)));
    f1 = f->elements().frames[1].rect;
    const int frames = f->elements().frameCount;
    ASSERT_GE(frames, 2);
    const QImage image = Editing::shot(*f, QStringLiteral("layout_editor_session.png"));
    // The slot is hatched blue and the text box's rows are drawn red where the model has them.
    auto pixels = [&](SelKind kind, auto&& wanted) {
        const QRectF r = f->paper().elementRect(kind, 1);
        const QRect px(m.view->mapTo(f.get(), m.atScene(r.topLeft())), m.view->mapTo(f.get(), m.atScene(r.bottomRight())));
        int n = 0;
        for (int y = px.top() + 2; y < px.bottom() - 1; ++y)
            for (int x = px.left() + 2; x < px.right() - 1; ++x) n += wanted(image.pixelColor(x, y));
        return n;
    };
    EXPECT_GT(pixels(SelKind::Picture, [](QColor c) { return c.blue() > 200 && c.red() < 80; }), 50);
    EXPECT_GT(pixels(SelKind::TextBox, [](QColor c) { return c.red() > 200 && c.green() < 80; }), 50);

    // 写真タイトル on row 1, 撮影年月日 on row 2 of 説明文 1.
    for (int i = 1; i <= frmLayoutMake::kXmlItemCount; ++i) f->xmlTextList(i)->setCurrentIndex(0);
    for (const auto& [item, row] : {std::pair{4, 1}, std::pair{6, 2}}) {
        f->cmbText_GotFocus(item);
        f->xmlTextList(item)->setCurrentIndex(f->xmlTextList(item)->findData(1));
        f->cmbRow_GotFocus(item);
        f->xmlRowList(item)->setCurrentIndex(f->xmlRowList(item)->findData(row));
    }
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    f->ConfirmQuit();
    ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    const qint32 code = TrimAtNull(f->layoutCodeText()).toInt();
    ASSERT_GE(code, 101);
    const EditLayout shown = f->editLayout();
    f.reset();
    l.CloseLayoutDB();

    // The main program puts it into a new album.
    const QString albumFolder = TestEnv::makeFolder(QStringLiteral("Album001"));
    CAlbumDatabase db;
    ASSERT_TRUE(db.CreateAlbum(albumFolder, QStringLiteral("Album001.ZAZOREDOZI")));
    ASSERT_TRUE(db.OpenAlbum(albumFolder, QStringLiteral("Album001.ZAZOREDOZI"), 0));
    CLayoutCache cache(&db);
    cache.OpenTables();
    CLayoutAlbumSide side;
    side.albumFolder = albumFolder;
    side.itemPrefix = QStringLiteral("Album001");
    side.libraryPictureFolder = userFolder();
    side.pageCount = [] { return 0; };
    side.pageLayout = [](int) { return 0; };
    int asked = 0;
    CLayoutInserter inserter(cache, side);
    const qint32 album = inserter.InsertFromLibrary(code, asked);
    ASSERT_GE(album, 101) << int(inserter.LastFailure());

    QString name;
    cache.GetLayoutName(album, name);
    EXPECT_EQ(name.trimmed(), QStringLiteral("現場写真"));
    ASSERT_EQ(cache.GetFrameCrdCount(album), frames);
    auto expectRect = [](double l, double t, double r, double b, const RectMm& want, const char* what) {
        EXPECT_NEAR(l, want.left, 0.01) << what;
        EXPECT_NEAR(t, want.top, 0.01) << what;
        EXPECT_NEAR(r, want.right(), 0.01) << what;
        EXPECT_NEAR(b, want.bottom(), 0.01) << what;
    };
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int n = 1; n <= frames; ++n) {
        ASSERT_EQ(cache.GetFrameBounds(album, n, left, top, right, bottom, false), 1);
        expectRect(left, top, right, bottom, shown.frames[size_t(n - 1)], "frame");
    }
    EXPECT_NEAR(shown.frames[0].height * s, f1.height, 0.5) << "the editor's frame 1";
    ASSERT_EQ(cache.GetPictureSlotCount(album), 1);
    ASSERT_EQ(cache.GetPictureSlotRect(album, 1, left, top, right, bottom, false), 1);
    expectRect(left, top, right, bottom, shown.pictures[0], "picture slot");
    ASSERT_EQ(cache.GetTextSlotCount(album), 1);
    ASSERT_EQ(cache.GetTextSlotRect(album, 1, left, top, right, bottom, false), 1);
    const auto box = std::find_if(shown.texts.begin(), shown.texts.end(), [](const TextItem& t) { return t.index == 1; });
    ASSERT_NE(box, shown.texts.end());
    expectRect(left, top, right, bottom, box->rect, "text box");
    EXPECT_EQ(cache.GetTextSlotRowCount(album, 1), int(rows));
    QList<CRowXmlLink> links;
    ASSERT_GT(cache.GetXmlLinkedRows(album, links), 0);
    QList<std::pair<int, int>> linked;
    for (const CRowXmlLink& r : links)
        if (r.xmlLink != 0) linked << std::pair<int, int>(r.rowNo, r.xmlLink);
    EXPECT_EQ(linked, (QList<std::pair<int, int>>{{1, 4}, {2, 6}}));
    cache.CloseTables();
    db.CloseAlbum(false);
}
