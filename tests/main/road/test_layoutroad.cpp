// A page layout made with the mouse in the layout program's editor (a picture slot with its
// title below, a text box and the title linked to photo items, a table), chosen in the built
// layout program through the main program's own commands: レイアウト挿入 into the sample album
// and アルバム切替 → 追加 for a new album. Photos dragged from the list onto every slot of its
// page, the album printed to a PDF: every element is on the printed page with the photos' texts.
#include "roadfixture.h"

#include "editingfixture.h"

#include "albumchooserdlg.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "albumset.h"
#include "albumsortdlg.h"
#include "aphotoviewex.h"
#include "commandids.h"
#include "moveconfirmdlg.h"
#include "copytoalbumdatadlg.h"
#include "frmhlayoutmake.h"
#include "frmlayoutchoice.h"
#include "frmselecthead.h"
#include "frmsheetedit.h"
#include "headertableinput.h"
#include "headerpaper.h"
#include "layoutquorlan.h"
#include "layoututil.h"
#include "nameinputdialog.h"
#include "pagehitregion.h"
#include "workphotostore.h"
#include "itemvaluetext.h"

#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>

using namespace road;

namespace {

// Where the elements go in frame 1, millimetres from its corner.
const QRectF kSlot(5, 5, 80, 40);
const QRectF kTextBox(92, 5, 78, 20);
const QRectF kTable(92, 30, 78, 20);
const char* const kTableTitles[] = {"検査項目", "確認者"};
const char* const kHeaderTitles[] = {"監督員", "立会者"};
const char* const kHeaderText = "請負者確認欄";

// What the editor showed of the layout when it was saved.
struct MadeLayout {
    qint32 code = 0;
    int chooserEntry = -1;  // its place in the layout program's list
    int frames = 0;
    EditLayout shown;  // as the editor held it at the save
    RectMm boxBeforeNarrowing;  // text box 1 before its handle narrowed it
};

const QColor kHeaderPictureColour(0, 160, 0);

class LayoutRoad : public StartedSampleWork {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        ASSERT_NO_FATAL_FAILURE(installLayoutProgramCopy());
        StartedSampleWork::SetUp();
    }
    void TearDown() override
    {
        CAPhotoViewEx::DragRunner() = {};
        layoutdialogs::SetModalRunner({});
        frmHLayoutMake::s_pictureChooser = {};
        StartedSampleWork::TearDown();
        qunsetenv("RZ_LAYOUT_CHOOSE");
        qunsetenv("RZ_PROGRAM_DIR");
    }
    CAlbumPageStore* pages() const { return doc()->GetPageStore(); }

