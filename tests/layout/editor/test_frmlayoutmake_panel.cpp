// The editor's property panel: the header content list with the header library and the header
// command, the XML-link pages with a layout's links, and a text box's rows on the paper.
#include "editingfixture.h"
#include "headerlibraryfixture.h"

#include "frmlayoutmake.h"
#include "frmhlayoutmake.h"
#include "frmselecthead.h"
#include "frmlayoutchoice.h"
#include "layoututil.h"
#include "modalrun.h"
#include "layoutheaderlibrary.h"
#include "shotcheck.h"
#include "programfolder.h"

#include <QBuffer>

#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <functional>

using namespace layoutedit;

namespace {

struct Panel : HeaderLibraryRun {
    std::unique_ptr<frmLayoutMake> open(int index, const QString& name)
    {
        auto f = std::make_unique<frmLayoutMake>(l, userFolder());
        f->setSet_Index(index);
        f->setSet_Name(name);
        EXPECT_TRUE(f->BeginLayoutEdit()) << shownTexts().join(QLatin1Char('|')).toStdString();
        f->show();
        return f;
    }
    // The editor made the active window, as a click on it makes it: keys go to it.
    static void activate(frmLayoutMake& f)
    {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    // The header tab shown by a click on it and the header list's entry picked from its popup.
    static void pickHeader(frmLayoutMake& f, int entry)
    {
        QTabBar* tabs = f.panel()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        pickInPopup(f.headerContentList(), entry);
    }
    void TearDown() override
    {
        frmLayoutMake::SetHeaderChooserRunner({});
        HeaderLibraryRun::TearDown();
    }
    static QImage shot(frmLayoutMake& f, const QString& name)
    {
        const QImage image = f.grab().toImage();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        image.save(QStringLiteral(SCREENSHOT_DIR) + QLatin1Char('/') + name);
        return image;
    }
    // Where a paper rectangle in millimetres lies on the window's picture.
    static QRect onShot(frmLayoutMake& f, double l, double t, double r, double b)
    {
        auto* view = f.findChild<QGraphicsView*>(QStringLiteral("fraBack"));
        const QRectF paper = f.paper().paperRect();
        const double s = f.paper().paperScale();
        const QRectF scene(paper.left() + l * s, paper.top() + t * s, (r - l) * s, (b - t) * s);
        return view->mapFromScene(scene).boundingRect().translated(shot::rectIn(view->viewport(), &f).topLeft());
    }
    static QStringList entries(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i) + QLatin1Char('=') + c->itemData(i).toString();
        return out;
    }
    void logoLibrary()
    {
        QDir().mkpath(userFolder() + QStringLiteral("/STPIC"));
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(QColor(0, 160, 0));
        ASSERT_TRUE(logo.save(userFolder() + QStringLiteral("/STPIC/SPH00101.png")));
        header(userFile(), 1, QStringLiteral("写真帳"), 5, 0, 185, 20);
        table(userFile(), 1, 1, 100, 1, 175, 19, 25);
        row(userFile(), 1, 1, 1, 9, QStringLiteral("工種"));
        row(userFile(), 1, 1, 2, 9, QStringLiteral("測点"));
        picture(userFile(), 1, 1, QStringLiteral("\\STPIC\\SPH00101.png"), 2, 2, 32, 17);
        header(templateFile(), 30001, QStringLiteral("標準"), 0, 0, 180, 15);
    }
    // The logo library and a header 赤 (2) whose picture is SPH00201.png.
    void redHeaderLibrary()
    {
        logoLibrary();
        QImage red(60, 30, QImage::Format_RGB32);
        red.fill(QColor(200, 0, 0));
        ASSERT_TRUE(red.save(userFolder() + QStringLiteral("/STPIC/SPH00201.png")));
        header(userFile(), 2, QStringLiteral("赤"), 5, 0, 185, 20);
        picture(userFile(), 2, 1, QStringLiteral("\\STPIC\\SPH00201.png"), 2, 2, 32, 17);
    }
    // Layout 101 saved in the editor with the header list's entry picked.
    void savedWithHeader(int entry)
    {
        ASSERT_TRUE(l.SetLayoutDBLock());
        auto f = open(indexOf(1), QStringLiteral("x"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, entry);
        MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : IDYES; });
        f->ConfirmQuit();
        ASSERT_TRUE(f->Saved());
    }
    // A file of the server's common database fetched: where it now is, empty when it is not there.
    static QString fromServer(int table, const QString& name)
    {
        const QString db = QString::fromLatin1(kZaVEUserCommonDb);
        const QString to = TestEnv::root() + QStringLiteral("/from-server.bin");
        QFile::remove(to);
        ZaVEOpen(db);
        ZaVETblOpen(db, table);
        const int r = ZaVEFileDownLoad(db, table, name, to);
        ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
        return r == ZAVE_OK ? to : QString();
    }
    // In the run started by killedRun: the parent's program folder and server, and layout 101 of
    // run's library opened in the editor f, made the active window.
    static void openInKilledRun(const QString& parent, const QByteArray& launch, bool lock, Layout& run, std::unique_ptr<frmLayoutMake>& f)
    {
        qputenv("RZ_SETTINGS_ROOT", (parent + QStringLiteral("/settings")).toLocal8Bit());
        qputenv("RZ_SERVER_ROOT", (parent + QStringLiteral("/server")).toLocal8Bit());
        SetProgramFolder(parent + QStringLiteral("/program"));
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(parent + QStringLiteral("/program"));
        ASSERT_EQ(ZaVESetMenuRegPath(QString::fromUtf8(launch)), ZAVE_OK);
        ASSERT_TRUE(run.OpenLayoutDB());
        if (lock) ASSERT_TRUE(run.SetLayoutDBLock());
        QStringList names;
        run.GetLayoutNM(names);
        int index = -1;
        for (size_t i = 0; i < run.entries().size(); ++i)
            if (run.entries()[i].LayoutCD == 101) index = int(i);
        ASSERT_GE(index, 0);
        f = std::make_unique<frmLayoutMake>(run, parent + QStringLiteral("/program/User"));
        f->setSet_Index(index);
        f->setSet_Name(QStringLiteral("x"));
        ASSERT_TRUE(f->BeginLayoutEdit());
        f->show();
        ASSERT_NO_FATAL_FAILURE(activate(*f));
    }
    // This test run again in a child that ends killed: told this run's root and the launch file
    // through the variables named <prefix>_ROOT and <prefix>_LAUNCH.
    void killedRun(const QString& prefix)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(prefix + QStringLiteral("_ROOT"), TestEnv::root());
        env.insert(prefix + QStringLiteral("_LAUNCH"), launchPath);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        TestEnv::startThisTestInChild(child, env);
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
    // The next start of the layout program: its library opened and shut.
    static void nextStart()
    {
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
        Layout next;
        ASSERT_TRUE(next.OpenLayoutDB());
        next.CloseLayoutDB();
    }
};

const QColor kGreen(0, 160, 0);
}  // namespace

