// The header and footer dialog and the header table input over the sample album's layout.
#include "albumviewfixture.h"
#include "headerfooterdlg.h"
#include "headertableinput.h"
#include "database.h"
#include "shotcheck.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace albumviewtest;

namespace {

// Runs the header and footer dialog and the header table input against a sample album whose layout
// rows are first set to known values. SetUp closes the album's database, edits the file through a
// connection of its own and reopens it, after which the tests read and write through the
// document's layout cache. The footer and header tests store a text, build the dialog on the
// document, answer its message box by script and read the cache back. The table tests load page
// 1's rows, then either write them straight to the cache or edit them in a shown dialog and
// inspect what it holds.
class HeaderDialogs : public SampleAlbumView {
protected:
    void SetUp() override
    {
        openAlbum(6);
        layout = doc->GetPageIndex()->GetPageLayout(1);
        cache = doc->GetLayoutCache();
        // The template has a header line and a page-number footer line ("n", centred; added here
        // for a template without one); its header table is replaced by one of three cells (not
        // shared, shared by the album, shared by the pages) with each page's texts.
        const QString folder = doc->GetAlbumFolder();
        const QString name = doc->GetAlbumItemPath() + QStringLiteral(".ZAZOREDOZI");
        const int pages = doc->GetPageCount();
        ASSERT_EQ(pages, 2);
        // The rows below are changed through a second connection, so the document gives up the
        // file first. Folder, file name and page count are read before this, while the album is
        // still open.
        ASSERT_EQ(doc->CloseAlbumDatabase(1, 0, 1), 1);
        {
            db::Database d;
            d.open(QDir(folder).filePath(name));
            // Index numbers 11 to 99 are taken as the footer lines. The row is added only when the
            // layout has none, and it carries the keyword "n" and alignment 6 because the footer
            // tests start from these values.
            if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM 固定文字列 WHERE レイアウトコード = ? AND インデックス№ BETWEEN 11 AND 99"), {layout})
                    .toInt() == 0)
                d.execute(QStringLiteral("INSERT INTO 固定文字列 (レイアウトコード, 左右タイプ, インデックス№, 文字列, 編集文字列, フォント名, "
                                         "フォントサイズ, フォントBold, フォントItalic, フォントカラー, 配置タイプ) VALUES (?, 1, 12, '', 'n', "
                                         "'Sans', 10, 0, 0, 0, 6)"),
                          {layout});
            // The old table and cell rows of this layout go first, so that the three cells
            // inserted below are the only ones the layout has.
            for (const char* table : {"ヘッダー表", "ヘッダーセル"})
                d.execute(QStringLiteral("DELETE FROM %1 WHERE レイアウトコード = ?").arg(QString::fromUtf8(table)), {layout});
            // The page texts carry no layout code, so they are emptied for the whole album rather
            // than for one layout.
            d.execute(QStringLiteral("DELETE FROM ページセル文字列"));
            d.execute(QStringLiteral("INSERT INTO ヘッダー表 (レイアウトコード, 左右タイプ, ヘッダー№, 表№, タイトル幅, 行数, 枠線有無) "
                                     "VALUES (?, 1, 1, 1, 20.0, 3, 1)"),
                      {layout});
            // Sharing value by cell: 0 is not shared, 2 is shared by the album, 1 is shared by the
            // pages. Cell 2 therefore gets the value 2 and is the one whose text can spread to
            // other pages.
            const int shares[3] = {0, 2, 1};
            for (int cell = 1; cell <= 3; ++cell) {
                d.execute(QStringLiteral("INSERT INTO ヘッダーセル (レイアウトコード, 左右タイプ, ヘッダー№, 表№, セル№, タイトル, 表示タイトル, "
                                         "行高さ, 共有指定) VALUES (?, 1, 1, 1, ?, ?, '', 8.0, ?)"),
                          {layout, cell, QStringLiteral("項目%1").arg(cell), shares[cell - 1]});
                // Each text names its own place, so a misdirected write shows at once: page 2,
                // cell 3 holds "p2c3". The tests compare against these texts literally.
                for (int page = 1; page <= pages; ++page)
                    d.execute(QStringLiteral("INSERT INTO ページセル文字列 (ページ, ヘッダー№, 表№, セル№, 本文) VALUES (?, 1, 1, ?, ?)"),
                              {page, cell, QStringLiteral("p%1c%2").arg(page).arg(cell)});
            }
            // The connection is closed before the document opens the same file again.
            d.close();
        }
        ASSERT_EQ(doc->OpenAlbumDatabase(folder, name, 0), 1);
        doc->GetPageIndex()->Paginate(1, 1);
    }
    // Reads the keyword back from the cache, not from a dialog, so it shows what was really
    // stored; the user's text is fetched along with it and dropped.
    QString footerKeyword()
    {
        QString text, keyword;
        cache->GetFooterText(layout, text, keyword);
        return keyword;
    }
    // Layout code of page 1, the key for the SQL above and for the cache calls on header and
    // footer lines.
    qint32 layout = 0;
    // Borrowed from the document, not owned. It is fetched before the database is closed and used
    // after the reopening, so the document must keep the same cache object across both.
    CLayoutCache* cache = nullptr;
};

