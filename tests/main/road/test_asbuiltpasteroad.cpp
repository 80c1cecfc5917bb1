// 出来形リンク on a photo placed in a frame of the sample album (three photos a page): points
// whose values are wider than the usual columns, typed in the link's window and pasted, are all
// on the printed page, each whole, or the user is told they do not fit; the drawing pasted takes
// the 豆図名 typed as its title.
#include "roadfixture.h"

#include "albumpagestore.h"
#include "asbuiltrows.h"
#include "commandids.h"
#include "registry.h"
#include "appcontext.h"
#include "workphotostore.h"

#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

using namespace road;

namespace {
class AsBuiltPasteRoad : public StartedSampleWork {
protected:
    // A cell of the link window's point table typed as a user types it, ended with Enter.
    static void typeInCell(QTableWidget* table, int row, int column, const QString& text)
    {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        table->setCurrentCell(row, column);
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->geometry().contains(cell.center())) editor = e;
        ASSERT_TRUE(editor) << "no editor opened in the cell";
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settleEvents();
    }
};

struct TypedPoint {
    const char* name;
    const char* design;
    const char* measured;
    const char* difference;
};
}  // namespace

TEST_F(AsBuiltPasteRoad, EveryPastedPointIsOnThePrintedPageWhole)
{
    // Station, work type and the title row, as a new user's settings are.
    SaveProfileSetting(AppProfileName(), QStringLiteral("Korbeth"), QStringLiteral("貼り付け設定値"), QStringLiteral("21"));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const qint32 photoId = list->GetRowPhotoId(0);
    qint32 frameItem = 0;
    ASSERT_TRUE(doc()->GetPageStore()->FindXmlLink(photoId, frameItem) && frameItem) << "the first photo is placed in no frame";
    const QString drawing = TestEnv::root() + QStringLiteral("/mamezu.png");
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(drawing));
    }
    // Values a column or two wider than the usual 9 and 4 bytes.
    const TypedPoint points[] = {{"P1", "12345.678", "12345.685", "-0.007"},
                                 {"P2", "2345.6789", "2345.6712", "-0.0077"},
                                 {"P3", "345.678", "345.680", "0.002"}};
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        QAction* link = nullptr;
        for (QAction* a : screen.findChildren<QAction*>())
            if (a->text() == QStringLiteral("出来形リンク(&L)...")) link = a;
        ASSERT_TRUE(link);
        bool pasted = false;
        dialogs.handler = [&](QDialog* d) {
            if (d->objectName() != QLatin1String("KorbethLink")) return false;
            auto* station = d->findChild<QLineEdit*>(QStringLiteral("station"));
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("drawingName"));
            auto* file = d->findChild<QLineEdit*>(QStringLiteral("drawingFile"));
            auto* table = d->findChild<QTableWidget*>(QStringLiteral("points"));
            EXPECT_TRUE(station && name && file && table);
            if (!station || !name || !file || !table) return false;
            QTest::keyClicks(station, QStringLiteral("No.12+5.0"));
            name->clear();
            name->insert(QStringLiteral("横断図A"));
            QTest::keyClicks(file, drawing);
            if (table->rowCount() < 3) table->setRowCount(3);
            for (int r = 0; r < 3; ++r) {
                typeInCell(table, r, 0, QString::fromUtf8(points[r].name));
                typeInCell(table, r, 1, QString::fromUtf8(points[r].design));
                typeInCell(table, r, 2, QString::fromUtf8(points[r].measured));
                if (table->columnCount() > 3) {
                    if (QTableWidgetItem* item = table->item(r, 3)) item->setText(QString());
                    typeInCell(table, r, 3, QString::fromUtf8(points[r].difference));
                }
            }
            // Station, work type, title and three points wrap at the frame's width: more lines than
            // the frame has. The user is told and nothing is written.
            messages.clear();
            EXPECT_TRUE(clickButton(d, QStringLiteral("貼り付け")));
            EXPECT_EQ(messages, QStringList{QStringLiteral("貼り付け行数が足りません！\n検測点の選択、貼り付け設定を確認してください。")});
            // Without the header rows (as 出来形貼り付け設定 stores it) the points fit, wrapped.
            SaveProfileSetting(AppProfileName(), QStringLiteral("Korbeth"), QStringLiteral("貼り付け設定値"), QStringLiteral("0"));
            messages.clear();
            pasted = clickButton(d, QStringLiteral("貼り付け"));
            EXPECT_FALSE(messages.join(u'|').contains(QStringLiteral("貼り付け行数が足りません"))) << messages.join(u'|').toStdString();
            EXPECT_TRUE(clickButton(d, QStringLiteral("閉じる")));
            return true;
        };
        link->trigger();
        settle();
        dialogs.handler = {};
        EXPECT_TRUE(pasted) << dialogs.shown.join(u'|').toStdString();
    }));
    // The pasted drawing is titled with the 豆図名 typed.
    CWorkPhotoStore* store = app->GetWorkPhotoStore();
    ASSERT_TRUE(store);
    QStringList titles;
    for (int slot = 2; slot < 6; ++slot) {
        PictureInfo info;
        info.PhotoID = QString::number(photoId);
        info.Slot = slot;
        store->ReadPictureInfo(&info);
        if (!info.File.isEmpty()) titles << info.Title;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("横断図A"))) << titles.join(u'|').toStdString();

    // Saved and printed: the page's text holds every name and value whole.
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
    dialogs.handler = nullptr;
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils (scripts/install-deps.sh) has pdftotext";
    const QString pdf = TestEnv::root() + QStringLiteral("/asbuilt.pdf");
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral(PRINTALBUM_EXE), {QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--dpi"), QStringLiteral("150"),
                                                         doc()->GetAlbumFolder(), pdf},
                        &output))
        << output.toStdString();
    QString text;
    ASSERT_TRUE(RunTool(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text));
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const TypedPoint& p : points)
        for (const char* value : {p.name, p.design, p.measured, p.difference})
            EXPECT_TRUE(words.contains(QString::fromUtf8(value))) << value << "\n" << text.toStdString();
}

// 豆図 on the detail screen: its file chooser opens among the user's pictures, not in the
// program's folder among the program's own pictures.
TEST_F(AsBuiltPasteRoad, TheSmallDrawingChooserOpensOutsideTheProgramFolder)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    QString opened;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        QPushButton* button = nullptr;
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("豆図")) button = b;
        ASSERT_TRUE(button && button->isEnabled());
        dialogs.handler = [&](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            if (!files) return false;
            opened = QDir::cleanPath(files->directory().absolutePath());
            files->reject();
            return true;
        };
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        dialogs.handler = {};
    }));
    ASSERT_FALSE(opened.isEmpty()) << dialogs.shown.join(u'|').toStdString();
    const QString program = QDir::cleanPath(ProgramFolder());
    EXPECT_FALSE(opened == program || opened.startsWith(program + u'/')) << opened.toStdString();
}