// The header content list: the fixed contents, then the library's headers. Choosing a library
// header gives the layout its own copy, pictures included, and the paper shows it; choosing a
// fixed content takes it away. A saved layout opens with its header chosen again.
TEST_F(Panel, HeaderContentListCopiesTheChosenLibraryHeader)
{
    logoLibrary();
    {
        // Bytes past the picture's end, as some programs leave them: a copy keeps every byte.
        QFile logo(userFolder() + QStringLiteral("/STPIC/SPH00101.png"));
        ASSERT_TRUE(logo.open(QIODevice::Append));
        logo.write("trailing bytes");
    }
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("写真帳の頁"));
    QComboBox* list = f->headerContentList();
    EXPECT_EQ(entries(list), (QStringList{QStringLiteral("（なし）=3"), QStringLiteral("n/m=1"), QStringLiteral("n=2"), QStringLiteral("日付=4"),
                                          QStringLiteral("会社名=5"), QStringLiteral("工事名=6"), QStringLiteral("ユーザー指定=7"),
                                          QStringLiteral("標準=30101"), QStringLiteral("写真帳=101")}));
    // The template's header line has its own text, no fixed content.
    EXPECT_EQ(list->currentText(), QStringLiteral("ユーザー指定"));
    EXPECT_FALSE(f->editLayout().header.present);

    list->setCurrentIndex(8);
    const LayoutHeaderCopy& h = f->editLayout().header;
    ASSERT_TRUE(h.present);
    EXPECT_EQ(h.name, QStringLiteral("写真帳"));
    EXPECT_EQ(h.tables.size(), 1u);
    ASSERT_EQ(h.pictures.size(), 1u);
    EXPECT_EQ(h.pictures[0].fileName, QStringLiteral("\\STPIC\\SPL10101.png")) << "named after the code the layout is saved under";
    EXPECT_EQ(QImage(userFolder() + QStringLiteral("/STPIC/SPL10101.png")).pixelColor(3, 3), kGreen);
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(userFolder() + QStringLiteral("/STPIC/SPL10101.png")), bytes(userFolder() + QStringLiteral("/STPIC/SPH00101.png")))
        << "copied byte for byte";
    const LiteralItem* line = f->editLayout().literal(1, 10);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->format.isEmpty()) << "a library header is no fixed content";
    EXPECT_FALSE(f->findChild<QComboBox*>(QStringLiteral("cmbData03_01"))->isEnabled());

    f->panel()->setCurrentIndex(1);
    QImage image = shot(*f, QStringLiteral("layout_editor_header_list.png"));
    EXPECT_TRUE(shot::HasColour(image, onShot(*f, 5 + 8, 5, 5 + 26, 12), kGreen, 40)) << "the header's picture on the paper";
    EXPECT_TRUE(shot::ControlsShown(f->findChild<QWidget*>(QStringLiteral("fraStbFrame3")), f.get(), image));
    EXPECT_TRUE(shot::HasInk(image, shot::rectIn(list, f.get()).adjusted(4, 4, -24, -4), Qt::white)) << "the chosen header's name";
    // The template's footer line, the page number in the middle, as listed.
    const LiteralItem* foot = f->editLayout().literal(11, 99);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->format, QStringLiteral("n"));
    EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("cmbData04_02"))->currentText(), QStringLiteral("n"));
    // A single small "n" in the preview's scale: a few pixels of grey.
    EXPECT_GT(shot::inkIn(image, onShot(*f, foot->rect.left, foot->rect.top, foot->rect.right(), foot->rect.bottom()), Qt::white, 40), 0)
        << "the page number at the foot";

    list->setCurrentIndex(2);  // "n"
    EXPECT_FALSE(f->editLayout().header.present);
    EXPECT_EQ(f->editLayout().literal(1, 10)->format, QStringLiteral("n"));
    image = shot(*f, QStringLiteral("layout_editor_header_fixed.png"));
    EXPECT_FALSE(shot::HasColour(image, onShot(*f, 5 + 8, 5, 5 + 26, 12), kGreen, 40, 0.2)) << "the picture is gone";

    list->setCurrentIndex(8);
    ASSERT_TRUE(SaveEditLayout(l, f->editLayout(), 150));
    auto back = open(indexOf(150), QStringLiteral("写真帳の頁"));
    EXPECT_EQ(back->headerContentList()->currentText(), QStringLiteral("写真帳"));
    EXPECT_TRUE(back->editLayout().header.present);
    EXPECT_FALSE(back->findChild<QComboBox*>(QStringLiteral("cmbData03_01"))->isEnabled());
}

// A library header with a picture chosen in the list, then the header editor opened from the
// header command and left without saving: the layout's own copy of the picture stays, and the
// saved layout reopens with it.
TEST_F(Panel, LeavingTheHeaderEditorUnsavedKeepsTheLayoutsHeaderPictures)
{
    logoLibrary();
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("写真帳の頁"));
    ASSERT_NO_FATAL_FAILURE(activate(*f));
    pickHeader(*f, 8);
    ASSERT_EQ(f->editLayout().header.pictures.size(), 1u);
    const QString copy = userFolder() + QStringLiteral("/STPIC/") + f->editLayout().header.pictures[0].fileName.section(QLatin1Char('\\'), -1);
    ASSERT_TRUE(QFileInfo::exists(copy));

    MessageBoxScript::set([](const ShownMessage& m) { return m.text == QStringLiteral("ヘッダーデータを登録しますか？") ? IDNO : IDYES; });
    bool edited = false;
    layoutdialogs::SetModalRunner([&edited](QDialog& d) {
        if (auto* chooser = qobject_cast<frmSelectHead*>(&d)) {
            chooser->show();
            QListWidget* list = chooser->headerList();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdSelect")), Qt::LeftButton);
            QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
        } else if (auto* editor = qobject_cast<frmHLayoutMake*>(&d)) {
            editor->show();
            edited = editor->document().pictures.size() == 1;
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
        } else {
            d.hide();
        }
    });
    f->action(QStringLiteral("mnuF_Header"))->trigger();
    layoutdialogs::SetModalRunner({});
    EXPECT_TRUE(edited) << "the header editor had the library header with its picture";
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("ヘッダーデータを登録しますか？")));
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the layout's copy of the picture is kept";
    EXPECT_EQ(QImage(userFolder() + QStringLiteral("/STPIC/SPH00101.png")).pixelColor(3, 3), kGreen) << "and the library's own";

    QTest::mouseClick(f->nameBox(), Qt::LeftButton);
    f->nameBox()->selectAll();
    QTest::keyClicks(f->nameBox(), QStringLiteral("kept 1"));
    QTest::keyClick(f->nameBox(), Qt::Key_Return);
    f->ConfirmQuit();
    ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    const qint32 code = TrimAtNull(f->layoutCodeText()).toInt();
    f.reset();

    auto back = open(indexOf(code), QStringLiteral("kept 1"));
    const LayoutHeaderCopy& h = back->editLayout().header;
    ASSERT_EQ(h.pictures.size(), 1u);
    EXPECT_EQ(QImage(userFolder() + QStringLiteral("/STPIC/") + h.pictures[0].fileName.section(QLatin1Char('\\'), -1)).pixelColor(3, 3), kGreen);
    const QImage image = shot(*back, QStringLiteral("layout_editor_header_kept.png"));
    EXPECT_TRUE(shot::HasColour(image, onShot(*back, 5 + 8, 5, 5 + 26, 12), kGreen, 40)) << "the picture on the paper";
}