// Creates the folder on demand, because saving an image does not create missing directories; an
// existing folder is no error.
QString shotsFolder()
{
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    return QStringLiteral(RZ_SCREENSHOT_DIR);
}

TEST_F(HeaderDialogs, FooterKeywordOpensAndIsSaved)
{
    struct Case {
        const char* name;
        const char* stored;
        const char* userText;
        // Expected position in the content list; 6 is the user's own text, -1 means that no entry
        // is selected.
        int shownIndex;
        // Keyword expected after OK. It differs from the stored one where the dialog normalises
        // it: "n/m " comes back as "n/m", and an unlisted footer keyword with an empty text comes
        // back empty.
        const char* saved;
    };
    const Case cases[] = {
        {"an entry", "n", "", 2, "n"},
        // The drawing trims the keyword, so the settings take it as the entry it shows.
        {"an entry with a trailing blank", "n/m ", "", 1, "n/m"},
        {"the user's own text", "ユーザー指定", "第1工区", 6, "ユーザー指定"},
        {"no entry", "その他", "", -1, ""},
    };
    for (const Case& c : cases) {
        // The dialog takes its first state from the cache, so the case's values have to be stored
        // before it is built.
        ASSERT_EQ(cache->SetFooterText(layout, QString::fromUtf8(c.userText), QString::fromUtf8(c.stored)), 1);
        CHeaderFooterDlg dlg(doc.get(), [] { return 1; });
        EXPECT_EQ(dlg.contentList(true)->currentIndex(), c.shownIndex) << c.name;
        EXPECT_EQ(dlg.userText(true)->text(), QString::fromUtf8(c.userText)) << c.name;
        EXPECT_EQ(dlg.userText(true)->isEnabled(), c.shownIndex == 6) << c.name;
        EXPECT_EQ(dlg.positionList(true)->currentIndex(), 1) << c.name;  // stored alignment 6
        // Moves the position away from the stored one, so that a save can be told from a value
        // merely left alone.
        dlg.positionList(true)->setCurrentIndex(2);
        // Accepting asks a question first; the script has to be in place before accept() is
        // called.
        MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
        dlg.accept();
        QString text, keyword;
        cache->GetFooterText(layout, text, keyword);
        EXPECT_EQ(keyword, QString::fromUtf8(c.saved)) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.userText)) << c.name;
        // The position is stored twice, as the footer's alignment and inside its font, and both
        // have to follow the list. Starting from -1 makes a read that fills nothing fail the
        // check.
        qint16 position = -1;
        cache->GetFooterAlignment(layout, position, false);
        EXPECT_EQ(position, 2) << c.name;
        TFontInfo font;
        cache->GetFooterFont(layout, font);
        EXPECT_EQ(font.alignment, 2) << c.name;
        // Puts both stored positions back for the next case, which again expects list index 1 at
        // the start. The font just read is reused, so its name, size and colour stay as they were.
        cache->SetFooterAlignment(layout, 1);
        font.alignment = 6;
        cache->SetFooterFont(layout, font);
    }
}

