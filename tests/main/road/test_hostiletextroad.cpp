// Text from outside met on the user's road: HTML pasted into the detail screen's album text pane
// (Ctrl+V, as from a browser or an office program) brings its text and the formatting a row's
// file keeps, and file names with tags show as they stand in a list and a real question. The
// pictures, links and style sheets they name are neither drawn nor opened.
#include "phototextpane.h"
#include "gridtyping.h"
#include "outsidedrawing.h"
#include "photoitempane.h"
#include "photoitemrows.h"
#include "spreadsheetex.h"
#include "pipesentry.h"
#include "roadfixture.h"
#include "rtftext.h"
#include "worktypesetlistdlg.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

using namespace road;

namespace {

class PastedText : public StartedSampleWork {};

}  // namespace

TEST_F(PastedText, HtmlPastedIntoTheTextPaneBringsTextAndFormatNotWhatItNames)
{
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    QImage green(60, 60, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(outside + QStringLiteral("green.png")));
    PipeSentry pipe(outside + QStringLiteral("pipe.png"));
    ASSERT_TRUE(pipe.made());
    const QString picture = outside + QStringLiteral("green.png"), piped = outside + QStringLiteral("pipe.png");
    const struct {
        const char* name;
        QString html;   // empty: only the plain text is offered
        QString plain;
        QString comesIn;
    } pastes[] = {
        {"an outside picture", QStringLiteral("<p>外<img src=\"file://%1\" width=60 height=60><b>太</b></p>").arg(picture), QStringLiteral("外太"),
         QStringLiteral("外太")},
        {"a pipe", QStringLiteral("<p>管<img src=\"%1\"></p>").arg(piped), QStringLiteral("管"), QStringLiteral("管")},
        {"a link", QStringLiteral("<a href=\"file://%1\">写真</a>").arg(picture), QStringLiteral("写真"), QStringLiteral("写真")},
        {"a style sheet", QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"><style>p { background-image: url(%1) }</style></head>"
                                         "<body><p><span style=\"color:#ff0000\">赤</span></p></body></html>").arg(piped),
         QStringLiteral("赤"), QStringLiteral("赤")},
        {"plain text with a tag", QString(), QStringLiteral("<img src=\"%1\">").arg(piped), QStringLiteral("<img src=\"%1\">").arg(piped)},
    };
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    QString rowFile, typed;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        auto* tabs = screen.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        settle();
        CPhotoTextPane* pane = screen.GetTextPane();
        ASSERT_TRUE(pane && pane->isVisible());
        QTextEdit* editor = pane->editor();
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        for (const auto& p : pastes) {
            SCOPED_TRACE(p.name);
            auto* offer = new QMimeData;
            if (!p.html.isEmpty()) offer->setHtml(p.html);
            offer->setText(p.plain);
            QApplication::clipboard()->setMimeData(offer);
            const QString before = editor->toPlainText();
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            settle();
            EXPECT_EQ(editor->toPlainText().mid(before.size()).trimmed(), p.comesIn);
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Return);
            typed += p.comesIn;
            EXPECT_FALSE(pipe.opened());
        }
        EXPECT_FALSE(editor->toPlainText().contains(QChar::ObjectReplacementCharacter));
        EXPECT_EQ(outsidedrawing::OutsidePixels(editor->grab().toImage()), 0);
        // Bold and colour came with their text.
        bool bold = false, red = false;
        for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.text() == QStringLiteral("太")) bold = f.charFormat().fontWeight() >= QFont::Bold;
                if (f.text() == QStringLiteral("赤")) red = f.charFormat().foreground().color() == QColor(255, 0, 0);
            }
        EXPECT_TRUE(bold);
        EXPECT_TRUE(red);
        rowFile = pane->rowFilePath(pane->GetRowNumber());
    }));
    // Closing the screen stored the row: its file holds the text and no picture.
    QTextDocument stored;
    ASSERT_TRUE(CRtfText::LoadFile(rowFile, &stored)) << rowFile.toStdString();
    EXPECT_EQ(stored.toPlainText().remove(u'\n'), typed);
    EXPECT_FALSE(pipe.opened());
}