    // The editor of the layout program on a new layout, worked with the mouse, saved through 終了.
    void makeLayout(const QString& name, MadeLayout* made)
    {
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        QStringList names;
        const int count = l.GetLayoutNM(names, 1);
        layoutdialogs::SetModalRunner([](QDialog& d) {
            if (auto* rows = qobject_cast<frmTextLine*>(&d)) {
                rows->ok();
            } else if (auto* pic = qobject_cast<frmLayoutPicData*>(&d)) {
                pic->titleList()->setCurrentIndex(2);  // 表示位置: below the picture
                pic->ok();
            } else if (auto* sheet = qobject_cast<frmSheetEdit*>(&d)) {
                sheet->setRowNum(2);
                for (int r = 1; r <= 2; ++r) {
                    sheet->setRowHeight(r, 8 * 56.7);
                    sheet->setTitle(r, QString::fromUtf8(kTableTitles[r - 1]));
                    sheet->setDspTitle(r, QString::fromUtf8(kTableTitles[r - 1]));
                }
                sheet->setDrawFrame(true);
                EXPECT_TRUE(sheet->ok());
            } else {
                d.hide();
            }
        });
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            return m.buttons() == MB_OK ? IDOK : m.buttons() == MB_OKCANCEL ? IDOK : IDYES;
        });
        {
            frmLayoutMake f(l, TestEnv::programFolder() + QStringLiteral("/User"));
            f.setSet_Index(count);
            f.setSet_Name(QString());
            ASSERT_TRUE(f.BeginLayoutEdit()) << messages.join(u'|').toStdString();
            f.show();
            f.activateWindow();
            // The XML lists fill when they take the focus, which only an active window gives; on X
            // the window becomes active some time after the request.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            QCoreApplication::processEvents();
            ASSERT_EQ(f.editLayout().paper.sizeCode, 6) << "a new layout starts on portrait A4";
            const TwipRect f1 = f.elements().frames[1].rect;
            const double s = f.elements().previewScale;
            PaperMouse m(f);
            auto at = [&](QPointF mm) { return m.at(f1.left + mm.x() * s, f1.top + mm.y() * s); };
            auto draw = [&](const char* tool, const QRectF& r) {
                f.action(QLatin1String(tool))->trigger();
                m.drag(at(r.topLeft()), at(r.bottomRight()));
            };
            auto clickOn = [&](const QRectF& r) {
                f.action(QStringLiteral("tlbAicon"))->trigger();
                m.press(at(r.center()));
                m.release(at(r.center()));
            };
            draw("tlbSetPic", kSlot);
            ASSERT_EQ(f.elements().pictureCount, 1);
            draw("tlbSetText", kTextBox);
            ASSERT_EQ(f.elements().textBoxCount, 1);
            draw("tlbSetSheet", kTable);
            ASSERT_EQ(f.elements().sheetCount(), 1);
            // 表設定 on the table, 図情報編集 on the slot (its title below it).
            clickOn(kTable);
            ASSERT_EQ(f.elements().editKind, KindSheet);
            f.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
            ASSERT_EQ(f.elements().sheets[1].rows.size(), 2u);
            clickOn(kSlot);
            ASSERT_EQ(f.elements().editKind, KindPicture);
            f.action(QStringLiteral("mnuV_Edit"))->trigger();
            ASSERT_EQ(f.elements().pictures[1].titlePos, 2);
            Editing::shot(f, QStringLiteral("layoutroad_editor.png"));

            // XML連携: 写真タイトル to the picture title, 工種 and 撮影箇所 to rows 1 and 2 of
            // the text box, each picked in its list's popup.
            f.panel()->setCurrentIndex(2);
            for (int i = 1; i <= frmLayoutMake::kXmlItemCount; ++i) f.xmlTextList(i)->setCurrentIndex(0);
            struct Link {
                int item, text, row;
            };
            for (const Link link : {Link{4, kTitleBase + 1, 1}, Link{1, 1, 1}, Link{5, 1, 2}}) {
                SCOPED_TRACE(link.item);
                // Each list is filled when it is opened: opened once to find the entry.
                auto pick = [](QComboBox* list, int data) {
                    QTest::mouseClick(list, Qt::LeftButton);
                    const int entry = list->findData(data);
                    list->hidePopup();
                    ASSERT_GT(entry, 0) << data << " is offered";
                    ASSERT_NO_FATAL_FAILURE(pickInPopup(list, entry));
                    ASSERT_EQ(list->currentData().toInt(), data);
                };
                QComboBox* texts = f.xmlTextList(link.item);
                ASSERT_NO_FATAL_FAILURE(pick(texts, link.text));
                ASSERT_NO_FATAL_FAILURE(pick(f.xmlRowList(link.item <= 7 ? link.item : link.item + 1), link.row));
                ASSERT_EQ(texts->currentData().toInt(), link.text);
            }
            f.nameBox()->setText(name);
            made->frames = f.elements().frameCount;
            made->shown = f.editLayout();
            f.ConfirmQuit();
            ASSERT_TRUE(f.Saved()) << messages.join(u'|').toStdString();
            made->code = TrimAtNull(f.layoutCodeText()).toInt();
        }
        ASSERT_NO_FATAL_FAILURE(offerInTheLayoutProgram(l, made));
    }

    // The saved layout is the one the layout program picks from its list when the main program
    // starts it; the editor's library closed, the road's message answers back.
    void offerInTheLayoutProgram(Layout& l, MadeLayout* made)
    {
        ASSERT_GE(made->code, 101);
        QStringList names;
        l.GetLayoutNM(names, 1);
        for (size_t i = 0; i < l.entries().size(); ++i)
            if (l.entries()[i].LayoutCD == made->code) made->chooserEntry = int(i);
        l.CloseLayoutDB();
        ResetLayoutQuorlan();
        layoutdialogs::SetModalRunner({});
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            return MessageBoxScript::defaultAnswer(m);
        });
        ASSERT_GE(made->chooserEntry, 0);
        // The layout program picks it from its list when the main program starts it.
        qputenv("RZ_LAYOUT_CHOOSE", QByteArray::number(made->chooserEntry));
        messages.clear();
    }

    // A header drawn in the header editor (a table of two titled rows, a typed free text, a
    // picture) and chosen on a copy of the first template in the page layout editor, whose text
    // box is narrowed with its handle; the header editor is opened again from the layout editor's
    // header command and left without saving; both saved.
    void makeHeaderLayout(const QString& headerName, MadeLayout* made)
    {
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            return m.buttons() == MB_OK ? IDOK : m.buttons() == MB_OKCANCEL ? IDOK : IDYES;
        });
        {
            frmHLayoutMake e(&l, TestEnv::programFolder() + QStringLiteral("/User"));
            e.Set_Index = 0;
            e.Set_EndIndex = 0;
            e.subHLayoutForm_Set();
            e.show();
            const auto px = [&](QPointF mm) { return (mm * e.paper()->scale()).toPoint(); };
            const auto drag = [&](QPointF from, QPointF to) {
                QTest::mousePress(e.paper(), Qt::LeftButton, {}, px(from));
                QMouseEvent move(QEvent::MouseMove, QPointF(px(to)), e.paper()->mapToGlobal(QPointF(px(to))), Qt::NoButton, Qt::LeftButton, {});
                QCoreApplication::sendEvent(e.paper(), &move);
                QTest::mouseRelease(e.paper(), Qt::LeftButton, {}, px(to));
            };
            const headermodel::MmRect f = e.document().frame;
            e.action(QStringLiteral("tlbSetText"))->trigger();
            drag({f.left + 60, f.top + 3}, {f.left + 115, f.top + 19});
            ASSERT_EQ(e.document().tables.size(), 1u);
            layoutdialogs::SetModalRunner([](QDialog& d) {
                auto& sheet = dynamic_cast<frmSheetEdit&>(d);
                sheet.setRowNum(2);
                for (int r = 1; r <= 2; ++r) {
                    sheet.setRowHeight(r, 7.5 * 56.7);
                    sheet.setTitle(r, QString::fromUtf8(kHeaderTitles[r - 1]));
                    sheet.setDspTitle(r, QString::fromUtf8(kHeaderTitles[r - 1]));
                }
                sheet.setDrawFrame(true);
                EXPECT_TRUE(sheet.ok());
            });
            e.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
            e.action(QStringLiteral("tlbInputText"))->trigger();
            drag({f.left + 5, f.top + 21}, {f.left + 55, f.top + 28});
            auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
            ASSERT_TRUE(box && box->isVisible());
            for (const QChar ch : QString::fromUtf8(kHeaderText)) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(box, &key);
            }
            const QString logo = TestEnv::root() + QStringLiteral("/logo.png");
            QImage picture(60, 30, QImage::Format_RGB32);
            picture.fill(kHeaderPictureColour);
            ASSERT_TRUE(picture.save(logo));
            frmHLayoutMake::s_pictureChooser = [logo](QWidget*) { return logo; };
            e.action(QStringLiteral("tlbSetPic"))->trigger();
            drag({f.left + 120, f.top + 3}, {f.left + 150, f.top + 18});
            ASSERT_EQ(e.document().pictures.size(), 1u);
            e.action(QStringLiteral("tlbAicon"))->trigger();
            e.findChild<QLineEdit*>(QStringLiteral("txtHName"))->setText(headerName);
            e.action(QStringLiteral("mnuF_Quit"))->trigger();
            ASSERT_FALSE(e.isVisible()) << messages.join(u'|').toStdString();
            ASSERT_EQ(e.document().texts.size(), 1u);
        }
        layoutdialogs::SetModalRunner({});
        QStringList names;
        l.GetLayoutNM(names);
        int template1 = -1;
        for (size_t i = 0; i < l.entries().size(); ++i)
            if (l.entries()[i].LayoutCD == 1) template1 = int(i);
        {
            frmLayoutMake f(l, TestEnv::programFolder() + QStringLiteral("/User"));
            f.setSet_Index(template1);
            f.setSet_Name(QStringLiteral("見出し付き"));
            ASSERT_TRUE(f.BeginLayoutEdit());
            f.show();
            f.panel()->setCurrentIndex(1);  // ﾍｯﾀﾞｰ/ﾌｯﾀｰ
            QComboBox* list = f.headerContentList();
            ASSERT_GE(list->findText(headerName), 0);
            list->setCurrentIndex(list->findText(headerName));
            ASSERT_EQ(f.editLayout().header.pictures.size(), 1u);

            // Text box 1 narrowed by 20 mm with its right handle.
            const TwipRect f1 = f.elements().frames[1].rect;
            const double s = f.elements().previewScale;
            PaperMouse m(f);
            f.action(QStringLiteral("tlbAicon"))->trigger();
            const TwipRect wide = f.elements().textBoxes[1].rect;
            made->boxBeforeNarrowing = {wide.left / s, wide.top / s, wide.width / s, wide.height / s};
            const QPoint inside = m.at(f1.left + wide.left + wide.width / 2, f1.top + wide.top + wide.height / 2);
            m.press(inside);
            m.release(inside);
            ASSERT_EQ(f.elements().editKind, KindTextBox);
            const QPoint handle = m.atScene(f.paper().handles()[5].center());
            m.drag(handle, handle - QPoint(int(20 * s / 15), 0));
            ASSERT_LT(f.elements().textBoxes[1].rect.width, wide.width - 15 * s);

            // The header editor opened on the header from the header command, left without saving.
            MessageBoxScript::set([this](const ShownMessage& m) {
                messages << m.text;
                if (m.text == QStringLiteral("ヘッダーデータを登録しますか？")) return IDNO;
                return m.buttons() == MB_OK ? IDOK : m.buttons() == MB_OKCANCEL ? IDOK : IDYES;
            });
            bool left = false;
            layoutdialogs::SetModalRunner([&](QDialog& d) {
                if (auto* chooser = qobject_cast<frmSelectHead*>(&d)) {
                    chooser->show();
                    QListWidget* headers = chooser->headerList();
                    const QList<QListWidgetItem*> found = headers->findItems(headerName, Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1);
                    QTest::mouseClick(headers->viewport(), Qt::LeftButton, {}, headers->visualItemRect(found.first()).center());
                    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdSelect")), Qt::LeftButton);
                    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
                } else if (auto* editor = qobject_cast<frmHLayoutMake*>(&d)) {
                    editor->show();
                    ASSERT_EQ(editor->document().pictures.size(), 1u);
                    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
                    left = !editor->isVisible();
                } else {
                    d.hide();
                }
            });
            f.action(QStringLiteral("mnuF_Header"))->trigger();
            layoutdialogs::SetModalRunner({});
            ASSERT_TRUE(left) << messages.join(u'|').toStdString();
            made->frames = f.elements().frameCount;
            made->shown = f.editLayout();
            f.ConfirmQuit();
            ASSERT_TRUE(f.Saved()) << messages.join(u'|').toStdString();
            made->code = TrimAtNull(f.layoutCodeText()).toInt();
        }
        ASSERT_NO_FATAL_FAILURE(offerInTheLayoutProgram(l, made));
    }
    // The first picture of page 1 clicked (the page selected) and レイアウト挿入 run: the page
    // put in before it.
    void insertBeforeFirstPage()
    {
        const int pagesBefore = doc()->GetPageCount();
        showPage(1);
        ASSERT_FALSE(albumView()->pageRegions().isEmpty());
        const CFrameRegion& first = albumView()->pageRegions().first().frames.first();
        QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {}, first.pictures.first().rect().center() - albumView()->scrollPosition());
        settle();
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 60));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        ASSERT_EQ(doc()->GetPageCount(), pagesBefore + 1) << "the layout was not inserted";
    }

    // Shows the page in the album view, as the scroll bar does.
    void showPage(int page)
    {
        watchdog.arm(QStringLiteral("show page"), 30);
        albumView()->ShowPage(page, false, true);
        settle();
        watchdog.disarm();
    }
    // The photo's value of the item a layout link names (a link is the item's number), as the
    // photo database holds it.
    QString linkedValue(qint32 photo, int link) const
    {
        QString value;
        frame()->GetWorkPhotoStore()->ItemValues()->GetPhotoItemValue(QString::number(photo), QString::number(link), &value, 0, 0);
        return value.trimmed();
    }
    // The page's frames selected (a click on its first picture, ページ選択) and the photos'
    // information copied into their linked texts by 写真情報アルバム連携, its dialog confirmed.
    void linkPhotoInfo(int page)
    {
        showPage(page);
        const CFrameRegion* f = frameRegion(doc()->GetPageIndex()->GetPageItem(page, 0));
        ASSERT_TRUE(f);
        QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {}, f->pictures.first().rect().center() - albumView()->scrollPosition());
        settle();
        ASSERT_NO_FATAL_FAILURE(runCommand(32784));
        ASSERT_EQ(albumView()->GetSelectedFrames().size(), doc()->GetPageIndex()->GetPageFrameCount(page));
        bool confirmed = false;
        dialogs.handler = [&](QDialog* d) {
            if (!qobject_cast<CCopyToAlbumDataDlg*>(d)) return false;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) confirmed = true, QTest::mouseClick(b, Qt::LeftButton);
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_LINK_PHOTO_INFO, 60));
        dialogs.handler = nullptr;
        EXPECT_TRUE(confirmed) << dialogs.shown.join(u'|').toStdString();
    }

    // Drops list rows onto each frame of the page; the photos placed, by frame.
    QList<qint32> dropOntoEveryFrame(int page)
    {
        QList<qint32> placed;
        const int count = doc()->GetPageIndex()->GetPageFrameCount(page);
        for (int i = 0; i < count; ++i) {
            const qint32 item = doc()->GetPageIndex()->GetPageItem(page, i);
            showPage(page);
            const CFrameRegion* f = frameRegion(item);
            if (f && !albumView()->viewport()->rect().contains(f->rect().center() - albumView()->scrollPosition())) {
                // Scrolled down to it.
                QScrollBar* bar = albumView()->verticalScrollBar();
                bar->setValue(bar->value() + f->rect().top() - albumView()->scrollPosition().y());
                settle();
            }
            const qint32 photo = frame()->photoList(0)->GetRowPhotoId(i);
            EXPECT_GT(photo, 0);
            // A photo placed elsewhere in the album is moved: the question answered はい.
            dialogs.handler = [&](QDialog* d) {
                if (!qobject_cast<CMoveConfirmDlg*>(d)) return false;
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("はい")) QTest::mouseClick(b, Qt::LeftButton);
                return true;
            };
            dragPhotoOnto(i, item);
            dialogs.handler = nullptr;
            if (::testing::Test::HasFatalFailure()) return placed;
            qint32 linked = 0;
            pages()->GetXmlId(doc()->GetPageIndex()->GetPageItem(page, i), linked);
            EXPECT_EQ(linked, photo) << "frame " << i;
            placed << photo;
        }
        return placed;
    }

    // The album printed through 印刷 into a PDF file.
    QString print(const QString& name)
    {
        const QString pdf = QDir(TestEnv::root()).filePath(name + QStringLiteral(".pdf"));
        dialogs.handler = printingToPdf(pdf);
        QAction* item = menuItem(ID_FILE_PRINT);
        EXPECT_TRUE(item && shownEnabled(item));
        if (item) trigger(item, item->text(), 90);
        dialogs.handler = nullptr;
        EXPECT_TRUE(QFileInfo(pdf).isFile()) << "nothing was printed";
        return pdf;
    }
    static QString poppler(const QString& tool, const QStringList& args)
    {
        QProcess p;
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The printed page of the layout: the table's titles, each photo's texts in the box and in
    // the title, a picture in each slot (the page rendered: ink where the slots are).
    void expectPrinted(const QString& pdf, int page, const QList<qint32>& photos, const EditLayout& shown, const QString& shotName)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
        const QString n = QString::number(page);
        const QString text =
            poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
        // Blanks aside; the wave dash printed for the stored full-width tilde is the same mark.
        const auto plain = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))).replace(QChar(0x301C), QChar(0xFF5E)); };
        const QString flat = plain(text);
        for (const char* title : kTableTitles)
            EXPECT_EQ(text.count(QString::fromUtf8(title)), photos.size()) << title << "\n" << text.toStdString();
        for (const qint32 photo : photos) {
            SCOPED_TRACE(photo);
            for (const int link : {4, 1, 5}) {
                const QString value = linkedValue(photo, link);
                EXPECT_FALSE(value.isEmpty()) << "the sample photo has a value of link " << link;
                EXPECT_TRUE(flat.contains(plain(value)))
                    << "link " << link << ": " << value.toStdString() << " not printed in\n" << text.toStdString();
            }
        }
        const QString out = QDir(QStringLiteral(RZ_SCREENSHOT_DIR)).filePath(shotName);
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        const int dpi = 50;
        poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, out});
        const QImage image(out + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        // Each frame's elements where the editor had them: the photo filling its slot, ink in
        // the title, the text box and the table.
        const EditLayout& e = shown;
        ASSERT_EQ(int(e.frames.size()), int(photos.size()));
        const auto title = std::find_if(e.texts.begin(), e.texts.end(), [](const TextItem& t) { return t.index == kTitleBase + 1; });
        const auto box = std::find_if(e.texts.begin(), e.texts.end(), [](const TextItem& t) { return t.index == 1; });
        ASSERT_NE(title, e.texts.end());
        ASSERT_NE(box, e.texts.end());
        ASSERT_EQ(e.sheets.size(), 1u);
        const LayoutSheetRecord& t = e.sheets[0];
        struct Part {
            const char* what;
            RectMm r;
            double least;  // share of the region that is not white
        };
        // A photo keeps its shape: a 4:3 photo fills two thirds of this 2:1 slot.
        const Part parts[] = {{"photo", e.pictures[0], 0.6},
                              {"title", title->rect, 0.2},
                              {"text box", box->rect, 0.12},
                              {"table", {t.left, t.top, t.width, t.height}, 0.04}};
        for (size_t k = 0; k < e.frames.size(); ++k) {
            for (const Part& part : parts) {
                SCOPED_TRACE(testing::Message() << "frame " << k + 1 << ", " << part.what);
                const double x = (e.frames[k].left + part.r.left) * dpi / 25.4, y = (e.frames[k].top + part.r.top) * dpi / 25.4;
                const QRect px(int(x) + 2, int(y) + 2, int(part.r.width * dpi / 25.4) - 4, int(part.r.height * dpi / 25.4) - 4);
                ASSERT_TRUE(image.rect().contains(px));
                int inked = 0;
                for (int py = px.top(); py <= px.bottom(); ++py)
                    for (int pxl = px.left(); pxl <= px.right(); ++pxl) inked += image.pixelColor(pxl, py).lightness() < 235;
                EXPECT_GE(inked, part.least * px.width() * px.height());
            }
        }
    }
        void typeHeaderTable(int page, const QList<QPair<int, QString>>& typed)
        {
            showPage(page);
            const CPageRegion* region = nullptr;
            for (const CPageRegion& r : albumView()->pageRegions())
                if (r.GetPage() == page) region = &r;
            ASSERT_TRUE(region && !region->frames.isEmpty());
            QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {},
                              region->frames.first().pictures.first().rect().center() - albumView()->scrollPosition());
            settle();
            bool shown = false;
            dialogs.handler = [&](QDialog* d) {
                auto* dlg = qobject_cast<CHeaderTableDlg*>(d);
                if (!dlg) return false;
                shown = true;
                dlg->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
                QTableWidget* grid = dlg->grid();
                for (const auto& [row, text] : typed) {
                    const QRect cell = grid->visualRect(grid->model()->index(row, 2));
                    // The main window may take the activation back once after the layout program's
                    // run; the user's click brings the dialog to the front again.
                    if (QApplication::activeWindow() != dlg) {
                        dlg->activateWindow();
                        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dlg; }));
                    }
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    EXPECT_TRUE(dlg->isAncestorOf(QApplication::focusWidget())) << row;
                    for (const QChar ch : text) {
                        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
                        QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                        QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                    }
                }
                EXPECT_TRUE(clickButton(dlg, QStringLiteral("OK")));
                return true;
            };
            ASSERT_NO_FATAL_FAILURE(runCommand(ID_HEADER_TABLE_INPUT, 60));
            dialogs.handler = nullptr;
            ASSERT_TRUE(shown);
        }
    // The layout of that name is the one the layout program picks from its list when the main
    // program starts it.
    void chooseInTheLayoutProgram(const QString& layoutName)
    {
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        QStringList names;
        l.GetLayoutNM(names, 1);
        int entry = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].trimmed() == layoutName) entry = i;
        l.CloseLayoutDB();
        ResetLayoutQuorlan();
        ASSERT_GE(entry, 0) << names.join(u'|').toStdString();
        qputenv("RZ_LAYOUT_CHOOSE", QByteArray::number(entry));
    }
    // Two pages of the template with a header table (工区 for the whole album, 測点 for each
    // page), chosen in the layout program and inserted before page 1.
    void insertTwoHeaderTablePages()
    {
        ASSERT_NO_FATAL_FAILURE(chooseInTheLayoutProgram(QStringLiteral("Ａ４縦 写真１枚")));
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
        ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
        ASSERT_EQ(doc()->GetPageIndex()->GetPageLayout(1), doc()->GetPageIndex()->GetPageLayout(2));
    }
    // The text pdftotext finds on a printed page, blanks removed.
    static QString printedText(const QString& pdf, int page)
    {
        const QString n = QString::number(page);
        return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
            .remove(QRegularExpression(QStringLiteral("\\s")));
    }

};

}  // namespace