TEST_F(HeaderDialogs, HeaderKeywordNotAnEntryIsKept)
{
    // A header line whose keyword is no entry of the list (layouts of other makers' libraries).
    ASSERT_EQ(cache->SetHeaderText(layout, QStringLiteral("工事写真帳"), QStringLiteral("工事写真帳")), 1);
    CHeaderFooterDlg dlg(doc.get(), [] { return 1; });
    EXPECT_EQ(dlg.contentList(false)->currentIndex(), -1);
    EXPECT_FALSE(dlg.userText(false)->isEnabled());
    // Even a confirmed save leaves the keyword alone here: with nothing selected in the list, the
    // stored header keyword must not be replaced by an empty one.
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    dlg.accept();
    QString text, keyword;
    cache->GetHeaderText(layout, text, keyword);
    EXPECT_EQ(keyword, QStringLiteral("工事写真帳"));
}

TEST_F(HeaderDialogs, AnswersOtherThanYesWriteNothing)
{
    // Both answers still close the dialog as accepted, so the dialog's result alone does not tell
    // a caller whether anything was stored. The second round relies on the first having written
    // nothing.
    for (const int answer : {IDNO, IDCANCEL}) {
        CHeaderFooterDlg dlg(doc.get(), [] { return 1; });
        dlg.contentList(true)->setCurrentIndex(3);
        MessageBoxScript::set([answer](const ShownMessage&) { return answer; });
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(footerKeyword(), QStringLiteral("n")) << answer;
    }
}

TEST_F(HeaderDialogs, UserTextGoesWithAnotherContent)
{
    CHeaderFooterDlg dlg(doc.get(), [] { return 1; });
    dlg.contentList(true)->setCurrentIndex(6);
    EXPECT_TRUE(dlg.userText(true)->isEnabled());
    // The text is typed while entry 6 is selected, then another entry is chosen: the field must be
    // emptied as well as disabled, or a hidden text would be saved with the new content.
    dlg.userText(true)->setText(QStringLiteral("第2工区"));
    dlg.contentList(true)->setCurrentIndex(3);
    EXPECT_TRUE(dlg.userText(true)->text().isEmpty());
    EXPECT_FALSE(dlg.userText(true)->isEnabled());
}

TEST_F(HeaderDialogs, FontIsStoredWhenItsDialogIsConfirmed)
{
    CHeaderFooterDlg dlg(doc.get(), [] { return 1; });
    dlg.chooseFont = [](TFontInfo& f) {
        f.name = QStringLiteral("Serif");
        f.size = 14;
        return true;
    };
    dlg.chooseColour = [](TFontInfo& f) {
        f.colour = 0x0000FF;
        return true;
    };
    dlg.fontButton(true)->click();
    dlg.colourButton(true)->click();
    // The dialog is cancelled on purpose: the font is written when its picker is confirmed, so
    // cancelling afterwards does not take it back. Name, size and colour must all survive, so the
    // colour step may not overwrite the font chosen just before.
    dlg.reject();
    TFontInfo font;
    cache->GetFooterFont(layout, font);
    EXPECT_EQ(font.name, QStringLiteral("Serif"));
    EXPECT_EQ(font.size, 14);
    EXPECT_EQ(font.colour, 0x0000FF);
}

