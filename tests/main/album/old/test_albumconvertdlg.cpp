// The old-album conversion dialog over an old data folder made by the test and a converter
// stand-in script written into the program folder.
#include "albumconvertdlg.h"

#include "commandids.h"
#include "vidavudoc.h"
#include <QApplication>
#include <QTimer>

#include "cp932.h"

#include "resourcestrings.h"
#include "docfixture.h"
#include "oldfixture.h"
#include "historycombobox.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "shotcheck.h"
#include "stringtable.h"
#include "testenv.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using oldtest::writeFile;

// Runs the conversion dialog from its input fields to the files it leaves, against real files on
// disk. SetUp writes an index, three album files and an embedded object as old data, and puts a
// shell script where the dialog looks for the converter. The script notes its arguments and may
// leave a result file, so a test can check both what was passed and how the dialog judges the
// outcome. Most tests fill the dialog through prepare(), call accept() or ValidateInput(), then
// compare the scripted message boxes and folder snapshots taken before and after. The last test
// uses another fixture and drives the dialog through the document's command.
class OldAlbumConvert : public ::testing::Test {
protected:
    // Has to stand being run more than once in a test: the input check table calls it again for
    // each row to undo what the row before wrote.
    void SetUp() override
    {
        // The texts have to be registered before a test asks StringTable::text for the message it
        // expects.
        RegisterMainProgramStrings();
        { COldAlbumConvertDlg registersItsTexts; }
        oldData = TestEnv::makeFolder(QStringLiteral("old data"));
        // The folder name comes with a closing slash. oldData keeps it, so "RURIRA/..." is
        // appended directly; dest drops it, so paths below dest start with their own slash.
        dest = TestEnv::makeFolder(QStringLiteral("converted")).chopped(1);
        // The index is code page 932 text, as the old version wrote it.
        writeFile(oldData + "RURIRA/PHOTIDX.ini",
                  cp932::encode(QStringLiteral("[PHOTIDX]\r\nCount=3\r\nA001,第一工区,護岸工\r\nA002=第二工区=舗装工\r\nA003,第一工区,橋梁工\r\n")));
        // A001 has two album files, which lets a test tell the one named to the converter from the
        // ones merely copied. A002 has an index line but no folder, so it serves for the tree and
        // not for a conversion.
        writeFile(oldData + "RURIRA/A001/K10100.ZAZOREDOZI", "old album 00");
        writeFile(oldData + "RURIRA/A001/K10101.ZAZOREDOZI", "old album 01");
        writeFile(oldData + "RURIRA/A001/obj1.ole", "old object");
        writeFile(oldData + "RURIRA/A003/K30100.ZAZOREDOZI", "old album");
        installConverter();
    }
    // The folder browser is set on the class, not on one dialog, so it would stay in force for the
    // tests that follow.
    void TearDown() override { COldAlbumConvertDlg::SetFolderBrowser({}); }

public:

