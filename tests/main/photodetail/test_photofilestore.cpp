// The detail screen and the album's photo file store: whatever the screen writes, creates or
// deletes in the album folder is brought back by the document's discard.
#include "brightnessdlg.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "photoeditdlg.h"
#include "photopreviewpane.h"
#include "phototextpane.h"
#include "picturetestutil.h"
#include "testenv.h"
#include "vidavudoc.h"

#include <QDir>
#include <QDirIterator>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace picturetest;

namespace {

class SeamPane : public CPhotoPreviewPane {
public:
    using CPhotoPreviewPane::CPhotoPreviewPane;
    int brightness = 0;
    std::function<int(CPhotoEditDlg&)> edit;

protected:
    int RunBrightnessDialog(CBrightnessDlg& dlg) override
    {
        dlg.SetValues(brightness, 0, 100);
        return QDialog::Accepted;
    }
    int RunEditDialog(CPhotoEditDlg& dlg) override { return edit ? edit(dlg) : int(QDialog::Rejected); }
};

// Every file of the album folder and its "small" folder (not the undo folder) with its bytes.
std::map<QString, QByteArray> albumFileBytes(const QString& album)
{
    std::map<QString, QByteArray> files;
    for (const QString& sub : {QString(), QStringLiteral("small")}) {
        QDir dir(QDir(album).filePath(sub));
        for (const QString& name : dir.entryList(QDir::Files)) files[QDir(sub).filePath(name)] = readFile(dir.filePath(name));
    }
    return files;
}

struct Stage {
    CPhotoDetailDlg* screen;
    SeamPane* pane;
    CPhotoTextPane* text;
    QString album;
};

}  // namespace

TEST(PhotoDetailFileStore, EveryFileChangeIsUndoneByTheAlbumsDiscard)
{
    struct Case {
        const char* name;
        std::function<void(Stage&)> change;
    };
    const Case cases[] = {
        {"quarter turn", [](Stage& s) { s.pane->Rotate(9000); }},
        {"brightness burnt in at close",
         [](Stage& s) {
             s.pane->brightness = 40;
             s.pane->AdjustBrightness();
             s.pane->SaveAdjustedPhoto();
         }},
        {"edit window saves over the photo",
         [](Stage& s) {
             s.pane->edit = [](CPhotoEditDlg& dlg) {
                 if (!dlg.InitDialog()) return int(QDialog::Rejected);
                 dlg.RotateRight();
                 MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
                 dlg.CloseWindow();
                 MessageBoxScript::clear();
                 return dlg.result();
             };
             s.pane->EditPhoto();
         }},
        {"turn taken back by undo",
         [](Stage& s) {
             s.pane->Rotate(-9000);
             s.pane->Rotate(-9000);
             PhotoUndoEntry e;
             ASSERT_GT(s.screen->UndoLog().PopEntry(e), 0);
             ASSERT_TRUE(s.pane->UndoFileEntry(e));
         }},
        {"text row written (new file) and rewritten (existing file)",
         [](Stage& s) {
             s.text->SetPhotoId(7);
             s.text->SetUpUnlinkedRow();
             s.text->ShowCurrentRow();
             s.text->editor()->textCursor().insertText(QStringLiteral("床掘り完了"));
             s.text->editor()->document()->setModified(true);
             s.text->SaveCurrentRow();
             s.text->SetPhotoId(8);
             s.text->SetUpUnlinkedRow();
             s.text->ShowCurrentRow();
             s.text->editor()->textCursor().insertText(QStringLiteral("追記"));
             s.text->editor()->document()->setModified(true);
             s.text->SaveCurrentRow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString album = TestEnv::makeFolder(QStringLiteral("filestore_%1").arg(&c - cases));
        const QString photo = makeJpeg(album + "P1.jpg", {240, 160});
        QDir(album).mkpath(QStringLiteral("small"));
        ASSERT_TRUE(saveJpeg(QImage(photo).scaled(120, 80), album + "small/S_P1.jpg"));
        ASSERT_TRUE(writeFile(album + "8_1.rtf", "{\\rtf1\\ansi old text\\par}"));
        ASSERT_TRUE(writeFile(album + "album.ZAZOREDOZI", "db"));  // an album has its database
        const auto before = albumFileBytes(album);

        CVidavuDoc doc;
        doc.SetAlbumFolder(QDir::cleanPath(album));
        doc.SetExifWarningOff(1);  // the edits' warning was turned off earlier
        ASSERT_EQ(doc.BeginPhotoFileStore(), 1);
        {
            CPhotoDetailDlg screen(&doc, album);
            screen.UndoPaths().SetAlbumFolder(album);
            screen.UndoPaths().PrepareUndoFolder();
            auto* pane = new SeamPane(&screen, &screen);
            pane->resize(480, 400);
            auto* text = new CPhotoTextPane(&screen, &screen);
            Stage stage{&screen, pane, text, album};
            pane->SetPhotoId(1);
            pane->SetImageKind(1);
            pane->SetPhotoPath(photo);
            pane->ShowPhoto();
            c.change(stage);
            EXPECT_NE(albumFileBytes(album), before) << "the change reached the album folder";
        }
        ASSERT_EQ(doc.DiscardPhotoFileStore(), 1);
        const auto after = albumFileBytes(album);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name.toStdString();
    }
}