TEST_F(LayoutRoad, ALayoutMadeInTheEditorIsInsertedIntoTheSampleAlbumTakesDroppedPhotosAndPrintsWhole)
{
    MadeLayout made;
    ASSERT_NO_FATAL_FAILURE(makeLayout(QStringLiteral("現場写真"), &made));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
    const int page = 1;
    ASSERT_NE(doc()->GetPageIndex()->GetPageLayout(page), doc()->GetPageIndex()->GetPageLayout(2));
    ASSERT_EQ(doc()->GetPageIndex()->GetPageFrameCount(page), made.frames);

    const QList<qint32> photos = dropOntoEveryFrame(page);
    ASSERT_EQ(photos.size(), made.frames);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(linkPhotoInfo(page));
    const QString pdf = print(QStringLiteral("sample"));
    expectPrinted(pdf, page, photos, made.shown, QStringLiteral("layoutroad_sample_page"));
}

TEST_F(LayoutRoad, ALayoutMadeInTheEditorStartsANewAlbumTakesDroppedPhotosAndPrintsWhole)
{
    MadeLayout made;
    ASSERT_NO_FATAL_FAILURE(makeLayout(QStringLiteral("新規写真"), &made));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("LayoutAlbum")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_GE(doc()->GetPageCount(), 1);
    const int page = 1;
    ASSERT_EQ(doc()->GetPageIndex()->GetPageFrameCount(page), made.frames);

    const QList<qint32> photos = dropOntoEveryFrame(page);
    ASSERT_EQ(photos.size(), made.frames);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(linkPhotoInfo(page));
    const QString pdf = print(QStringLiteral("new"));
    expectPrinted(pdf, page, photos, made.shown, QStringLiteral("layoutroad_new_album_page"));
}