// A header picture that cannot be copied: its copy cannot be written (a folder stands at its
// name), or the library's file is there but is no picture, or is cut short. The header line's failure message
// with its error number, the file named; the picture is left out, the rest of the header drawn.
TEST_F(Panel, AHeaderThatCannotBeDrawnIsReported)
{
    logoLibrary();
    openLibraries();
    const QString copy = userFolder() + QStringLiteral("/STPIC/SPL10101.png"), library = userFolder() + QStringLiteral("/STPIC/SPH00101.png");
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* told;
    };
    const Case cases[] = {
        {"the copy cannot be written", [&] { ASSERT_TRUE(QDir().mkpath(copy)); },
         "ヘッダーの表示に失敗しましたErr:75\r\n固定画像「SPL10101.png」を書き込めません。"},
        {"the library's file is no picture",
         [&] {
             QDir(copy).removeRecursively();
             QFile text(library);
             ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
             text.write("not a picture\n");
         },
         "ヘッダーの表示に失敗しましたErr:481\r\n固定画像「SPH00101.png」は画像として読み込めません。"},
        {"the library's file is cut short",
         [&] {
             QImage logo(600, 300, QImage::Format_RGB32);
             logo.fill(QColor(0, 160, 0));
             QByteArray bytes;
             QBuffer buffer(&bytes);
             ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && logo.save(&buffer, "PNG"));
             QFile cut(library);
             ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
             cut.write(bytes.left(bytes.size() / 2));
         },
         "ヘッダーの表示に失敗しましたErr:481\r\n固定画像「SPH00101.png」は画像として読み込めません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.spoil());
        auto f = open(indexOf(1), QStringLiteral("写真帳の頁"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        MessageBoxScript::clearShown();
        pickHeader(*f, 8);
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        const ShownMessage& m = MessageBoxScript::shown().front();
        EXPECT_EQ(m.text, QString::fromUtf8(c.told));
        EXPECT_EQ(m.icon(), unsigned(MB_ICONSTOP));
        EXPECT_EQ(f->editLayout().header.tables.size(), 1u) << "the table is drawn";
        EXPECT_TRUE(f->editLayout().header.pictures.empty()) << "no stand-in for a picture that could not be copied";
        EXPECT_FALSE(QFileInfo(copy).isFile());
    }
}

// A layout's own copy of its header picture found cut short or overwritten with junk: opening the
// layout names the picture, as an unreadable library picture is named.
TEST_F(Panel, ALayoutsOwnHeaderPictureThatIsNoWholePictureIsNamed)
{
    logoLibrary();
    openLibraries();
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OK || m.buttons() == MB_OKCANCEL ? IDOK : IDYES; });
    {
        auto f = open(indexOf(1), QStringLiteral("元"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 8);
        f->nameBox()->setText(QStringLiteral("own"));
        f->ConfirmQuit();
        ASSERT_TRUE(f->Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
    }
    const QString copy = userFolder() + QStringLiteral("/STPIC/SPL10101.png");
    QFile own(copy);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QByteArray whole = own.readAll();
    own.close();
    ASSERT_TRUE(whole.startsWith("\x89PNG"));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"cut short", whole.left(whole.size() / 2)}, {"junk", QByteArray(whole.size(), 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write(c.bytes);
        own.close();
        MessageBoxScript::clearShown();
        auto f = open(indexOf(101), QStringLiteral("own"));
        const QString told = shownTexts().join(QLatin1Char('|'));
        EXPECT_TRUE(told.contains(QStringLiteral("固定画像「SPL10101.png」は画像として読み込めません。"))) << told.toStdString();
    }
}

// A layout taken from a user layout whose header has a picture, by 参照作成 (the editor opened
// without a name) and by ﾚｲｱｳﾄ参照, holds a copy of the picture under its own code. The original's
// header then set to (なし) takes only the original's file: both copies keep their pictures. A
// file another layout still names (as older versions shared them) stays; that layout opened
// again gets a file of its own.
TEST_F(Panel, ALayoutTakenAsReferenceOwnsItsHeaderPictures)
{
    logoLibrary();
    openLibraries();
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OK || m.buttons() == MB_OKCANCEL ? IDOK : IDYES; });
    const auto saveAs = [](frmLayoutMake& f, const QString& name) {
        QTest::mouseClick(f.nameBox(), Qt::LeftButton);
        f.nameBox()->selectAll();
        QTest::keyClicks(f.nameBox(), name);
        QTest::keyClick(f.nameBox(), Qt::Key_Return);
        f.ConfirmQuit();
        EXPECT_TRUE(f.Saved()) << shownTexts().join(QLatin1Char('|')).toStdString();
        return TrimAtNull(f.layoutCodeText()).toInt();
    };
    const auto pictureOf = [](const frmLayoutMake& f) {
        return f.editLayout().header.pictures.empty() ? QString() : f.editLayout().header.pictures[0].fileName;
    };
    const auto stpic = [this](const char* name) { return userFolder() + QStringLiteral("/STPIC/") + QLatin1String(name); };

    qint32 original = 0;
    {
        auto f = open(indexOf(1), QStringLiteral("元"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 8);
        original = saveAs(*f, QStringLiteral("original"));
    }
    ASSERT_EQ(original, 101);
    {
        auto f = open(indexOf(original), QString());  // 参照作成
        EXPECT_EQ(pictureOf(*f), QStringLiteral("\\STPIC\\SPL10201.png"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        EXPECT_EQ(saveAs(*f, QStringLiteral("copy by make")), 102);
    }
    {
        auto f = open(indexOf(1), QString());
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        const int entry = indexOf(original);
        layoutdialogs::SetModalRunner([entry](QDialog& d) {
            auto& chooser = dynamic_cast<frmLayoutChoice&>(d);
            chooser.optLayout_Click(entry);
            chooser.ok();
        });
        f->action(QStringLiteral("mnuF_Read"))->trigger();
        layoutdialogs::SetModalRunner({});
        EXPECT_EQ(pictureOf(*f), QStringLiteral("\\STPIC\\SPL10301.png"));
        EXPECT_EQ(saveAs(*f, QStringLiteral("copy by read")), 103);
    }
    // A layout saved by an older version, its row naming the original's file.
    {
        EditLayout shared;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(original), shared));
        ASSERT_EQ(shared.header.pictures.size(), 1u);
        ASSERT_TRUE(SaveEditLayout(l, shared, 150));
    }
    {
        auto f = open(indexOf(original), QStringLiteral("元"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 0);  // （なし）
        EXPECT_FALSE(f->editLayout().header.present);
        EXPECT_EQ(saveAs(*f, QStringLiteral("original")), original);
    }
    EXPECT_TRUE(QFileInfo::exists(stpic("SPL10101.png"))) << "layout 150 still names it";
    for (const qint32 copy : {102, 103}) {
        SCOPED_TRACE(copy);
        auto f = open(indexOf(copy), QStringLiteral("写し"));
        const QString own = QStringLiteral("\\STPIC\\SPL") + QString::number(copy) + QStringLiteral("01.png");
        EXPECT_EQ(pictureOf(*f), own);
        EXPECT_EQ(QImage(userFolder() + QString(own).replace(QLatin1Char('\\'), QLatin1Char('/'))).pixelColor(3, 3), kGreen);
        const QImage image = shot(*f, QStringLiteral("layout_editor_header_copy_%1.png").arg(copy));
        EXPECT_TRUE(shot::HasColour(image, onShot(*f, 5 + 8, 5, 5 + 26, 12), kGreen, 40)) << "the copy's picture on the paper";
    }
    // The older layout opened again gets a file of its own.
    auto f = open(indexOf(150), QStringLiteral("旧"));
    EXPECT_EQ(pictureOf(*f), QStringLiteral("\\STPIC\\SPL15001.png"));
    EXPECT_EQ(QImage(stpic("SPL15001.png")).pixelColor(3, 3), kGreen);
}

// The fixed pictures: opening the editor copies none of them; leaving without a save puts back
// a picture the editor removed (its header changed to a fixed content) and drops the copies it
// made (a layout taken as reference); a save keeps them; a backup left by an earlier run is
// never put back; a picture that cannot be kept is said and stays.
TEST_F(Panel, LeavingWithoutSavingPutsBackWhatTheEditorChanged)
{
    logoLibrary();
    openLibraries();
    const QString stpic = userFolder() + QStringLiteral("/STPIC"), back = userFolder() + QStringLiteral("/STPIC_BACK");
    const auto files = [](const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto quit = [](frmLayoutMake& f, int answer) {
        MessageBoxScript::set([answer](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : answer; });
        f.ConfirmQuit();
        EXPECT_FALSE(f.isVisible());
    };
    ASSERT_TRUE(QDir().mkpath(back));
    QFile stale(back + QStringLiteral("/STALE.png"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    {
        auto f = open(indexOf(1), QStringLiteral("x"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 8);
        quit(*f, IDYES);
    }
    const QByteArray copy = bytes(stpic + QStringLiteral("/SPL10101.png"));
    ASSERT_FALSE(copy.isEmpty());
    {
        auto f = open(indexOf(101), QStringLiteral("x"));
        EXPECT_TRUE(files(back).isEmpty()) << "nothing copied at the opening, the stale file gone";
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 2);  // n
        EXPECT_FALSE(QFileInfo::exists(stpic + QStringLiteral("/SPL10101.png")));
        quit(*f, IDNO);
    }
    EXPECT_EQ(bytes(stpic + QStringLiteral("/SPL10101.png")), copy) << "put back";
    // A picture that cannot be kept (a folder stands at its backup's name) is said and not removed.
    ASSERT_TRUE(QDir().mkpath(back + QStringLiteral("/SPL10101.png")));
    {
        auto f = open(indexOf(101), QStringLiteral("x"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        MessageBoxScript::clearShown();
        pickHeader(*f, 2);
        EXPECT_TRUE(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("固定画像の控えを作れませんでした"))) << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bytes(stpic + QStringLiteral("/SPL10101.png")), copy);
        quit(*f, IDNO);
    }
    EXPECT_EQ(bytes(stpic + QStringLiteral("/SPL10101.png")), copy);
    ASSERT_TRUE(QDir(back + QStringLiteral("/SPL10101.png")).removeRecursively());
    {
        auto f = open(indexOf(101), QString());
        EXPECT_TRUE(QFileInfo::exists(stpic + QStringLiteral("/SPL10201.png")));
        quit(*f, IDNO);
    }
    EXPECT_EQ(files(stpic), (QStringList{QStringLiteral("SPH00101.png"), QStringLiteral("SPL10101.png")})) << "the copy dropped";
    EXPECT_TRUE(files(back).isEmpty());
    {
        auto f = open(indexOf(101), QString());
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        QTest::mouseClick(f->nameBox(), Qt::LeftButton);
        QTest::keyClicks(f->nameBox(), QStringLiteral("y"));
        QTest::keyClick(f->nameBox(), Qt::Key_Return);
        quit(*f, IDYES);
        EXPECT_TRUE(f->Saved());
    }
    EXPECT_EQ(files(stpic), (QStringList{QStringLiteral("SPH00101.png"), QStringLiteral("SPL10101.png"), QStringLiteral("SPL10201.png")}));
    EXPECT_TRUE(files(back).isEmpty());
}

// Inside the layout editor, the header chooser's work copies no picture into the backup: the
// header editor's save and a header's deletion leave the untouched library picture uncopied
// and the layout's own kept picture there, so leaving the layout unsaved still puts it back.
TEST_F(Panel, TheHeaderChoosersWorkKeepsTheLayoutsBackup)
{
    logoLibrary();
    header(userFile(), 2, QStringLiteral("消す"), 5, 0, 185, 20);
    openLibraries();
    const QString stpic = userFolder() + QStringLiteral("/STPIC"), back = userFolder() + QStringLiteral("/STPIC_BACK");
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto quit = [](frmLayoutMake& f, int answer) {
        MessageBoxScript::set([answer](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : answer; });
        f.ConfirmQuit();
    };
    {
        auto f = open(indexOf(1), QStringLiteral("x"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 8);
        quit(*f, IDYES);
        ASSERT_TRUE(f->Saved());
    }
    const QByteArray copy = bytes(stpic + QStringLiteral("/SPL10101.png"));
    ASSERT_FALSE(copy.isEmpty());
    const auto pick = [](frmSelectHead& chooser, const QString& name) {
        QListWidget* list = chooser.headerList();
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    };
    const std::pair<const char*, std::function<void(frmSelectHead&)>> ways[] = {
        {"the header editor's save",
         [&pick](frmSelectHead& chooser) {
             pick(chooser, QStringLiteral("写真帳"));
             QTest::mouseClick(chooser.findChild<QPushButton*>(QStringLiteral("cmdSelect")), Qt::LeftButton);
         }},
        {"a header deleted",
         [&pick](frmSelectHead& chooser) {
             pick(chooser, QStringLiteral("消す"));
             chooser.findChild<QAction*>(QStringLiteral("mnuL_Del"))->trigger();
         }},
    };
    for (const auto& way : ways) {
        const auto& [what, work] = way;
        SCOPED_TRACE(what);
        auto f = open(indexOf(101), QStringLiteral("x"));
        ASSERT_NO_FATAL_FAILURE(activate(*f));
        pickHeader(*f, 2);  // n: the layout's picture goes, kept in the backup
        ASSERT_FALSE(QFileInfo::exists(stpic + QStringLiteral("/SPL10101.png")));
        MessageBoxScript::clearShown();
        MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : IDYES; });
        int edited = 0;
        layoutdialogs::SetModalRunner([&](QDialog& d) {
            if (auto* chooser = qobject_cast<frmSelectHead*>(&d)) {
                chooser->show();
                way.second(*chooser);
                QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
            } else if (auto* editor = qobject_cast<frmHLayoutMake*>(&d)) {
                editor->show();
                ++edited;
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
            } else {
                d.hide();
            }
        });
        f->action(QStringLiteral("mnuF_Header"))->trigger();
        layoutdialogs::SetModalRunner({});
        EXPECT_EQ(edited, QByteArray(what) == "a header deleted" ? 0 : 1);
        EXPECT_FALSE(QFileInfo::exists(back + QStringLiteral("/SPH00101.png"))) << "the untouched library picture is not copied";
        EXPECT_FALSE(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("できませんでした"))) << shownTexts().join(QLatin1Char('|')).toStdString();
        quit(*f, IDNO);
        EXPECT_EQ(bytes(stpic + QStringLiteral("/SPL10101.png")), copy) << "the layout's picture put back";
    }
    EXPECT_EQ(QImage(stpic + QStringLiteral("/SPH00101.png")).pixelColor(3, 3), kGreen);
}

// A library header whose picture file is missing: the layout's copy of it is the program's
// NotFound.bmp, and the paper shows it.
TEST_F(Panel, AMissingLibraryPictureIsCopiedAsNotFound)
{
    logoLibrary();
    QFile::remove(userFolder() + QStringLiteral("/STPIC/SPH00101.png"));
    openLibraries();
    const QImage notFound(TestEnv::programFolder() + QStringLiteral("/NotFound.bmp"));
    ASSERT_FALSE(notFound.isNull());
    auto f = open(indexOf(1), QStringLiteral("写真帳の頁"));
    ASSERT_NO_FATAL_FAILURE(activate(*f));
    pickHeader(*f, 8);
    ASSERT_EQ(f->editLayout().header.pictures.size(), 1u);
    const QImage copy(userFolder() + QStringLiteral("/STPIC/") + f->editLayout().header.pictures[0].fileName.section(QLatin1Char('\\'), -1));
    ASSERT_EQ(copy.size(), notFound.size());
    EXPECT_EQ(copy.pixelColor(copy.width() / 2, copy.height() / 2), notFound.pixelColor(notFound.width() / 2, notFound.height() / 2));
    const QImage image = shot(*f, QStringLiteral("layout_editor_header_notfound.png"));
    EXPECT_TRUE(shot::HasColour(image, onShot(*f, 5 + 2, 0 + 2, 5 + 32, 0 + 17), QColor(0xD8, 0xD8, 0xD8), 20, 0.2)) << "the stand-in on the paper";
}

// The header command lists the library afresh once the chooser is closed; the layout keeps its
// header and tables, and the list still shows that header wherever the library now puts it.
TEST_F(Panel, HeaderCommandListsTheLibraryAgainAndKeepsTheHeader)
{
    logoLibrary();
    header(userFile(), 2, QStringLiteral("第二"), 0, 0, 100, 10);
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("x"));
    LayoutSheetRecord sheet;
    sheet.left = 10, sheet.top = 10, sheet.width = 50, sheet.height = 10, sheet.titleWidth = 15;
    f->editLayout().sheets = {sheet};
    QComboBox* list = f->headerContentList();
    list->setCurrentIndex(9);  // 第二
    ASSERT_EQ(list->currentText(), QStringLiteral("第二"));
    const LayoutHeaderCopy kept = f->editLayout().header;
    int runs = 0;
    frmLayoutMake::SetHeaderChooserRunner([&](QWidget*) {
        if (++runs > 1) return 1;
        // Meanwhile a system header was added, which the list puts before the user's.
        l.CloseLayoutDB();
        header(templateFile(), 30002, QStringLiteral("追加"), 0, 0, 100, 10);
        EXPECT_TRUE(l.OpenLayoutDB());
        return 1;
    });
    f->mnuF_Header_Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(list->count(), 11);
    EXPECT_EQ(list->itemText(8), QStringLiteral("追加"));
    EXPECT_EQ(list->currentText(), QStringLiteral("第二"));
    EXPECT_EQ(f->editLayout().header.name, kept.name);
    EXPECT_EQ(f->editLayout().header.left, kept.left);
    EXPECT_EQ(f->editLayout().sheets.size(), 1u);

    // A fixed content stays chosen as it was.
    list->setCurrentIndex(3);
    f->mnuF_Header_Click();
    EXPECT_EQ(list->currentText(), QStringLiteral("日付"));
    EXPECT_EQ(runs, 2);
}

// After the header command the list is set again on the layout's header by its group number: a
// header renamed in the chooser stays chosen under its new name; one deleted there leaves
// "（なし）" chosen, though the layout keeps its own copy of it.
TEST_F(Panel, HeaderListIsSetAgainByTheHeadersNumber)
{
    header(userFile(), 2, QStringLiteral("第二"), 0, 0, 100, 10);
    header(userFile(), 3, QStringLiteral("第三"), 0, 0, 100, 10);
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("x"));
    QComboBox* list = f->headerContentList();
    list->setCurrentIndex(list->findText(QStringLiteral("第二")));
    ASSERT_EQ(list->currentData().toInt(), 102);
    const LayoutHeaderCopy kept = f->editLayout().header;
    struct Case {
        const char* name;
        const char* sql;
        const char* chosen;
    } const cases[] = {
        {"renamed", "UPDATE [ヘッダーライブラリ] SET [ヘッダー名]='改名' WHERE [グループ№]=2", "改名"},
        {"deleted", "DELETE FROM [ヘッダーライブラリ] WHERE [グループ№]=2", "（なし）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmLayoutMake::SetHeaderChooserRunner([&](QWidget*) {
            l.CloseLayoutDB();
            db::Database d;
            d.open(userFile());
            d.execute(QString::fromUtf8(c.sql));
            d.close();
            EXPECT_TRUE(l.OpenLayoutDB());
            return 1;
        });
        f->mnuF_Header_Click();
        EXPECT_EQ(list->currentText(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(f->editLayout().header.name, kept.name);
        EXPECT_EQ(f->editLayout().header.present, kept.present);
    }
}

// The XML-link pages show the items a layout's text rows are linked to, the range item with its
// first and last row; the reference-figure page is there only with reference figures, with one
// item for each.
TEST_F(Panel, XmlLinkPagesShowTheLoadedLinks)
{
    openLibraries();
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    TextItem* box = nullptr;
    for (TextItem& t : e.texts)
        if (t.index == 1) box = &t;
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->rows.size(), 4u);
    box->rows[0].xml = 4;     // 写真タイトル
    box->rows[1].xml = 7;     // 施工管理値, first row
    box->rows[2].xml = 7;     // and last row
    box->rows[3].xml = 1017;  // 写真ファイル日本語名
    ASSERT_TRUE(SaveEditLayout(l, e, 150));
    // Three slots side by side: a reference figure, the photo, a second reference figure.
    const RectMm whole = e.pictures.front();
    e.pictures.clear();
    for (int k = 0; k < 3; ++k) e.pictures.push_back({whole.left + k * whole.width / 3, whole.top, whole.width / 3 - 1, whole.height - 8});
    // The first figure's title, linked to 参考図タイトル1.
    TextItem title;
    title.index = kTitleBase + 1;
    title.rect = {whole.left, whole.top + whole.height - 7, whole.width / 3 - 1, 6};
    title.rows = {{0, 6, whole.width / 3 - 1, 6, 9}};
    e.texts.push_back(title);
    ASSERT_TRUE(SaveEditLayout(l, e, 151));

    struct Case {
        qint32 code;
        bool figures;
        int lastItem;  // last reference-figure item offered
    } const cases[] = {{150, false, 7}, {151, true, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto f = open(indexOf(c.code), QStringLiteral("x"));
        EXPECT_EQ(f->xmlTextList(4)->currentText(), QStringLiteral("説明文 1"));
        EXPECT_EQ(f->xmlRowList(4)->currentText(), QStringLiteral(" 1"));
        EXPECT_EQ(f->xmlTextList(7)->currentText(), QStringLiteral("説明文 1"));
        EXPECT_EQ(f->xmlRowList(7)->currentText(), QStringLiteral(" 2"));
        EXPECT_EQ(f->xmlRowList(8)->currentText(), QStringLiteral(" 3"));
        EXPECT_EQ(f->xmlTextList(19)->currentText(), QStringLiteral("説明文 1"));
        EXPECT_EQ(f->xmlRowList(20)->currentText(), QStringLiteral(" 4"));
        EXPECT_EQ(f->xmlTextList(1)->currentText(), QStringLiteral("（なし）"));
        EXPECT_EQ(f->xmlRowList(1)->count(), 0);
        EXPECT_EQ(f->panel()->isTabVisible(3), c.figures);
        EXPECT_EQ(f->xmlTextList(8)->currentText(), c.figures ? QStringLiteral("参考図ﾀｲﾄﾙ") : QStringLiteral("（なし）"));
        EXPECT_EQ(f->xmlRowList(9)->currentText(), c.figures ? QStringLiteral(" 1") : QString());
        // Enabled in their own right; the page's frame itself is enabled while its tab is shown.
        QWidget* frame6 = f->findChild<QWidget*>(QStringLiteral("fraStbFrame6"));
        for (int item = 8; item <= 16; ++item) {
            EXPECT_EQ(f->xmlTextList(item)->isEnabledTo(frame6), item <= c.lastItem) << item;
            EXPECT_EQ(f->xmlCaption(item)->isEnabledTo(frame6), item <= c.lastItem) << item;
            EXPECT_EQ(f->xmlRowList(item + 1)->isEnabledTo(frame6), item <= c.lastItem) << item;
        }
        f->panel()->setCurrentIndex(2);
        const QImage image = shot(*f, QStringLiteral("layout_editor_xml_link_%1.png").arg(c.code));
        QWidget* page = f->findChild<QWidget*>(QStringLiteral("fraStbFrame5"));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(shot::CaptionShown(f.get(), QStringLiteral("写真タイトル")));
        EXPECT_TRUE(shot::CaptionShown(f.get(), QStringLiteral("写真：大分類")));
        EXPECT_TRUE(shot::VisibleInside(f->xmlRowList(8), f.get())) << "the range's last row beside its first";
        EXPECT_TRUE(shot::HasInk(image, shot::rectIn(f->xmlTextList(4), f.get()).adjusted(4, 4, -24, -4), Qt::white));
        EXPECT_TRUE(shot::HasInk(image, shot::rectIn(f->xmlRowList(8), f.get()).adjusted(2, 4, -20, -4), Qt::white));
    }
}

// A text box's rows are one line a row, in the edited frame as in its copies, as the album
// prints them.
TEST_F(Panel, TextBoxRowsAreOneLineARowInEveryFrame)
{
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("x"));
    const EditLayout& e = f->editLayout();
    ASSERT_GE(e.frames.size(), 2u);
    const TextItem* box = nullptr;
    for (const TextItem& t : e.texts)
        if (t.index == 1) box = &t;
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->rows.size(), 3u);
    const QImage image = shot(*f, QStringLiteral("layout_editor_text_rows.png"));
    const struct {
        size_t frame;
        QColor ink;
    } frames[] = {{0, QColor(255, 0, 0)}, {1, QColor(150, 150, 190)}};
    for (const auto& fr : frames) {
        SCOPED_TRACE(fr.frame + 1);
        const RectMm& frame = e.frames[fr.frame];
        const RectMm r{frame.left + box->rect.left, frame.top + box->rect.top, box->rect.width, box->rect.height};
        const QRect area = onShot(*f, r.left, r.top, r.right(), r.bottom());
        // Down a column near the box's right edge, below its caption: the rows' lines inside the
        // outline, one run of ink each.
        const int x = area.right() - 3, top = area.top() + 18, bottom = area.bottom() - 3;
        int runs = 0;
        bool in = false;
        for (int y = top; y <= bottom; ++y) {
            const bool ink = shot::distance(image.pixel(x, y), fr.ink) <= 40;
            runs += ink && !in;
            in = ink;
        }
        int expected = 0;
        for (const TextRow& row : box->rows) {
            const int y = onShot(*f, r.left, r.top + row.startY, r.right(), r.top + row.startY + 1).top();
            expected += y >= top && y <= bottom;
        }
        EXPECT_GE(expected, 3);
        EXPECT_EQ(runs, expected);
    }
}