    // Records its arguments one a line; writes its result file unless "converter-fails" exists.
    void installConverter()
    {
        const QString path = COldAlbumConvertDlg::ConverterPath();
        writeFile(path, "#!/bin/sh\n"
                        "dir=$(dirname \"$0\")\n"
                        "printf '%s\\n' \"$@\" > \"$dir/args.txt\"\n"
                        "[ -f \"$dir/converter-fails\" ] || echo done > \"$dir/Morvok.ini\"\n");
        // setPermissions replaces the whole set. Execute lets the script be started, and write
        // lets a second SetUp overwrite it.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Reads back what the script printed beside itself, one argument a line. The list is empty
    // when the script has left no args.txt.
    QStringList converterArguments() const
    {
        QFile f(TestEnv::programFolder() + "/args.txt");
        if (!f.open(QIODevice::ReadOnly)) return {};
        // The text ends in a newline, so a plain split would add an empty last entry: "a\nb\n" has
        // to give two arguments, not three. An empty argument would be dropped as well.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The dialog shown on the old data, the album of the group and name chosen, the destination
    // and the album name filled in.
    void prepare(COldAlbumConvertDlg& dlg, const QString& album, const QString& name)
    {
        dlg.show();
        // The source comes first because its text is what fills the album tree searched next.
        dlg.sourceCombo()->setEditText(oldData);
        // Albums are children of their group items, hence the recursive search. The name has to
        // match exactly one item, or the choice would be ambiguous.
        const QList<QTreeWidgetItem*> found = dlg.albumTree()->findItems(album, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        dlg.albumTree()->setCurrentItem(found.first());
        dlg.destinationCombo()->setEditText(dest);
        // Set after the album is chosen, because choosing one writes its own name into this field
        // and would replace the caller's.
        dlg.albumNameEdit()->setText(name);
    }
    QString oldData, dest;
};

}  // namespace

TEST_F(OldAlbumConvert, TheIndexIsShownByGroupAndTheChosenAlbumIsCopiedAndConverted)
{
    COldAlbumConvertDlg dlg;
    dlg.SetDestinationFolder(dest);
    dlg.resize(520, 480);
    dlg.show();
    dlg.sourceCombo()->setEditText(oldData);
    QTreeWidget* tree = dlg.albumTree();
    // Three index lines give two groups: A001 and A003 share the first, A002 has the second. The
    // A002 line is separated by equals signs instead of commas and must be read the same way.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("第一工区"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("護岸工"));
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("橋梁工"));
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("舗装工"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(dlg.albumNameEdit()->text(), QStringLiteral("護岸工"));
    EXPECT_EQ(dlg.destinationCombo()->currentText(), dest);

    // The dialog as the user sees it, the album chosen.
    const QImage shot = dlg.grab().toImage();
    // QImage::save does not create missing folders.
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    shot.save(QStringLiteral(RZ_SCREENSHOT_DIR "/old-album-convert.png"));
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.sourceCombo(), dlg.albumTree(), dlg.destinationCombo(), dlg.albumNameEdit(),
                                                      dlg.findChild<QPushButton*>("c1"), dlg.findChild<QPushButton*>("c2"),
                                                      dlg.findChild<QPushButton*>("c1089"), dlg.findChild<QPushButton*>("c1092")})
        EXPECT_TRUE(shot::VisibleInside(w, &dlg));
    EXPECT_TRUE(shot::CaptionShown(&dlg, QStringLiteral("旧バージョンデータ")));
    EXPECT_TRUE(shot::CaptionShown(&dlg, QStringLiteral("アルバム名:")));
    const QRect treeRect = shot::rectIn(tree->viewport(), &dlg);
    EXPECT_TRUE(shot::HasInk(shot, treeRect, tree->viewport()->palette().color(QPalette::Base)));

    // A name with a comma and a blank reaches the converter whole, as its own argument.
    const QString name = QStringLiteral("護岸工,第1 期");
    dlg.albumNameEdit()->setText(name);
    // Taken before the conversion, to show afterwards that the old data was read and left
    // unchanged.
    const QMap<QString, QString> oldBefore = docfixture::snapshot(oldData);
    dlg.accept();
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << MessageBoxScript::shownTexts().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const QString album = dest + '/' + name;
    EXPECT_EQ(dlg.GetResultPath(), album + ".zaz");
    // The script prints one argument a line, so a name split at its comma or blank would show up
    // as extra entries. The converter gets the new folder, the first album file and the control
    // file's name; K10101 is not passed but must still be copied.
    EXPECT_EQ(converterArguments(), (QStringList{album, "K10100.ZAZOREDOZI", "Control_Velmora.xml"}));
    EXPECT_TRUE(QFileInfo(album + "/K10101.ZAZOREDOZI").isFile());
    EXPECT_TRUE(QFileInfo(album + "/obj1.ole").isFile());
    // Neither this file nor album.chk is in the old data or written by the script, so the dialog
    // has to make them.
    EXPECT_TRUE(QFileInfo(album + "/album.pck").isFile());
    EXPECT_TRUE(QFileInfo(album + "/album.chk").isFile());
    EXPECT_EQ(QFileInfo(album + ".zaz").size(), 0);
    EXPECT_EQ(docfixture::snapshot(oldData), oldBefore);
    // The old data folder went into its history.
    EXPECT_EQ(dlg.sourceCombo()->entries().value(0), QDir::cleanPath(oldData));
}