// A header drawn in the header editor and chosen on a page layout prints on the inserted page:
// its table's titles, its typed text and its picture, kept through the header editor opened
// again and left without saving; the layout's narrowed text box prints at its new width.
TEST_F(LayoutRoad, AHeaderMadeInTheHeaderEditorPrintsOnThePageInsertedWithItsLayout)
{
    MadeLayout made;
    ASSERT_NO_FATAL_FAILURE(makeHeaderLayout(QStringLiteral("印刷見出し"), &made));
    ASSERT_TRUE(made.shown.header.present);
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
    const QString pdf = print(QStringLiteral("header"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    for (const char* title : kHeaderTitles) EXPECT_EQ(text.count(QString::fromUtf8(title)), 1) << title << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QString::fromUtf8(kHeaderText)), 1) << text.toStdString();
    const int dpi = 50;
    const auto render = [&](int page, const QString& name) {
        const QString out = QDir(QStringLiteral(RZ_SCREENSHOT_DIR)).filePath(name);
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, out});
        return QImage(out + QStringLiteral(".png"));
    };
    const auto mmRect = [dpi](double l, double t, double w, double h) {
        return QRect(int(l * dpi / 25.4), int(t * dpi / 25.4), int(w * dpi / 25.4), int(h * dpi / 25.4));
    };
    const auto count = [](const QImage& image, const QRect& r, auto&& wanted) {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) n += wanted(image.pixelColor(x, y));
        return n;
    };
    const auto green = [](QColor c) { return c.green() > 120 && c.red() < 90 && c.blue() < 90; };
    const QImage first = render(1, QStringLiteral("layoutroad_header_page"));
    ASSERT_FALSE(first.isNull());
    // The header's picture, kept through the header editor left without saving, in the header's
    // band at the top of the page.
    const QRect band = mmRect(0, 0, 1000, made.shown.header.bottom + 15);
    EXPECT_GT(count(first, band, green), 20) << "the header picture is printed";
    // Nothing of the narrowed text box (no row running on) where its old right part was.
    const RectMm& frame1 = made.shown.frames[0];
    const auto box = std::find_if(made.shown.texts.begin(), made.shown.texts.end(), [](const TextItem& t) { return t.index == 1; });
    ASSERT_NE(box, made.shown.texts.end());
    for (const TextRow& row : box->rows) EXPECT_NEAR(row.endX, box->rect.width, 1e-3) << "the rows end at the box's new edge";
    const RectMm& wide = made.boxBeforeNarrowing;
    const QRect gone = mmRect(frame1.left + box->rect.right() + 1.5, frame1.top + wide.top + 1, wide.right() - box->rect.right() - 3, wide.height - 2);
    ASSERT_GT(gone.width(), 10);
    EXPECT_LT(count(first, gone, [](QColor c) { return c.lightness() < 200; }), gone.width() * gone.height() / 50) << "ink past the box";
    // The next page, of the sample's own layout, has none of it.
    const QString next = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_FALSE(next.contains(QString::fromUtf8(kHeaderText))) << next.toStdString();
}