// The header chooser lists the library's headers, system headers first; each way of closing it
// counts as done.
TEST_F(Panel, HeaderChooserListsTheLibraryAndEveryCloseIsDone)
{
    logoLibrary();
    openLibraries();
    const std::pair<const char*, std::function<void(frmSelectHead&)>> closes[] = {
        {"終了", [](frmSelectHead& w) { w.findChild<QPushButton*>(QStringLiteral("cmdEnd"))->click(); }},
        {"終了(&X)", [](frmSelectHead& w) {
             for (QAction* a : w.findChildren<QAction*>())
                 if (a->text() == QStringLiteral("終了(&X)")) a->trigger();
         }},
        {"close box", [](frmSelectHead& w) { w.close(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        frmSelectHead w;
        QStringList names;
        for (int i = 0; i < w.headerList()->count(); ++i) names << w.headerList()->item(i)->text();
        EXPECT_EQ(names, (QStringList{QStringLiteral("標準"), QStringLiteral("写真帳"), QStringLiteral("新規作成")}));
        w.show();
        EXPECT_EQ(w.Status(), 0);
        close(w);
        EXPECT_EQ(w.Status(), 1);
        EXPECT_FALSE(w.isVisible());
    }
}

// The paper lists are free only on an empty page; the size boxes take a free size only, which the
// paper list does not offer.
TEST_F(Panel, PaperListsAreFreeOnlyOnAnEmptyPage)
{
    openLibraries();
    QStringList names;
    const int count = l.GetLayoutNM(names);
    const struct {
        const char* name;
        int index;
        bool listsFree;
        const char* paper;
    } cases[] = {{"new layout", count, true, "A4"}, {"template with a picture and a text box", indexOf(1), false, "A4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = open(c.index, QStringLiteral("x"));
        auto* paper = f->findChild<QComboBox*>(QStringLiteral("cmbData02_01"));
        EXPECT_EQ(paper->currentText(), QString::fromUtf8(c.paper));
        EXPECT_EQ(paper->isEnabled(), c.listsFree);
        EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("cmbData02_02"))->isEnabled(), c.listsFree);
        EXPECT_FALSE(f->findChild<QLineEdit*>(QStringLiteral("txtData02_03"))->isEnabled());
        EXPECT_FALSE(f->findChild<QLineEdit*>(QStringLiteral("txtData02_04"))->isEnabled());
    }
}

// The tabs by their captions, each enabling the frames on it alone; Enter in a list of the panel
// moves on to the next field and leaves the list's choice; the status bar shows the name as the
// focus leaves its box; Enter in an emptied name box puts back the name last confirmed with Enter.
TEST_F(Panel, TabsFieldsAndTheLayoutName)
{
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("写真帳の頁"));
    ASSERT_NO_FATAL_FAILURE(activate(*f));
    QTabWidget* tabs = f->panel();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("基本"), QStringLiteral("ﾍｯﾀﾞｰ/ﾌｯﾀｰ"), QStringLiteral("XML連携1"),
                                     QStringLiteral("XML連携2"), QStringLiteral("XML連携3")}));
    const std::vector<std::vector<int>> enabled{{1, 2}, {3, 4}, {5}, {6}, {7}};
    for (int tab = 0; tab < 5; ++tab) {
        tabs->setCurrentIndex(tab);
        for (int n = 1; n <= 7; ++n) {
            const bool on = std::find(enabled[size_t(tab)].begin(), enabled[size_t(tab)].end(), n) != enabled[size_t(tab)].end();
            EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("fraStbFrame%1").arg(n))->isEnabledTo(f.get()), on) << tab << " " << n;
        }
    }

    tabs->setCurrentIndex(1);
    auto* content = f->findChild<QComboBox*>(QStringLiteral("cmbData03_02"));
    content->setFocus(Qt::OtherFocusReason);
    const int chosen = content->currentIndex();
    QTest::keyClick(content, Qt::Key_Return);
    EXPECT_NE(f->focusWidget(), content) << "Enter moves on";
    EXPECT_EQ(content->currentIndex(), chosen);
    EXPECT_TRUE(f->isVisible());

    tabs->setCurrentIndex(0);
    QLineEdit* name = f->nameBox();
    auto* status = f->findChild<QLabel*>(QStringLiteral("LayoutNM"));
    ASSERT_NE(status, nullptr);
    struct Step {
        const char* typed;
        bool enter;
        const char* after;   // the box when the focus has left it
        const char* status;  // the status bar then
    } const steps[] = {
        {"", true, "", ""},                       // nothing confirmed yet: stays empty
        {"工事A  ", true, "工事A  ", "工事A  "},  // confirmed
        {"", true, "工事A  ", "工事A  "},         // emptied: the confirmed name is back
        {"", false, "", ""},                      // left without Enter: empty, and so shown
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        name->setFocus(Qt::OtherFocusReason);
        name->setText(QString::fromUtf8(s.typed));
        if (s.enter) QTest::keyClick(name, Qt::Key_Return);
        else f->findChild<QPushButton*>(QStringLiteral("cmdEnd"))->setFocus(Qt::OtherFocusReason);
        EXPECT_NE(f->focusWidget(), name);
        EXPECT_EQ(name->text(), QString::fromUtf8(s.after));
        EXPECT_EQ(status->text(), QString::fromUtf8(s.status));
    }
    // A text box that gets the focus loses its trailing blanks and has all of it selected.
    name->setText(QStringLiteral("工事B   "));
    name->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(name->text(), QStringLiteral("工事B"));
    EXPECT_EQ(name->selectedText(), QStringLiteral("工事B"));
}

