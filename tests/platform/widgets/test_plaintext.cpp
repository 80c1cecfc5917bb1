// Text from outside the program shown where Qt would take it as HTML: labels, tooltips of widgets
// and items, a real message box, and the text editors' paste and drop. Each hostile text shows as
// it stands and opens nothing it names (the pipe is never opened, the outside picture never drawn).
#include "messagebox.h"
#include "outsidedrawing.h"
#include "pipesentry.h"
#include "plaintext.h"
#include "plaintextedit.h"
#include "testenv.h"
#include "textedit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The tooltip window, while one is shown.
QLabel* shownTip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) return qobject_cast<QLabel*>(w);
    return nullptr;
}

class PlainText : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
        QImage green(60, 60, QImage::Format_RGB32);
        green.fill(QColor(0, 255, 0));
        ASSERT_TRUE(green.save(outside + QStringLiteral("green.png")));
        pipe = std::make_unique<PipeSentry>(outside + QStringLiteral("pipe.png"));
        ASSERT_TRUE(pipe->made());
        const QString picture = outside + QStringLiteral("green.png"), piped = outside + QStringLiteral("pipe.png");
        hostile = {
            {"an outside picture", QStringLiteral("<img src=\"%1\" width=60 height=60>").arg(picture)},
            {"a pipe", QStringLiteral("<img src=\"%1\">").arg(piped)},
            {"a link", QStringLiteral("<a href=\"file://%1\">写真</a>").arg(picture)},
            {"a style", QStringLiteral("<style>body { background-image: url(%1) }</style>本文").arg(piped)},
            {"a file named in a message", QStringLiteral("「/工事/<img src=\"%1\">.JPG」を読み込めません。\n確認して下さい。").arg(piped)},
        };
    }
    void expectNothingOpened() const { EXPECT_FALSE(pipe->opened()) << "the pipe named in the text was opened"; }

    struct Hostile {
        const char* name;
        QString text;
    };
    QList<Hostile> hostile;
    std::unique_ptr<PipeSentry> pipe;
};

}  // namespace

// A label given the text before it is shown and one given it after, a button's tooltip and an
// item's tooltip: the text as it stands, drawn without the outside picture.
TEST_F(PlainText, LabelsAndTooltipsShowTheTextAsItStands)
{
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLabel(h.text);
        auto* after = new QLabel;
        auto* button = new QPushButton(QStringLiteral("ボタン"));
        button->setToolTip(h.text);
        auto* tree = new QTreeWidget;
        auto* item = new QTreeWidgetItem(tree, {QStringLiteral("写真")});
        item->setToolTip(0, h.text);
        for (QWidget* w : std::initializer_list<QWidget*>{before, after, button, tree}) layout->addWidget(w);
        window.adjustSize();
        window.show();
        after->setText(h.text);
        for (QLabel* label : {before, after}) {
            EXPECT_EQ(label->text(), h.text);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        EXPECT_EQ(outsidedrawing::OutsidePixels(window.grab().toImage()), 0);

        const struct {
            QWidget* widget;
            QPoint at;
        } hovered[] = {{button, button->rect().center()}, {tree->viewport(), tree->visualItemRect(item).center()}};
        for (const auto& hover : hovered) {
            QHelpEvent help(QEvent::ToolTip, hover.at, hover.widget->mapToGlobal(hover.at));
            QApplication::sendEvent(hover.widget, &help);
            QLabel* tip = shownTip();
            ASSERT_TRUE(tip);
            EXPECT_EQ(tip->text(), h.text);
            EXPECT_EQ(tip->textFormat(), Qt::PlainText);
            EXPECT_EQ(outsidedrawing::OutsidePixels(tip->grab().toImage()), 0);
            QToolTip::hideText();
        }
        expectNothingOpened();
    }
}

// A message that names a file with a tag, in a real message box (no script).
TEST_F(PlainText, MessageBoxShowsTheTextAsItStands)
{
    MessageBoxScript::clear();
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        int green = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                format = label->textFormat();
            }
            green = outsidedrawing::OutsidePixels(box->grab().toImage());
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MessageBoxEx(h.text, MB_OK | MB_ICONERROR), IDOK);
        EXPECT_EQ(shown, h.text);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(green, 0);
        expectNothingOpened();
    }
}

// Pastes and drops of what browsers, office programs and markdown editors offer: an editor of
// plain text takes the text/plain part only; the rich editor takes what its keeper keeps and its
// document draws no picture it names.
TEST_F(PlainText, EditorsTakeTextFromPastesAndDrops)
{
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        const struct {
            const char* name;
            const char* format;  // offered first, text/plain after it
        } offers[] = {{"html", "text/html"}, {"markdown", "text/markdown"}};
        for (const auto& offer : offers) {
            SCOPED_TRACE(offer.name);
            const QString plain = QStringLiteral("文字");
            auto mime = [&] {
                auto* m = new QMimeData;
                m->setData(QString::fromLatin1(offer.format),
                           (offer.format == QByteArray("text/markdown") ? QStringLiteral("**太字** ![x](%1)").arg(h.text) : h.text).toUtf8());
                m->setText(plain);
                return m;
            };
            CPlainTextEdit plainEdit;
            CTextEdit noRich;
            noRich.setAcceptRichText(false);
            for (QWidget* w : std::initializer_list<QWidget*>{&plainEdit, &noRich}) {
                w->resize(300, 200);
                w->show();
            }
            QApplication::clipboard()->setMimeData(mime());
            plainEdit.paste();
            noRich.paste();
            EXPECT_EQ(plainEdit.toPlainText(), plain);
            EXPECT_EQ(noRich.toPlainText(), plain);

            // The rich editor: a keeper that keeps everything, pictures included, still draws none.
            CTextEdit rich;
            rich.setAcceptRichText(true);
            rich.setPasteKeeper([](const QTextDocument& pasted) { return QTextDocumentFragment(&pasted); });
            rich.resize(300, 200);
            rich.show();
            QApplication::clipboard()->setMimeData(mime());
            rich.paste();
            EXPECT_FALSE(rich.toPlainText().isEmpty());
            EXPECT_EQ(outsidedrawing::OutsidePixels(rich.grab().toImage()), 0);
            expectNothingOpened();
        }
    }
}