// A header layout copied twice (参照作成, and ﾚｲｱｳﾄ参照 on a copy of a template), then the
// original's header taken away ((なし)): each copy keeps a picture file of its own, goes into the
// album and prints the header picture.
TEST_F(LayoutRoad, CopiesOfAHeaderLayoutPrintTheirPicturesAfterTheOriginalDropsItsHeader)
{
    MadeLayout made;
    ASSERT_NO_FATAL_FAILURE(makeHeaderLayout(QStringLiteral("印刷見出し"), &made));
    ResetLayoutQuorlan();
    SetLayoutQuorlanFolders(TestEnv::programFolder());
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            return m.buttons() == MB_OK || m.buttons() == MB_OKCANCEL ? IDOK : IDYES;
        });
        const QString user = TestEnv::programFolder() + QStringLiteral("/User");
        const auto entryOf = [&l](qint32 code) {
            QStringList names;
            l.GetLayoutNM(names, 1);
            for (size_t i = 0; i < l.entries().size(); ++i)
                if (l.entries()[i].LayoutCD == code) return int(i);
            return -1;
        };
        const auto edit = [&](frmLayoutMake& f, qint32 code, const QString& name) {
            f.setSet_Index(entryOf(code));
            f.setSet_Name(name);
            ASSERT_TRUE(f.BeginLayoutEdit()) << messages.join(u'|').toStdString();
            f.show();
        };
        const auto save = [&](frmLayoutMake& f, const QString& name) {
            f.nameBox()->setText(name);
            f.ConfirmQuit();
            ASSERT_TRUE(f.Saved()) << messages.join(u'|').toStdString();
        };
        {
            frmLayoutMake f(l, user);
            ASSERT_NO_FATAL_FAILURE(edit(f, made.code, QString()));  // 参照作成
            ASSERT_NO_FATAL_FAILURE(save(f, QStringLiteral("写しA")));
        }
        {
            frmLayoutMake f(l, user);
            ASSERT_NO_FATAL_FAILURE(edit(f, 1, QString()));
            const int entry = entryOf(made.code);
            layoutdialogs::SetModalRunner([entry](QDialog& d) {
                auto& chooser = dynamic_cast<frmLayoutChoice&>(d);
                chooser.optLayout_Click(entry);
                chooser.ok();
            });
            f.action(QStringLiteral("mnuF_Read"))->trigger();
            layoutdialogs::SetModalRunner({});
            ASSERT_EQ(f.editLayout().header.pictures.size(), 1u);
            ASSERT_NO_FATAL_FAILURE(save(f, QStringLiteral("写しB")));
        }
        {
            frmLayoutMake f(l, user);
            ASSERT_NO_FATAL_FAILURE(edit(f, made.code, QStringLiteral("見出し付き")));
            f.panel()->setCurrentIndex(1);
            f.headerContentList()->setCurrentIndex(0);  // （なし）
            ASSERT_FALSE(f.editLayout().header.present);
            ASSERT_NO_FATAL_FAILURE(save(f, QStringLiteral("見出し付き")));
        }
        l.CloseLayoutDB();
    }
    // The original's picture went with its header: the copies print files of their own.
    ASSERT_EQ(made.shown.header.pictures.size(), 1u);
    const QString originals = TestEnv::programFolder() + QStringLiteral("/User/STPIC/") +
                              made.shown.header.pictures[0].fileName.section(QLatin1Char('\\'), -1);
    EXPECT_FALSE(QFileInfo::exists(originals)) << originals.toStdString();
    ResetLayoutQuorlan();
    MessageBoxScript::set([this](const ShownMessage& m) {
        messages << m.text;
        return MessageBoxScript::defaultAnswer(m);
    });
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    for (const char* copy : {"写しB", "写しA"}) {
        SCOPED_TRACE(copy);
        ASSERT_NO_FATAL_FAILURE(chooseInTheLayoutProgram(QString::fromUtf8(copy)));
        ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
    }
    const QString pdf = print(QStringLiteral("copies"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    const int dpi = 50;
    const QRect band(0, 0, 2000, int((made.shown.header.bottom + 15) * dpi / 25.4));
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        const QString out = QDir(QStringLiteral(RZ_SCREENSHOT_DIR)).filePath(QStringLiteral("layoutroad_header_copy_%1").arg(page));
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, out});
        const QImage image(out + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        int green = 0;
        for (int y = 0; y < std::min(image.height(), band.bottom()); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                green += c.green() > 120 && c.red() < 90 && c.blue() < 90;
            }
        EXPECT_GT(green, 20) << "the copy's header picture is printed";
    }
}