// 工種選択 lists the user's classification set files by name; deleting one asks with the file's
// name. Names that Qt would take as HTML show as they stand in the list and in the real question
// (no script answers it), and nothing they name is drawn or opened (the names are relative, so
// the pictures lie in the folder the program runs in).
TEST_F(PastedText, AQuestionNamingAFileWithATagShowsTheNameAsItStands)
{
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    QImage green(60, 60, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(outside + QStringLiteral("green.png")));
    PipeSentry pipe(outside + QStringLiteral("pipe.png"));
    ASSERT_TRUE(pipe.made());
    const QStringList names = {QStringLiteral("<img src=\"green.png\" width=60 height=60>"), QStringLiteral("<img src=\"pipe.png\">"),
                               QStringLiteral("<a href=\"green.png\">写真"), QStringLiteral("<style>body { background-image: url(pipe.png) }")};
    const QString userFolder = app->GetXmlTreeUserFolder();
    ASSERT_TRUE(QDir().mkpath(userFolder));
    for (const QString& name : names) {
        QFile f(QDir(userFolder).filePath(QStringLiteral("T_") + name + QStringLiteral(".mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
    }
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outside));
    MessageBoxScript::clear();

    QStringList listed, asked, askedPlain;
    int greenShown = 0;
    bool opened = false;
    dialogs.handler = [&](QDialog* d) {
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                asked << label->text();
                if (label->textFormat() == Qt::PlainText) askedPlain << label->text();
            }
            greenShown += outsidedrawing::OutsidePixels(box->grab().toImage());
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            return true;
        }
        auto* list = qobject_cast<CWorkTypeSetListDlg*>(d);
        if (!list) return false;
        opened = true;
        QTreeWidget* tree = list->List();
        greenShown += outsidedrawing::OutsidePixels(list->grab().toImage());
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            if (!names.contains(item->text(0))) continue;
            listed << item->text(0);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
            clickButton(list, QStringLiteral("削除(&D)"));
        }
        list->reject();
        return true;
    };
    showTreeMode(0, 0);
    QAction* item = menuItem(ID_WORKTYPE_SELECT);
    ASSERT_TRUE(shownEnabled(item));
    trigger(item, QStringLiteral("工種選択"));
    dialogs.handler = {};
    QDir::setCurrent(startedIn);
    MessageBoxScript::set([this](const ShownMessage& m) {
        messages << m.text;
        return MessageBoxScript::defaultAnswer(m);
    });

    ASSERT_TRUE(opened);
    listed.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(listed, expected);
    QStringList questions;
    for (const QString& name : names) questions << QStringLiteral("仕分け定義ファイル '%1' を削除します。\nよろしいですか？").arg(name);
    questions.sort();
    asked.sort();
    EXPECT_EQ(asked, questions);
    askedPlain.sort();
    EXPECT_EQ(askedPlain, questions);
    EXPECT_EQ(greenShown, 0);
    EXPECT_FALSE(pipe.opened());
    // Answered No: every file is still there.
    for (const QString& name : names) EXPECT_TRUE(QFile::exists(QDir(userFolder).filePath(QStringLiteral("T_") + name + QStringLiteral(".mdb"))));
}

// A control character (U+0001, ESC) or a right-to-left override pasted into the detail screen's
// title is named there, with its code, and the title keeps its value: no delivery has to stop at it.
TEST_F(PastedText, AControlCharacterPastedIntoATitleIsNamedWhereItIsPasted)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const struct {
        const char* name;
        QChar ch;
        QString code;
    } pastes[] = {
        {"U+0001", QChar(0x0001), QStringLiteral("(U+0001)")},
        {"escape", QChar(0x001B), QStringLiteral("(U+001B)")},
        {"right-to-left override", QChar(0x202E), QStringLiteral("(U+202E)")},
    };
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
        const int row = pane.RowOfItem(PhotoItemRows::kTitle);
        ASSERT_GE(row, 1);
        const QString before = pane.grid()->CellText(CPhotoItemPane::kColValue, row);
        for (const auto& p : pastes) {
            SCOPED_TRACE(p.name);
            messages.clear();
            gridtyping::clickUnlessActive(pane.grid(), CPhotoItemPane::kColValue, row);
            QTest::keyClick(pane.grid(), Qt::Key_F2);
            settle();
            QWidget* editor = gridtyping::focused(pane.grid());
            ASSERT_NE(editor, pane.grid()) << "F2 opened no editor";
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(QStringLiteral("完成") + p.ch + QStringLiteral("写真"));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
            ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("納品データに出力できない文字"))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(p.code)) << messages[0].toStdString();
            QTest::keyClick(gridtyping::focused(pane.grid()), Qt::Key_Escape);
            settle();
            EXPECT_EQ(pane.grid()->CellText(CPhotoItemPane::kColValue, row), before);
        }
        messages.clear();
    }));
}