// The header and footer contents: a content other than "ユーザー指定" empties and locks the typed
// text; a library header locks the position and the font and colour buttons.
TEST_F(Panel, ContentsEmptyAndLockTheTypedText)
{
    logoLibrary();
    openLibraries();
    auto f = open(indexOf(1), QStringLiteral("写真帳の頁"));
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "footer");
        const QString n = header ? QStringLiteral("03") : QStringLiteral("04");
        auto* content = f->findChild<QComboBox*>(QStringLiteral("cmbData") + n + QStringLiteral("_02"));
        auto* typed = f->findChild<QLineEdit*>(QStringLiteral("txtData") + n + QStringLiteral("_03"));
        content->setCurrentIndex(content->findText(QStringLiteral("ユーザー指定")));
        EXPECT_TRUE(typed->isEnabledTo(typed->parentWidget()));
        typed->setText(QStringLiteral("第1工区"));
        const LiteralItem* line = header ? f->editLayout().literal(1, 10) : f->editLayout().literal(11, 99);
        EXPECT_EQ(line->text, QStringLiteral("第1工区"));
        content->setCurrentIndex(content->findText(QStringLiteral("日付")));
        line = header ? f->editLayout().literal(1, 10) : f->editLayout().literal(11, 99);
        EXPECT_TRUE(typed->text().isEmpty());
        EXPECT_FALSE(typed->isEnabledTo(typed->parentWidget()));
        EXPECT_EQ(line->format, QStringLiteral("日付"));
        EXPECT_TRUE(line->text.isEmpty());
    }
    f->panel()->setCurrentIndex(1);
    auto* buttons = f->findChild<QWidget*>(QStringLiteral("tlbHeadFoot_1"));
    EXPECT_TRUE(buttons->isEnabled());
    f->headerContentList()->setCurrentIndex(f->headerContentList()->findText(QStringLiteral("写真帳")));
    EXPECT_FALSE(buttons->isEnabled());
    EXPECT_FALSE(f->findChild<QComboBox*>(QStringLiteral("cmbData03_01"))->isEnabled());
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("tlbHeadFoot_2"))->isEnabled());
    f->headerContentList()->setCurrentIndex(0);
    EXPECT_TRUE(buttons->isEnabled());
}