// A result file left by an earlier conversion is no success of this one: the copy is taken away.
TEST_F(OldAlbumConvert, OnlyAResultFileWrittenByThisRunCounts)
{
    writeFile(TestEnv::programFolder() + "/converter-fails", "");
    writeFile(COldAlbumConvertDlg::ConverterResultPath(), "done\n");
    QFile stale(COldAlbumConvertDlg::ConverterResultPath());
    // The time can be set only on an open file, and ReadWrite keeps the content where WriteOnly
    // would cut it to nothing.
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    // One day back makes the file clearly older than the run, so its mere existence cannot pass
    // for a result.
    ASSERT_TRUE(stale.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    stale.close();
    COldAlbumConvertDlg dlg;
    prepare(dlg, QStringLiteral("護岸工"), QStringLiteral("護岸工"));
    dlg.accept();
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{StringTable::text(IDS_ALBUM_CONVERT_FAILED)});
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.GetResultPath().isEmpty());
    // Three recorded arguments show that the failure comes from the missing new result file and
    // not from a converter that did not start.
    EXPECT_EQ(converterArguments().size(), 3);  // it did run
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/護岸工")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/護岸工.zaz")));

    // The same converter writing its file this time is a success.
    QFile::remove(TestEnv::programFolder() + "/converter-fails");
    MessageBoxScript::clearShown();
    // The same dialog is accepted again with its fields as they were. No overwrite question may
    // appear now, which also shows that the failed copy was cleared away.
    dlg.accept();
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << MessageBoxScript::shownTexts().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// After the converter every embedded object of the album is written anew with its picture
// beside it; content that is never taken in (an archive) stays as it was, without a picture.
TEST_F(OldAlbumConvert, EmbeddedObjectsAreWrittenAnewWithTheirPictures)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    // The file is named as an object but holds plain PNG bytes, so the picture has to come from
    // the content and not from the ending.
    writeFile(oldData + "RURIRA/A001/obj2.ole", png);
    // The length counts 23 characters and the closing zero byte of the literal; it has to be
    // changed together with the text.
    const QByteArray archive("PK\x03\x04 not to be unpacked", 24);
    writeFile(oldData + "RURIRA/A001/obj3.ole", archive);
    COldAlbumConvertDlg dlg;
    prepare(dlg, QStringLiteral("護岸工"), QStringLiteral("護岸工"));
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << MessageBoxScript::shownTexts().join('|').toStdString();
    const QString album = dest + QStringLiteral("/護岸工/");
    const QImage picture(album + "obj2.JPG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(40, 30));
    // JPEG is lossy, so the centre of the 40 by 30 picture is held to bounds instead of pure red
    // (255, 0, 0).
    const QColor middle = picture.pixelColor(20, 15);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    QFile object(album + "obj2.ole");
    ASSERT_TRUE(object.open(QIODevice::ReadOnly));
    EXPECT_EQ(object.readAll(), png);
    EXPECT_FALSE(QFileInfo::exists(album + "obj3.JPG"));
    QFile kept(album + "obj3.ole");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), archive);
}

// The converter is another maker's program: without it the program says so and an album
// already at the destination is not touched.
TEST_F(OldAlbumConvert, WithoutTheConverterNothingChanges)
{
    QFile::remove(COldAlbumConvertDlg::ConverterPath());
    // A file name the old album does not have: if the destination were cleared or copied over, the
    // snapshot would differ.
    writeFile(dest + QStringLiteral("/護岸工/K99900.ZAZOREDOZI"), "current album");
    writeFile(dest + QStringLiteral("/護岸工.zaz"), "current settings");
    const QMap<QString, QString> before = docfixture::snapshot(dest);
    COldAlbumConvertDlg dlg;
    prepare(dlg, QStringLiteral("護岸工"), QStringLiteral("護岸工"));
    dlg.accept();
    // The overwrite question (answered yes), then the refusal.
    ASSERT_EQ(MessageBoxScript::shown().size(), 2);
    EXPECT_TRUE(MessageBoxScript::shown()[1].text.contains(QStringLiteral("Morvane")));
    EXPECT_EQ(MessageBoxScript::shown()[1].icon(), unsigned(MB_ICONERROR));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(docfixture::snapshot(dest), before);
}