TEST_F(HeaderDialogs, HeaderFooterScreenshot)
{
    // Stored before the dialog is built, so that the picture shows a filled and enabled text
    // field.
    cache->SetFooterText(layout, QStringLiteral("第1工区"), QStringLiteral("ユーザー指定"));
    CHeaderFooterDlg dlg(doc.get(), [] { return 1; });
    dlg.show();
    QCoreApplication::processEvents();
    const QImage picture = dlg.grab().toImage();
    ASSERT_TRUE(picture.save(shotsFolder() + QStringLiteral("/album-header-footer-dialog.png")));
    for (const char* caption : {"ヘッダー設定", "フッター設定", "表示位置", "表示内容", "入力文字", "OK", "Cancel"})
        EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    // What the lists and the field show.
    EXPECT_EQ(dlg.positionList(true)->currentText(), QStringLiteral("中央"));
    EXPECT_EQ(dlg.contentList(true)->currentText(), QStringLiteral("ユーザー指定"));
    EXPECT_EQ(dlg.userText(true)->text(), QStringLiteral("第1工区"));
    // Runs over the header's widgets as well as the footer's, since a clipped control would
    // otherwise show only in the picture.
    for (bool footer : {false, true})
        for (QWidget* w : {static_cast<QWidget*>(dlg.positionList(footer)), static_cast<QWidget*>(dlg.contentList(footer)),
                           static_cast<QWidget*>(dlg.userText(footer))})
            EXPECT_TRUE(shot::VisibleInside(w, &dlg));
}

// Header table input.
QString cellText(CLayoutCache* cache, int page, int cell)
{
    QString text;
    // The text stays empty when the page has no row for the cell; callers compare with "" and do
    // not look at the return value.
    cache->GetPageHeaderCellText(page, 1, cell, text);
    return text;
}

TEST_F(HeaderDialogs, HeaderTableRowsAreWrittenToTheirPages)
{
    const QList<HeaderTableRow> rows = CHeaderTableInput::LoadRows(*doc, 1, 1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].attribute, QStringLiteral("共有なし"));
    EXPECT_EQ(rows[1].attribute, QStringLiteral("アルバム共通"));
    EXPECT_EQ(rows[2].attribute, QStringLiteral("ページ共通"));
    EXPECT_EQ(rows[0].text, QStringLiteral("p1c1"));
    const QStringList texts = {QStringLiteral("新1"), QStringLiteral("新2"), QStringLiteral("新3")};
    // The sharing values come from the loaded rows in row order, here 0, 2, 1, and must stay
    // parallel to the texts: WriteRows pairs them by position.
    const QList<qint16> shares = {rows[0].shared, rows[1].shared, rows[2].shared};
    struct Case {
        const char* name;
        bool sharedChanged;
        QStringList page2;
    };
    const Case cases[] = {
        {"no shared row changed: the page only", false, {"p2c1", "p2c2", "p2c3"}},
        // After the notice the album's row goes to every page; the page's own rows and the
        // rows shared within a page stay with the edited page.
        {"a shared row changed: the album's row to every page", true, {"p2c1", "新2", "p2c3"}},
    };
    for (const Case& c : cases) {
        // Both pages are reset because the case before has overwritten them; otherwise page 2
        // would still hold "新2" or page 1 its new texts.
        for (int page = 1; page <= 2; ++page)
            for (int cell = 1; cell <= 3; ++cell)
                cache->SetPageHeaderCellText(page, 1, cell, QStringLiteral("p%1c%2").arg(page).arg(cell));
        MessageBoxScript::clearShown();
        CHeaderTableInput::WriteRows(*cache, *doc->GetPageIndex(), 1, 1, texts, c.sharedChanged, shares);
        EXPECT_EQ((QStringList{cellText(cache, 1, 1), cellText(cache, 1, 2), cellText(cache, 1, 3)}), texts) << c.name;
        EXPECT_EQ((QStringList{cellText(cache, 2, 1), cellText(cache, 2, 2), cellText(cache, 2, 3)}), c.page2) << c.name;
        // The question about shared data appears exactly when the caller reports a shared change;
        // the sharing values alone do not bring it up.
        EXPECT_EQ(shownTexts().contains(QStringLiteral("アルバム共通データが変更されます。\nよろしいですか？")), c.sharedChanged) << c.name;
    }
}