// The pointer over the panel hides the handles and keeps the selection; a free text being typed
// in loses the focus to 終了, which ends its editing.
TEST_F(Panel, PointerOverThePanelEndsFreeTextEditing)
{
    openLibraries();
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    LiteralItem in;
    in.index = 1001;
    in.text = QStringLiteral("注記");
    in.rect = {10, 60, 40, 6};
    e.literals.push_back(in);
    ASSERT_TRUE(SaveEditLayout(l, e, 150));
    auto f = open(indexOf(150), QStringLiteral("x"));
    ASSERT_NO_FATAL_FAILURE(activate(*f));
    f->SelectElement(KindFreeIn, 1);
    f->BeginFreeTextEdit();
    ASSERT_TRUE(f->freeTextEditor()->isVisible());
    ASSERT_EQ(f->paper().handles().size(), 8);
    QWidget* frame = f->findChild<QWidget*>(QStringLiteral("fraStbFrame1"));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), frame->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &move);
    EXPECT_FALSE(f->freeTextEditor()->isVisible());
    EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("cmdEnd"))->hasFocus());
    EXPECT_TRUE(f->paper().handles().isEmpty());
    EXPECT_EQ(f->elements().editKind, KindFreeIn);
    EXPECT_EQ(f->elements().selectedIndex, 1);
}

