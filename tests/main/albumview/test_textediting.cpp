// Texts of a real sample album edited in place (the editor over the text item, typed into with
// key events, stored when left and dropped with Escape, read back from the album's files and
// rows) and two texts exchanged by dragging one onto the other; a screenshot of the editor.
#include "albumviewfixture.h"

#include "albumpagestore.h"
#include "frametextinfo.h"
#include "layoutcache.h"
#include "registry.h"
#include "appcontext.h"
#include "rowxmllink.h"
#include "rtftext.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace albumviewtest;

namespace {
class TextEditing : public SampleAlbumView {
protected:
    // The sample's frames come with their photos' texts: these tests start from empty boxes.
    void openAlbum(int photos = 6)
    {
        SampleAlbumView::openAlbum(photos);
        if (HasFatalFailure()) return;
        CAlbumPageStore* pages = doc->GetPageStore();
        CLayoutCache* cache = doc->GetLayoutCache();
        for (int i = 0; i < pages->GetItemCount(); ++i) {
            const qint32 frame = pages->GetItem(i);
            for (int t = 0, n = pages->GetItemTextCount(frame); t < n; ++t)
                pages->ClearTextSlot(frame, cache->GetTextSlotIndexAt(pages->GetItemLayout(frame), t));
        }
    }
    void TearDown() override
    {
        CVidavuView::DragRunner() = {};
        SampleAlbumView::TearDown();
    }
    void mouse(QEvent::Type type, const QPoint& documentPoint, Qt::MouseButtons buttons)
    {
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    void click(const QPoint& p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    static void key(QWidget* to, int k, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
    }
    const CTextRegion& textRegion(int k) const { return view->pageRegions().first().frames[k].texts.first(); }
    QString storedText(int k)
    {
        QFile f(doc->GetPageStore()->GetTextFilePath(textRegion(k).GetItem(), textRegion(k).GetSlot()).text());
        return f.open(QIODevice::ReadOnly) ? CRtfText::PlainText(f.readAll()) : QString();
    }
    QStringList rows(int k)
    {
        CFrameTextInfo info;
        doc->GetPageStore()->GetTextInfo(textRegion(k).GetItem(), textRegion(k).GetSlot(), info);
        QStringList out;
        for (const CAlbRowInfo& r : info.rows)
            if (!r.text.isEmpty()) out << r.text;
        return out;
    }
    // The drag the view starts, delivered to a point of the view as the framework would.
    Qt::DropAction deliver(const QMimeData* data, const QPoint& documentPoint)
    {
        const QPoint at = documentPoint - view->scrollPosition();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};
}  // namespace

TEST_F(TextEditing, TheEditorOverATextStoresWhatWasTypedWhenLeftAndEscapeDropsIt)
{
    openAlbum();
    attachPhotoStore();
    doc->SetAlbumViewKind(1);
    const QRect area = textRegion(0).rect();
    click(area.center());
    ASSERT_EQ(view->GetSelectionType(), AlbumSelEntry::Text);
    key(view.get(), Qt::Key_F2);
    QTextEdit* editor = view->textEditor();
    ASSERT_TRUE(editor);
    // Over the text item, as large as it is on the page.
    const QRect onScreen = area.translated(-view->scrollPosition());
    EXPECT_TRUE(editor->geometry().contains(onScreen)) << "over the text item";
    EXPECT_LE(editor->width(), onScreen.width() + 4);
    EXPECT_LE(editor->height(), onScreen.height() + 4);
    key(editor, 0, QStringLiteral("橋梁下部工"));
    key(editor, Qt::Key_Return, QStringLiteral("\r"));
    key(editor, 0, QStringLiteral("A1橋台"));

    // The screenshot: the editor with the typed lines over the page.
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    ASSERT_TRUE(shot.save(shots + QStringLiteral("/album-text-in-place.png")));
    const QRect box = editor->geometry() & shot.rect();
    int ink = 0;
    for (int y = box.top() + 3; y < box.bottom() - 3; ++y)
        for (int x = box.left() + 3; x < box.right() - 3; ++x) ink += shot.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(ink, 40) << "the typed characters show in the editor";
    EXPECT_EQ(shot.pixelColor(box.right() - 2, box.bottom() - 2).lightness(), 255) << "white behind the text";
    EXPECT_TRUE(storedText(0).isEmpty()) << "nothing stored while editing";

    // A click elsewhere on the page leaves the editor: the text is the album's now.
    click(view->pageRegions().first().frames[1].pictures.first().rect().center());
    EXPECT_FALSE(view->textEditor());
    EXPECT_EQ(storedText(0), QStringLiteral("橋梁下部工\nA1橋台"));
    EXPECT_EQ(rows(0), (QStringList{QStringLiteral("橋梁下部工"), QStringLiteral("A1橋台")}));
    EXPECT_TRUE(doc->IsModified());

    // Escape drops an edit: the stored text stays.
    click(area.center());
    key(view.get(), Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(view->textEditor());
    EXPECT_TRUE(view->textEditor()->toPlainText().startsWith(QStringLiteral("橋梁下部工")));
    key(view->textEditor(), 0, QStringLiteral("消える"));
    key(view->textEditor(), Qt::Key_Escape);
    EXPECT_FALSE(view->textEditor());
    EXPECT_EQ(storedText(0), QStringLiteral("橋梁下部工\nA1橋台"));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();

    // Not in read-only mode.
    readOnly = true;
    key(view.get(), Qt::Key_F2);
    EXPECT_FALSE(view->textEditor());
}

// A new text is written in the program's text font by its own name, as other readers of the
// album know it, not by the name of the font installed in its stead; the font's effects and
// colour come from the same settings.
TEST_F(TextEditing, ANewTextTakesTheProgramsTextFontByItsOwnName)
{
    openAlbum(3);
    attachPhotoStore();
    doc->SetAlbumViewKind(1);
    struct Case {
        const char* bold;
        const char* colour;
        bool isBold;
        QColor shown;  // invalid: no colour of its own
    } const cases[] = {
        {"TRUE", "255", true, QColor(255, 0, 0)},
        {"FALSE", "0", false, QColor()},
    };
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QString::fromUtf8(c.bold));
        SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_色"), QString::fromUtf8(c.colour));
        click(textRegion(k).rect().center());
        key(view.get(), Qt::Key_F2);
        ASSERT_TRUE(view->textEditor());
        key(view->textEditor(), 0, QStringLiteral("護岸工"));
        click(view->pageRegions().first().frames[2].pictures.first().rect().center());
        ASSERT_FALSE(view->textEditor());
        QFile f(doc->GetPageStore()->GetTextFilePath(textRegion(k).GetItem(), textRegion(k).GetSlot()).text());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        EXPECT_FALSE(rtf.contains("IPA")) << rtf.constData();
        QTextDocument read;
        ASSERT_TRUE(CRtfText::Read(rtf, &read));
        const QTextFragment first = read.begin().begin().fragment();
        ASSERT_TRUE(first.isValid());
        EXPECT_EQ(first.text(), QStringLiteral("護岸工"));
        const QTextCharFormat format = first.charFormat();
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ ゴシック")) << c.bold;
        EXPECT_EQ(format.fontWeight() >= QFont::Bold || read.defaultFont().bold(), c.isBold) << c.bold;
        if (c.shown.isValid()) EXPECT_EQ(format.foreground().color(), c.shown);
        else EXPECT_NE(format.foreground().color(), QColor(255, 0, 0));
    }
}

TEST_F(TextEditing, ATextThatCannotBeWrittenIsReportedAndTheAlbumUnchanged)
{
    openAlbum();
    const QRect area = textRegion(0).rect();
    click(area.center());
    key(view.get(), Qt::Key_F2);
    ASSERT_TRUE(view->textEditor());
    key(view->textEditor(), 0, QStringLiteral("書けない"));
    // A folder stands where the text's file goes.
    const QString path = doc->GetPageStore()->GetTextFilePath(textRegion(0).GetItem(), textRegion(0).GetSlot()).text();
    ASSERT_TRUE(QDir().mkpath(path));
    doc->SetModifiedFlag(false);
    MessageBoxScript::clearShown();
    view->ResetSelection(true);
    EXPECT_FALSE(view->textEditor());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("説明文のファイルを保存できませんでした。")});
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(TextEditing, ATextDraggedOntoAnotherTextExchangesThem)
{
    openAlbum();
    attachPhotoStore();
    QTextDocument first, second;
    first.setPlainText(QStringLiteral("一つ目の説明"));
    ASSERT_EQ(doc->StoreFrameText(textRegion(0).GetItem(), textRegion(0).GetSlot(), first), 1);
    const QRect a = textRegion(0).rect(), b = textRegion(1).rect(), c = textRegion(2).rect();
    Qt::DropAction result = Qt::CopyAction;
    QPoint target;
    CVidavuView::DragRunner() = [&](QDrag* drag) { return result = deliver(drag->mimeData(), target); };
    const auto dragText = [&](const QRect& from, const QRect& to) {
        target = to.center();
        mouse(QEvent::MouseButtonPress, from.center(), Qt::LeftButton);
        mouse(QEvent::MouseMove, from.center() + QPoint(3, 3), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to.center(), Qt::NoButton);
    };

    // Onto an empty text: the text moves there, its old place is empty.
    dragText(a, b);
    EXPECT_EQ(result, Qt::IgnoreAction) << "the source clears nothing itself";
    EXPECT_TRUE(storedText(0).isEmpty());
    EXPECT_EQ(storedText(1), QStringLiteral("一つ目の説明"));
    EXPECT_EQ(rows(1), QStringList{QStringLiteral("一つ目の説明")});
    EXPECT_TRUE(rows(0).isEmpty());

    // Onto a text that has one: the two change places.
    second.setPlainText(QStringLiteral("二つ目"));
    ASSERT_EQ(doc->StoreFrameText(textRegion(2).GetItem(), textRegion(2).GetSlot(), second), 1);
    dragText(b, c);
    EXPECT_EQ(storedText(1), QStringLiteral("二つ目"));
    EXPECT_EQ(storedText(2), QStringLiteral("一つ目の説明"));
    EXPECT_EQ(rows(1), QStringList{QStringLiteral("二つ目")});
    EXPECT_EQ(rows(2), QStringList{QStringLiteral("一つ目の説明")});
    const QDir folder(doc->GetAlbumFolder());
    EXPECT_TRUE(folder.entryList({QStringLiteral("$*")}, QDir::Files).isEmpty()) << "no parked file left";

    // Onto itself: nothing.
    dragText(c, c);
    EXPECT_EQ(storedText(2), QStringLiteral("一つ目の説明"));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// The text engine is the one reader and writer of text items: the photo information copy writes
// a new text in the program's text font (its own name, its colour), in the line the layout links
// to; the in-place editor opens on the same lines; its stored text keeps its saved state, so an
// album closed unsaved loses a text that was new.
TEST_F(TextEditing, TheInformationCopyAndTheEditorShareTheTextEngine)
{
    openAlbum(3);
    attachPhotoStore();
    doc->SetAlbumViewKind(1);
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_名称"), QStringLiteral("ＭＳ 明朝"));
    SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_色"), QStringLiteral("255"));
    CAlbumPageStore* pages = doc->GetPageStore();
    CLayoutCache* cache = doc->GetLayoutCache();
    const qint32 frame = textRegion(0).GetItem();
    const qint32 layout = pages->GetItemLayout(frame);
    QList<CRowXmlLink> links;
    ASSERT_TRUE(cache->GetXmlLinkedRows(layout, links));
    ASSERT_GE(links.size(), 2);
    for (CRowXmlLink& l : links) l.xmlLink = 0;
    links[1].xmlLink = 4;  // the photo title into the second line
    ASSERT_TRUE(cache->SetRowXmlLink(layout, links));
    photos.confirmCopy = [] { return true; };
    const QString path = pages->GetTextFilePath(frame, textRegion(0).GetSlot()).text();
    ASSERT_FALSE(QFileInfo::exists(path));

    ASSERT_EQ(photos.CopyLinkedItemsToFrame(*doc, frame), 1);
    QTextDocument written;
    ASSERT_TRUE(CRtfText::LoadFile(path, &written));
    ASSERT_EQ(written.blockCount(), 2);
    const QString title = written.findBlockByNumber(1).text();
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(rows(0), QStringList{title});
    const QTextCharFormat format = written.findBlockByNumber(1).begin().fragment().charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
    EXPECT_LT(format.fontWeight(), QFont::Bold);

    // The editor shows the same two lines; typing at the end of the second stores it.
    click(textRegion(0).rect().center());
    key(view.get(), Qt::Key_F2);
    QTextEdit* editor = view->textEditor();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->document()->blockCount(), 2);
    EXPECT_EQ(editor->document()->findBlockByNumber(1).text(), title);
    key(editor, 0, QStringLiteral("追記"));
    click(view->pageRegions().first().frames[2].pictures.first().rect().center());
    ASSERT_FALSE(view->textEditor());
    EXPECT_EQ(rows(0), QStringList{title + QStringLiteral("追記")});

    // A text new since the last save goes when the changes are discarded.
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    const QString second = pages->GetTextFilePath(textRegion(1).GetItem(), textRegion(1).GetSlot()).text();
    ASSERT_FALSE(QFileInfo::exists(second));
    click(textRegion(1).rect().center());
    key(view.get(), Qt::Key_F2);
    ASSERT_TRUE(view->textEditor());
    key(view->textEditor(), 0, QStringLiteral("新しい説明"));
    click(view->pageRegions().first().frames[2].pictures.first().rect().center());
    ASSERT_TRUE(QFileInfo::exists(second));
    ASSERT_EQ(doc->GetPhotoFileStore()->RestoreBackup(), 1);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}