// A page made by placing photos or by the album's creation has no text rows of its header
// table: a written text makes them, as long as the page's layout has the table.
TEST_F(HeaderDialogs, APageWithoutItsTextRowsGetsThemWhenWritten)
{
    // The key is page, header number, table number, cell. A successful seek makes the row current,
    // and Delete() then removes that row; cells without one are skipped.
    for (qint16 cell = 1; cell <= 3; ++cell)
        if (cache->m_pageCellTexts.SeekEqual({qint16(2), qint16(1), qint16(1), cell})) ASSERT_TRUE(cache->m_pageCellTexts.Delete());
    QString text;
    ASSERT_EQ(cache->GetPageHeaderCellText(2, 1, 1, text), 0);
    const QStringList texts = {QStringLiteral("新1"), QStringLiteral("新2"), QStringLiteral("新3")};
    CHeaderTableInput::WriteRows(*cache, *doc->GetPageIndex(), 1, 1, texts, true, {0, 2, 1});
    // Page 1 was the edited page, yet page 2 receives the album's text in cell 2 although its row
    // was gone. Cells 1 and 3 are not shared by the album and still read as empty.
    EXPECT_EQ((QStringList{cellText(cache, 2, 1), cellText(cache, 2, 2), cellText(cache, 2, 3)}), (QStringList{"", "新2", ""}));
}

// Types a text as the keyboard would: each character to the widget that has the focus then.
void typeText(QWidget* first, const QString& text)
{
    for (const QChar c : text) {
        // The focus is looked up again for each character, because the first one typed on the grid
        // opens the edit box and moves the focus there. For "測点No.3" the grid gets "測" and the box
        // the rest.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : first;
        // The character travels as the event's text with no particular key code, which also serves
        // Japanese characters that have no key of their own.
        QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The dialog shown and active, so that keys and focus go where the user's would.
class HeaderTableDialog : public HeaderDialogs {
protected:
    void SetUp() override
    {
        HeaderDialogs::SetUp();
        // Changed before the rows are loaded, since the dialog works on the rows it is given. The
        // stored break is CR LF, while the grid shows a single LF.
        cache->SetPageHeaderCellText(1, 1, 1, QStringLiteral("一行目\r\n二行目"));
        dlg = std::make_unique<CHeaderTableDlg>(CHeaderTableInput::LoadRows(*doc, 1, 1));
        dlg->show();
        dlg->activateWindow();
        QApplication::setActiveWindow(dlg.get());
        dlg->grid()->setFocus();
        QCoreApplication::processEvents();
    }
    QTableWidget* grid() const { return dlg->grid(); }
    QString shown(int row) const { return grid()->item(row, 2)->text(); }
    // The rectangle is in viewport coordinates, so clicks at this point must be sent to
    // grid()->viewport() and not to the grid.
    QPoint cellCentre(int row) const { return grid()->visualItemRect(grid()->item(row, 2)).center(); }
    void select(int top, int bottom)
    {
        grid()->setCurrentCell(top, 2);
        // Making a cell current also selects it, so the selection is cleared before the wanted
        // range is set. The current cell stays at the top row, which is what Backspace acts on.
        grid()->clearSelection();
        grid()->setRangeSelected({top, 2, bottom, 2}, true);
    }
    // The user's double click: a click, then the second press.
    void doubleClick(int row)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(row));
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(row));
    }
    std::unique_ptr<CHeaderTableDlg> dlg;
};