// An album whose pages carry a header made in the header editor refuses the template with the
// header table: the refusal names the album's header and says a layout of that header can be
// chosen, and one chosen so goes in.
TEST_F(LayoutRoad, AHeaderRefusalNamesTheAlbumsHeaderAndALayoutOfItGoesIn)
{
    MadeLayout made;
    ASSERT_NO_FATAL_FAILURE(makeHeaderLayout(QStringLiteral("印刷見出し"), &made));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
    const int pages = doc()->GetPageCount();

    ASSERT_NO_FATAL_FAILURE(chooseInTheLayoutProgram(QStringLiteral("Ａ４縦 写真１枚")));
    showPage(1);
    const CFrameRegion& first = albumView()->pageRegions().first().frames.first();
    QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {}, first.pictures.first().rect().center() - albumView()->scrollPosition());
    settle();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 60));
    EXPECT_EQ(doc()->GetPageCount(), pages) << "the template went in";
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    const QString refusal = messages.first();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("ヘッダーが違うので挿入できません。"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("ヘッダーは「印刷見出し」"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("ヘッダーが「印刷見出し」のレイアウトを選べば挿入できます。"))) << refusal.toStdString();
    messages.clear();

    // As told: a layout whose header is 印刷見出し, chosen in the layout program.
    qputenv("RZ_LAYOUT_CHOOSE", QByteArray::number(made.chooserEntry));
    ASSERT_NO_FATAL_FAILURE(insertBeforeFirstPage());
}