TEST_F(OldAlbumConvert, InputIsCheckedInOrderBeforeAnythingIsMade)
{
    // One wrong input. setUp spoils a dialog that is otherwise filled in correctly, message is the
    // one text expected, and focus is the object name of the field that must then have the
    // keyboard focus.
    struct Case {
        const char* name;
        std::function<void(OldAlbumConvert&, COldAlbumConvertDlg&)> setUp;
        QString message;
        const char* focus;
    };
    const Case cases[] = {
        {"no old data folder", [](OldAlbumConvert&, COldAlbumConvertDlg& d) { d.sourceCombo()->setEditText(QStringLiteral("  ")); },
         StringTable::text(62521), "c1088"},
        {"an index with its two first lines only",
         [](OldAlbumConvert& t, COldAlbumConvertDlg& d) {
             // The tree was filled from the index on disk before this write, so it has to be
             // refreshed to see the new content.
             writeFile(t.oldData + "RURIRA/PHOTIDX.ini", "[PHOTIDX]\r\nCount=0\r\n");
             d.RefreshAlbumTree();
         },
         StringTable::text(62522), "c1088"},
        {"a damaged index",
         [](OldAlbumConvert& t, COldAlbumConvertDlg& d) {
             // The folder part of the line climbs out of the old data folder. Such a line counts
             // as damage, and the usual message gets a second line naming the index.
             writeFile(t.oldData + "RURIRA/PHOTIDX.ini", "[PHOTIDX]\r\nCount=1\r\n../../etc,g,name\r\n");
             d.RefreshAlbumTree();
         },
         StringTable::text(62522) + QStringLiteral("\n(RURIRA/PHOTIDX.ini の内容が壊れています。)"), "c1088"},
        {"a group chosen",
         [](OldAlbumConvert&, COldAlbumConvertDlg& d) { d.albumTree()->setCurrentItem(d.albumTree()->topLevelItem(0)); },
         StringTable::text(62523), "c1088"},
        {"no destination", [](OldAlbumConvert&, COldAlbumConvertDlg& d) { d.destinationCombo()->setEditText(QString()); },
         StringTable::text(62524), "c1091"},
        {"an album name that is a path",
         [](OldAlbumConvert&, COldAlbumConvertDlg& d) { d.albumNameEdit()->setText(QStringLiteral("../up")); },
         StringTable::text(62525), "c1110"},
        {"the source itself in other letters",
         [](OldAlbumConvert& t, COldAlbumConvertDlg& d) {
             // Destination and name together give RURIRA/a001, which differs from the source
             // RURIRA/A001 only in case and must still be taken for the same album.
             d.destinationCombo()->setEditText(t.oldData + "RURIRA");
             d.albumNameEdit()->setText(QStringLiteral("a001"));
         },
         StringTable::text(62527), "c1091"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        MessageBoxScript::clearShown();
        COldAlbumConvertDlg dlg;
        prepare(dlg, QStringLiteral("護岸工"), QStringLiteral("護岸工"));
        c.setUp(*this, dlg);
        // Taken after the row's own changes, so that what differs later can only come from the
        // check itself.
        const QMap<QString, QString> before = docfixture::snapshot(TestEnv::root());
        EXPECT_FALSE(dlg.ValidateInput());
        EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{c.message});
        QWidget* focus = dlg.findChild<QWidget*>(QString::fromLatin1(c.focus));
        ASSERT_TRUE(focus);
        // An editable combo box passes the focus to the line edit inside it, so a focused child
        // counts too.
        EXPECT_TRUE(dlg.focusWidget() == focus || focus->isAncestorOf(dlg.focusWidget())) << c.focus;
        EXPECT_EQ(docfixture::snapshot(TestEnv::root()), before);
    }
}