TEST_F(HeaderTableDialog, TypingOpensTheEditBoxOverTheCellAndAnEdgeArrowOrOkStoresIt)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ヘッダー情報入力"));
    EXPECT_EQ(dlg->statusBar()->currentMessage(), QStringLiteral("出力情報を入力して下さい。"));
    EXPECT_EQ(shown(0), QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(grid()->currentColumn(), 2);
    EXPECT_FALSE(grid()->item(0, 1)->flags() & Qt::ItemIsSelectable);
    // A typed character starts the editing as the whole text, in a box over the cell.
    QTest::keyClick(grid(), Qt::Key_A);
    ASSERT_TRUE(dlg->editBox()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), dlg->editBox());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    EXPECT_EQ(dlg->editState(), CHeaderTableDlg::Editing);
    // The cell's rectangle is relative to the viewport but the box's to the dialog, so its corner
    // is mapped first. The box is one pixel larger on each side: a cell at 100,40 of 200 by 30
    // gives a box at 99,39 of 202 by 32.
    const QRect cell(grid()->viewport()->mapTo(dlg.get(), grid()->visualItemRect(grid()->item(0, 2)).topLeft()),
                     grid()->visualItemRect(grid()->item(0, 2)).size());
    EXPECT_EQ(dlg->editBox()->geometry(), cell.adjusted(-1, -1, 1, 1));
    // Return breaks the line; Esc ends neither the editing nor the dialog.
    QTest::keyClick(dlg->editBox(), Qt::Key_Return);
    QTest::keyClicks(dlg->editBox(), QStringLiteral("c"));
    QTest::keyClick(dlg->editBox(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->editBox()->isVisible());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->editBox()->toPlainText(), QStringLiteral("ab\nc"));
    // Up on the second line moves the caret; on the first line it ends the editing.
    QTest::keyClick(dlg->editBox(), Qt::Key_Up);
    EXPECT_TRUE(dlg->editBox()->isVisible());
    QTest::keyClick(dlg->editBox(), Qt::Key_Up);
    EXPECT_FALSE(dlg->editBox()->isVisible());
    EXPECT_EQ(dlg->editState(), CHeaderTableDlg::NotEditing);
    EXPECT_TRUE(grid()->hasFocus());
    EXPECT_EQ(shown(0), QStringLiteral("ab\nc"));
    EXPECT_FALSE(dlg->sharedRowChanged()) << "row 1 is not shared";
    // Esc on the grid leaves the dialog open.
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    // A double click opens the cell's text selected whole; a typed text replaces it and OK
    // stores it.
    doubleClick(1);
    ASSERT_TRUE(dlg->editBox()->isVisible());
    EXPECT_EQ(dlg->editBox()->textCursor().selectedText(), QStringLiteral("p1c2"));
    typeText(dlg->editBox(), QStringLiteral("第1工区"));
    QPushButton* ok = nullptr;
    // The button is found by its caption and clicked while the edit box is still open, so OK
    // itself has to take over the unfinished text.
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(dlg->sharedRowChanged());
    // The breaks are turned back for storing: the "ab\nc" shown in the grid leaves the dialog as
    // "ab\r\nc". Row 2 was never touched and keeps its loaded text.
    EXPECT_EQ(dlg->texts(), (QStringList{QStringLiteral("ab\r\nc"), QStringLiteral("第1工区"), QStringLiteral("p1c3")}));
}

TEST_F(HeaderTableDialog, ADoubleClickOpenedAndClosedWithoutAChangeMarksNoSharedRow)
{
    // Row 1 is shared by the album, so a mere opening that counted as a change would wrongly
    // announce shared data as altered.
    doubleClick(1);
    ASSERT_TRUE(dlg->editBox()->isVisible());
    // A click on another cell ends the editing.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(0));
    EXPECT_FALSE(dlg->editBox()->isVisible());
    EXPECT_EQ(shown(1), QStringLiteral("p1c2"));
    EXPECT_FALSE(dlg->sharedRowChanged());
}

TEST_F(HeaderTableDialog, DeleteEmptiesTheSelectionAndBackspaceTheCurrentCell)
{
    // Rows 1 and 2 are the shared ones, which makes the check of the flag below meaningful.
    select(1, 2);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ((QStringList{shown(0), shown(1), shown(2)}), (QStringList{QStringLiteral("一行目\n二行目"), {}, {}}));
    select(0, 0);
    QTest::keyClick(grid(), Qt::Key_Backspace);
    EXPECT_TRUE(shown(0).isEmpty());
    // Emptying cells is no shared change: OK then writes the page only.
    EXPECT_FALSE(dlg->sharedRowChanged());
    EXPECT_FALSE(dlg->editBox()->isVisible());
}