// The template with a header table (工区 for the whole album, 測点 for each page) on two pages:
// 測点 typed through ヘッダー情報入力 prints on its own page only, 工区 on both.
TEST_F(LayoutRoad, APagesOwnHeaderTableValuePrintsOnThatPageOnlyAndTheAlbumsOnEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(insertTwoHeaderTablePages());
    ASSERT_NO_FATAL_FAILURE(typeHeaderTable(1, {{1, QStringLiteral("No.5")}}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(typeHeaderTable(2, {{0, QStringLiteral("第1工区")}, {1, QStringLiteral("No.22+0.0")}}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("アルバム共通データが変更されます。\nよろしいですか？")});
    messages.clear();

    const QString pdf = print(QStringLiteral("headertable"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    const QString first = printedText(pdf, 1), second = printedText(pdf, 2), third = printedText(pdf, 3);
    EXPECT_TRUE(first.contains(QStringLiteral("第1工区")) && first.contains(QStringLiteral("No.5"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("No.22"))) << "the 測点 of page 2 on page 1: " << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("第1工区")) && second.contains(QStringLiteral("No.22+0.0"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("No.5"))) << second.toStdString();
    EXPECT_FALSE(third.contains(QStringLiteral("No.22"))) << third.toStdString();
}

// アルバム並べ替え moves the two header-table pages' photos elsewhere in the album: each page's
// 測点 goes with its frame to wherever the sort puts it, 工区 stays on both.
TEST_F(LayoutRoad, ASortKeepsEachPagesOwnHeaderValueWithItsFrame)
{
    ASSERT_NO_FATAL_FAILURE(insertTwoHeaderTablePages());
    const qint32 frame1 = doc()->GetPageIndex()->GetPageItem(1, 0), frame2 = doc()->GetPageIndex()->GetPageItem(2, 0);
    // The first and the last photo of the list: the sort puts them far apart.
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 4);
    for (const auto& [row, item] : {std::pair(0, frame1), std::pair(list->count() - 1, frame2)}) {
        showPage(doc()->GetPageIndex()->FindPageOfItem(item));
        dialogs.handler = [&](QDialog* d) {
            if (!qobject_cast<CMoveConfirmDlg*>(d)) return false;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("はい")) QTest::mouseClick(b, Qt::LeftButton);
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(dragPhotoOnto(row, item));
        dialogs.handler = nullptr;
    }
    ASSERT_NO_FATAL_FAILURE(typeHeaderTable(1, {{0, QStringLiteral("第1工区")}, {1, QStringLiteral("No.77+1.5")}}));
    ASSERT_NO_FATAL_FAILURE(typeHeaderTable(2, {{1, QStringLiteral("No.22+0.0")}}));
    messages.clear();

    // 撮影年月日, newest first, through the sort dialog.
    dialogs.handler = [&](QDialog* d) {
        auto* sort = qobject_cast<CAlbumSortDlg*>(d);
        if (!sort) return false;
        sort->itemList(0)->setCurrentIndex(sort->itemList(0)->findData(6));
        sort->directionList(0)->setCurrentIndex(1);
        EXPECT_TRUE(clickButton(sort, QStringLiteral("並べ替え")));
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_ALBUM_SORT, 60));
    dialogs.handler = nullptr;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const int page1 = doc()->GetPageIndex()->FindPageOfItem(frame1), page2 = doc()->GetPageIndex()->FindPageOfItem(frame2);
    ASSERT_GT(page1, 0);
    ASSERT_GT(page2, 0);
    ASSERT_FALSE(page1 == 1 && page2 == 2) << "the sort moved neither page";

    const QString pdf = print(QStringLiteral("sortedheader"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    const QString first = printedText(pdf, page1), second = printedText(pdf, page2);
    EXPECT_TRUE(first.contains(QStringLiteral("第1工区")) && first.contains(QStringLiteral("No.77+1.5"))) << page1 << ": " << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("No.22"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("第1工区")) && second.contains(QStringLiteral("No.22+0.0"))) << page2 << ": " << second.toStdString();
}