// An album a program has open (its lock taken) is never cleared to make room for the result,
// not even when the user would agree to overwrite it.
TEST_F(OldAlbumConvert, AnOpenAlbumIsNeverTheDestination)
{
    writeFile(dest + QStringLiteral("/護岸工/K99900.ZAZOREDOZI"), "current album");
    writeFile(dest + QStringLiteral("/護岸工/album.pck"), "");
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of a converter process should one
    // be started.
    const int fd = ::open(QFile::encodeName(dest + QStringLiteral("/護岸工/album.pck")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock belongs to the opened file, not to the process, so a second open in this same process
    // still meets the lock. LOCK_NB makes a failure show at once instead of hanging the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QMap<QString, QString> before = docfixture::snapshot(dest);
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    MessageBoxScript::clearShown();
    COldAlbumConvertDlg dlg;
    prepare(dlg, QStringLiteral("護岸工"), QStringLiteral("護岸工"));
    dlg.accept();
    // The refusal is the single message: the overwrite question is not even asked, though the
    // script would answer yes.
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{StringTable::text(62572)});
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(docfixture::snapshot(dest), before);
    ::close(fd);
}

TEST_F(OldAlbumConvert, AMissingDestinationIsMadeOnlyWhenTheUserAgrees)
{
    // Two levels are missing, so making the last one alone would not be enough.
    const QString missing = dest + QStringLiteral("/新しい/保存先");
    // No comes first because it leaves the folder missing; after a yes the folder would exist and
    // the question would not come again.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        MessageBoxScript::set([answer](const ShownMessage&) { return answer; });
        MessageBoxScript::clearShown();
        COldAlbumConvertDlg dlg;
        prepare(dlg, QStringLiteral("橋梁工"), QStringLiteral("橋梁工"));
        dlg.destinationCombo()->setEditText(missing);
        // The check itself makes the folder once the user agrees; accept() is not needed for it.
        EXPECT_EQ(dlg.ValidateInput(), answer == IDYES);
        EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{StringTable::text(62450)});
        EXPECT_EQ(QFileInfo(missing).isDir(), answer == IDYES);
    }
}

// The conversion command of a work without an album: the dialog converts an old album, which
// becomes the work's album and opens.
TEST_F(SampleAlbum, TheConversionCommandOpensTheConvertedAlbumAsTheWorksAlbum)
{
    // An old album whose converter leaves it as it is: a copy of the sample album.
    const QString old = TestEnv::makeFolder(QStringLiteral("old data"));
    copyTree(folder, old + "RURIRA/A001");
    QFile::remove(old + "RURIRA/A001/album.pck");
    writeFile(old + "RURIRA/PHOTIDX.ini", cp932::encode(QStringLiteral("[PHOTIDX]\r\nCount=1\r\nA001,第一工区,護岸工\r\n")));
    const QString dest = TestEnv::makeFolder(QStringLiteral("converted")).chopped(1);
    const QString converter = COldAlbumConvertDlg::ConverterPath();
    writeFile(converter, "#!/bin/sh\necho done > \"$(dirname \"$0\")/Morvok.ini\"\n");
    QFile(converter).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The work's own album is taken away after it was copied, so the work has none when the
    // command runs.
    QFile::remove(info);
    QDir(folder).removeRecursively();

    CVidavuDoc* doc = newDoc();
    DocumentFileHost host;
    host.sharedFolder = [this] { return shared; };
    host.openDocumentFile = [doc](const QString& path) { return doc->OnOpenDocument(path); };
    CVidavuDoc::SetFileCommandHost(host);
    bool shown = false;
    // The command does not return while its modal dialog is open. The timer is queued beforehand
    // and fires inside the dialog's event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<COldAlbumConvertDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        shown = true;
        dlg->sourceCombo()->setEditText(old);
        // Choosing the album also fills in its name, which is why the result is later looked for
        // under that name.
        dlg->albumTree()->setCurrentItem(dlg->albumTree()->topLevelItem(0)->child(0));
        dlg->destinationCombo()->setEditText(dest);
        dlg->accept();
        // A refused accept leaves the dialog open, and the command would then wait for ever.
        if (dlg->isVisible()) dlg->reject();
    });
    EXPECT_TRUE(doc->runCommand(ID_CONVERT_LEGACY_DATA));
    // The host is kept by the class, and its functions refer to this test's document and fixture.
    CVidavuDoc::SetFileCommandHost({});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    // The document has the work's own album path, not the path in the chosen destination.
    EXPECT_EQ(doc->GetPathName(), info);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_TRUE(doc->IsNotYetIndexed());
    // The converted album stays where it was made.
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/護岸工.zaz")).isFile());
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/護岸工")).isDir());
    doc->SetModifiedFlag(false);
    doc->SaveModified();
}