TEST_F(HeaderTableDialog, CopyAndPasteKeepLineBreaksAndFillTheSelection)
{
    select(0, 0);
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    // A break inside a cell is copied as two \x01 characters, because a carriage return in the
    // clipboard separates rows. Pasting turns the pair into one line break again, so the text
    // stays in one cell.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("一行目\x01\x01二行目"));
    select(2, 2);
    QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(2), QStringLiteral("一行目\n二行目"));

    struct Case {
        const char* name;
        QString clip;
        int top, bottom;
        QStringList after;
        // In these cases the flag follows the row where the paste starts: from row 0, which is not
        // shared, it stays false even when rows 1 and 2 are filled; from row 1 or 2 it becomes
        // true.
        bool shared;
    } const cases[] = {
        {"one row into three rows fills all three", QStringLiteral("値"), 0, 2, {"値", "値", "値"}, false},
        {"two rows into one row go on downwards", QStringLiteral("a\rb"), 1, 1, {"一行目\n二行目", "a", "b"}, true},
        {"a row from a spreadsheet", QStringLiteral("x\r\n"), 0, 0, {"x", "p1c2", "p1c3"}, false},
        {"three rows into two are cut to the selection", QStringLiteral("a\rb\rc"), 0, 1, {"a", "b", "p1c3"}, false},
        {"two rows into the last row: what does not fit is dropped", QStringLiteral("a\rb"), 2, 2, {"一行目\n二行目", "p1c2", "a"}, true},
    };
    for (const Case& c : cases) {
        // A new dialog for each case reloads the rows from the cache. The earlier dialogs wrote
        // nothing there, so rows outside the paste show their first texts again and the flag
        // starts cleared.
        dlg = std::make_unique<CHeaderTableDlg>(CHeaderTableInput::LoadRows(*doc, 1, 1));
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        QApplication::clipboard()->setText(c.clip);
        select(c.top, c.bottom);
        QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ((QStringList{shown(0), shown(1), shown(2)}), c.after) << c.name;
        EXPECT_EQ(dlg->sharedRowChanged(), c.shared) << c.name;
    }
}

TEST_F(HeaderTableDialog, Screenshot)
{
    dlg->resize(800, 500);
    // Lets the new size reach the grid before typing, since the edit box is placed over the cell
    // as it lies at that moment.
    QCoreApplication::processEvents();
    typeText(grid(), QStringLiteral("測点No.3"));
    const QImage picture = dlg->grab().toImage();
    ASSERT_TRUE(picture.save(shotsFolder() + QStringLiteral("/album-header-table-dialog.png")));
    EXPECT_TRUE(shot::VisibleInside(grid(), dlg.get()));
    // The edit box lies over the first text cell, inside the grid, and shows what was typed.
    ASSERT_TRUE(dlg->editBox()->isVisible());
    EXPECT_TRUE(grid()->geometry().contains(dlg->editBox()->geometry()));
    EXPECT_EQ(dlg->editBox()->toPlainText(), QStringLiteral("測点No.3"));
    // The box is shrunk by two pixels on each side so that its border does not count as ink; what
    // remains must differ from the background colour, which means the text was painted.
    EXPECT_TRUE(shot::HasInk(picture, dlg->editBox()->geometry().adjusted(2, 2, -2, -2), dlg->editBox()->palette().color(QPalette::Base)));
    EXPECT_TRUE(shot::VisibleInside(dlg->statusBar(), dlg.get()));
    for (const char* caption : {"OK", "ｷｬﾝｾﾙ"}) EXPECT_TRUE(shot::CaptionShown(dlg.get(), QString::fromUtf8(caption))) << caption;
    const QStringList headers = {QStringLiteral("属性"), QStringLiteral("タイトル"), QStringLiteral("出力情報")};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid()->horizontalHeaderItem(c)->text(), headers[c]);
    // Grid rows count from 0 and cells from 1, so row 1 shows the title of cell 2.
    EXPECT_EQ(grid()->item(1, 1)->text(), QStringLiteral("項目2"));
    // The text column takes the width the fixed columns leave.
    EXPECT_GT(grid()->columnWidth(2), grid()->columnWidth(0) + grid()->columnWidth(1));
}

}  // namespace