// The hidden punch spacing: loading shows the loaded spacing (79 to 81 mm as the standard 80)
// without moving the holes; the standard spacing set from code places them 80 mm apart about the
// middle of the paper.
TEST_F(Panel, PunchSpacing)
{
    openLibraries();
    const struct {
        double second;  // mm below the first hole
        const char* type;
        const char* spacing;
    } cases[] = {{80.4, "標準間隔", " 80"}, {78.4, "任意", " 78"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EditLayout e;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
        e.punches = {{14, 100}, {14, 100 + c.second}};
        ASSERT_TRUE(SaveEditLayout(l, e, 150));
        auto f = open(indexOf(150), QStringLiteral("x"));
        auto* type = f->findChild<QComboBox*>(QStringLiteral("cmbData05_01"));
        auto* spacing = f->findChild<QLineEdit*>(QStringLiteral("txtData05_02"));
        ASSERT_NE(type, nullptr);
        ASSERT_NE(spacing, nullptr);
        EXPECT_FALSE(type->isVisibleTo(f.get()));
        EXPECT_EQ(type->currentText(), QString::fromUtf8(c.type));
        EXPECT_EQ(spacing->text(), QString::fromUtf8(c.spacing));
        ASSERT_EQ(f->editLayout().punches.size(), 2u);
        EXPECT_NEAR(f->editLayout().punches[1].second, 100 + c.second, 1e-6) << "loaded holes stay";

        if (type->currentIndex() == 1) continue;
        type->setCurrentIndex(1);
        EXPECT_EQ(spacing->text(), QStringLiteral("80"));
        const auto& p = f->editLayout().punches;
        ASSERT_EQ(p.size(), 2u);
        const double middle = f->editLayout().paper.heightMm / 2;
        EXPECT_NEAR(p[1].second - p[0].second, 80, 0.05);
        EXPECT_NEAR((p[0].second + p[1].second) / 2, middle, 0.05);
    }
}

// A run killed in the editor right after the header content took the saved layout's header
// picture out of STPIC (a fixed content chosen) or wrote another over it (another library header
// chosen), on a computer whose last save is not on the server yet: the next start puts the saved
// picture back before it sends that save, so the picture the saved library names stays on the
// server and here, and the never-saved one goes nowhere.
struct KilledInTheEditor : Panel, ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(HeaderContent, KilledInTheEditor, ::testing::Values(2, 9));  // 2: a fixed content; 9: 赤

TEST_P(KilledInTheEditor, NoSavedPictureIsLostOrReplaced)
{
    const QByteArray launch = qgetenv("RZ_EDITOR_KILL_LAUNCH");
    if (!launch.isEmpty()) {
        // The killed program: the parent's program folder and server, the layout opened in the
        // editor, its header content changed, then the kill.
        Layout run;
        std::unique_ptr<frmLayoutMake> f;
        ASSERT_NO_FATAL_FAILURE(openInKilledRun(qEnvironmentVariable("RZ_EDITOR_KILL_ROOT"), launch, false, run, f));
        pickHeader(*f, GetParam());
        std::fflush(nullptr);
        raise(SIGKILL);
    }
    ASSERT_NO_FATAL_FAILURE(redHeaderLibrary());
    openLibraries();
    ASSERT_NO_FATAL_FAILURE(savedWithHeader(8));
    const QString picture = userFolder() + QStringLiteral("/STPIC/SPL10101.png");
    const auto serverPicture = [] { return readFile(fromServer(ZAVE_TABLE_FOLDER, QStringLiteral("SPL10101.png"))); };
    const QByteArray saved = readFile(picture);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_EQ(serverPicture(), saved);
    // The next save does not reach the server (a picture name no server row holds).
    const QString bad = userFolder() + QStringLiteral("/STPIC/bad\x01name.png");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(l.Output_Layout(130, 1, 1, 1, QStringLiteral("未送信の保存"), 0, 105, 148.5));
    l.setSaveFlg(true);
    EXPECT_FALSE(l.KeepSaved());
    l.CloseLayoutDB();

    ASSERT_NO_FATAL_FAILURE(killedRun(QStringLiteral("RZ_EDITOR_KILL")));
    ASSERT_NE(readFile(picture), saved) << "the editor took it out or wrote over it";

    ASSERT_TRUE(QFile::remove(bad));
    ASSERT_NO_FATAL_FAILURE(nextStart());
    EXPECT_EQ(readFile(picture), saved);
    EXPECT_EQ(serverPicture(), saved);
    EXPECT_TRUE(QDir(userFolder() + QStringLiteral("/STPIC_BACK")).entryList(QDir::Files).isEmpty());
}

// A run killed in the editor after the header content wrote another picture over the saved
// layout's (or made the layout's first one), and a header deleted meanwhile through ﾌｧｲﾙ >
// ヘッダー編集 (a save of the library that goes to the server at once): the never-saved picture
// reaches neither the server nor, through it, the next start; the deletion, which was saved, does.
struct HeaderSavedInTheEditor : Panel, ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(SavedHeader, HeaderSavedInTheEditor, ::testing::Values(8, 2));  // 8: a picture header; 2: a fixed content

TEST_P(HeaderSavedInTheEditor, SendsNoUnsavedPicture)
{
    const QByteArray launch = qgetenv("RZ_EDITOR_HEADER_LAUNCH");
    if (!launch.isEmpty()) {
        Layout run;
        std::unique_ptr<frmLayoutMake> f;
        ASSERT_NO_FATAL_FAILURE(openInKilledRun(qEnvironmentVariable("RZ_EDITOR_HEADER_ROOT"), launch, true, run, f));
        pickHeader(*f, 9);  // 赤: its picture written over the layout's
        MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : IDYES; });
        layoutdialogs::SetModalRunner([](QDialog& d) {
            auto* chooser = qobject_cast<frmSelectHead*>(&d);
            if (!chooser) {
                d.hide();
                return;
            }
            chooser->show();
            QListWidget* list = chooser->headerList();
            const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("消す"), Qt::MatchStartsWith);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            chooser->findChild<QAction*>(QStringLiteral("mnuL_Del"))->trigger();
            QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
        });
        f->action(QStringLiteral("mnuF_Header"))->trigger();
        layoutdialogs::SetModalRunner({});
        std::fflush(nullptr);
        raise(SIGKILL);
    }
    ASSERT_NO_FATAL_FAILURE(redHeaderLibrary());
    header(userFile(), 3, QStringLiteral("消す"), 5, 0, 185, 20);
    openLibraries();
    ASSERT_NO_FATAL_FAILURE(savedWithHeader(GetParam()));
    l.CloseLayoutDB();
    const QString picture = userFolder() + QStringLiteral("/STPIC/SPL10101.png");
    // The saved picture (none for a fixed content).
    const QByteArray saved = readFile(picture);
    ASSERT_EQ(saved.isEmpty(), GetParam() != 8);
    ASSERT_EQ(readFile(fromServer(ZAVE_TABLE_FOLDER, QStringLiteral("SPL10101.png"))), saved);

    ASSERT_NO_FATAL_FAILURE(killedRun(QStringLiteral("RZ_EDITOR_HEADER")));
    ASSERT_NE(readFile(picture), saved) << "the editor wrote it";

    ASSERT_NO_FATAL_FAILURE(nextStart());
    EXPECT_TRUE(readFile(picture) == saved);
    EXPECT_EQ(QFileInfo::exists(picture), GetParam() == 8);
    EXPECT_TRUE(readFile(fromServer(ZAVE_TABLE_FOLDER, QStringLiteral("SPL10101.png"))) == saved);
    const QString library = fromServer(ZAVE_TABLE_FILES, QStringLiteral("Layout2.pho"));
    ASSERT_FALSE(library.isEmpty());
    db::Database file;
    file.open(library, db::Database::ReadOnly);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [ヘッダー名] = '消す'")).toInt(), 0) << "the deletion was saved";
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [ヘッダーライブラリ] WHERE [ヘッダー名] = '赤'")).toInt(), 1);
}
