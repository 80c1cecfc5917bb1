/*
 * Runs the modal photo detail window, whose photo column, drawing strip, preview and tabs follow
 * one current photo. A Prepare method records where the photos come from (album page, tree folder,
 * single photo) and initialises the screen: navigators fill the lists, panes and tabs are made,
 * then a row is selected. A selection in either list goes through OnPhotoSelected to the panes.
 * The current photo, view mode and busy flag are shared by selection, paging and an idle timer
 * that keeps the controls' enabled state current. Closing takes the set-up down once, whichever
 * way the window ends.
 */
#include "photodetaildlg.h"
#include "argtext.h"

#include "albumpageindex.h"
#include "albumpagestore.h"
#include "appcontext.h"
#include "asbuiltocxdlg.h"
#include "asbuiltpaste.h"
#include "compositionconfirm.h"
#include "detailnavigators.h"
#include "messagebox.h"
#include "windowframe.h"
#include "photonavigator.h"
#include "photopreviewpane.h"
#include "phototextpane.h"
#include "phototextrows.h"
#include "postedmessage.h"
#include "refdrawinglistctrl.h"
#include "registrysettings.h"
#include "thumbstripctrl.h"
#include "treephotonavigator.h"
#include "vidavudoc.h"
#include "waitcursor.h"
#include "workphotostore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

namespace {
// Above 0 it replaces the screen height in VisibleCount. It is file-wide, so it holds for each
// dialog until set back to 0.
int s_workAreaHeightForTesting = 0;
// The widest the tabs get; layoutControls narrows them in a small window.
constexpr int kTabWidth = 390;

QRect workArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

// Builds the widgets only. Nothing is loaded until one of the Prepare methods runs initScreen.
CPhotoDetailDlg::CPhotoDetailDlg(CVidavuDoc* doc, const QString& albumFolder, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_albumFolder(albumFolder)
{
    if (m_albumFolder.isEmpty() && m_doc) m_albumFolder = m_doc->GetAlbumFolder();
    setWindowTitle(QStringLiteral("詳細設定画面"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(800, 600);
    buildUi();
}

CPhotoDetailDlg::~CPhotoDetailDlg()
{
    // Covers a screen destroyed without going through reject; m_closed keeps the teardown from
    // running twice.
    if (m_initialised && !m_closed) finishClose();
    // A page never added to the tabs (the table page of a photo without a table) has no parent
    // to delete it with the screen.
    for (QWidget* page : m_tabPages)
        if (page && !page->parent()) delete page;
}

// ---------------------------------------------------------------------------------------------
// Building

void CPhotoDetailDlg::buildUi()
{
    buildMenu();
    m_buttonBox = new QGroupBox(this);
    auto button = [this](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        // Reached by Tab but not focused by a click, so an editor being typed in keeps the focus
        // while a button is pressed. onCommand relies on this and settles the unfinished input
        // itself.
        b->setFocusPolicy(Qt::TabFocus);
        // Without this a dialog may press a button on Enter.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { onCommand(id); });
        return b;
    };
    m_prevButton = button(QStringLiteral("|<<"), 1152);
    m_nextButton = button(QStringLiteral(">>|"), 1161);
    m_templateButton = button(QStringLiteral("豆図"), 1163);
    m_asBuiltButton = button(QStringLiteral("出来形"), 1159);
    m_undoButton = button(QStringLiteral("やり直し"), 1164);
    m_closeButton = button(QStringLiteral("閉じる"), 1280);
    m_undoButton->setEnabled(false);
    m_mainRadio = new QRadioButton(QStringLiteral("主画像"), this);
    m_drawingRadio = new QRadioButton(QStringLiteral("参考図"), this);
    m_mainRadio->setChecked(true);
    // clicked comes from the user only; setChecked in updateRadioButtons does not emit it, so
    // bringing the radios in step cannot switch the view again.
    connect(m_mainRadio, &QRadioButton::clicked, this, [this] { onRadioClicked(0); });
    connect(m_drawingRadio, &QRadioButton::clicked, this, [this] { onRadioClicked(1); });

    m_photoColumn = new CThumbStripCtrl(this, this);
    m_drawingStrip = new CRefDrawingListCtrl(this, this);
    m_drawingStrip->SetHasFileQuery([this](int row) { return HasDrawingFile(row); });
    connect(m_photoColumn, &QListWidget::itemSelectionChanged, this, &CPhotoDetailDlg::onColumnSelectionChanged);
    connect(m_drawingStrip, &QListWidget::itemSelectionChanged, this, &CPhotoDetailDlg::onStripSelectionChanged);
    // The filter reports focus entering either list, which switches the view as a click on the
    // radios does.
    m_photoColumn->installEventFilter(this);
    m_drawingStrip->installEventFilter(this);

    m_tabs = new QTabWidget(this);
    m_previewHolder = new QWidget(this);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(true);
    m_statusLabel = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusLabel, 1);
    // Made without a parent: a page belongs to the tab widget once it is added, and the destructor
    // deletes one that never was.
    for (QWidget*& page : m_tabPages) page = new QWidget;
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(200);
    connect(m_idleTimer, &QTimer::timeout, this, &CPhotoDetailDlg::OnIdle);
}

void CPhotoDetailDlg::buildMenu()
{
    m_menuBar = new QMenuBar(this);
    // Keeps the bar inside the window, where layoutControls places it by hand.
    m_menuBar->setNativeMenuBar(false);
    // Each entry is registered in m_actions under its command id. Later code looks ids such as
    // 1164, 1138 or 32857 up and uses the pointer unchecked, so an entry removed here must be
    // removed there too.
    auto add = [this](QMenu* menu, int id, const QString& text, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(text);
        if (!keys.isEmpty()) a->setShortcut(keys);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
        m_actions.insert(id, a);
        return a;
    };
    QMenu* file = m_menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, 1152, QStringLiteral("前のフォルダへ移動(&T)"));
    add(file, 1161, QStringLiteral("次のフォルダへ移動(&L)"));
    file->addSeparator();
    add(file, 32892, QStringLiteral("閉じる(&C)"));
    QMenu* edit = m_menuBar->addMenu(QStringLiteral("編集(&E)"));
    // Starts disabled; OnIdle enables it when the history has a step.
    add(edit, 1164, QStringLiteral("やり直し(&U)"))->setEnabled(false);
    edit->addSeparator();
    add(edit, 32883, QStringLiteral("切り取り(&T)"));
    add(edit, 32884, QStringLiteral("コピー(&C)"));
    add(edit, 32911, QStringLiteral("貼り付け(&P)"));
    edit->addSeparator();
    add(edit, 33059, QStringLiteral("写真情報一括コピー(&C)"), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    add(edit, 33060, QStringLiteral("写真情報一括貼り付け(&P)"), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    edit->addSeparator();
    add(edit, 1153, QStringLiteral("明るさ(&B)..."));
    add(edit, 1158, QStringLiteral("左90度回転(&L)"));
    add(edit, 1160, QStringLiteral("右90度回転(&R)"));
    add(edit, 1162, QStringLiteral("写真編集(E)..."));
    QMenu* view = m_menuBar->addMenu(QStringLiteral("表示(&V)"));
    add(view, 1137, QStringLiteral("主画像を表示(&M)"));
    add(view, 1138, QStringLiteral("参考図を表示（&R)"));
    view->addSeparator();
    add(view, 1154, QStringLiteral("拡大(&L)"));
    add(view, 1156, QStringLiteral("縮小(&S)"));
    QMenu* format = m_menuBar->addMenu(QStringLiteral("書式(&O)"));
    add(format, 32904, QStringLiteral("フォント(&F)..."));
    add(format, 32905, QStringLiteral("色（&C)..."));
    format->addSeparator();
    add(format, 33016, QStringLiteral("初期値に戻す(&I)"));
    add(format, 33017, QStringLiteral("規定値に設定する(&S)"));
    QMenu* settings = m_menuBar->addMenu(QStringLiteral("設定(&I)"));
    add(settings, 33018, QStringLiteral("罫線設定(&L)..."));
    QAction* centring = add(settings, 33024, QStringLiteral("センタリング(&E)"));
    centring->setCheckable(true);
    centring->setChecked(true);
    QMenu* tools = m_menuBar->addMenu(QStringLiteral("ツール(&T)"));
    add(tools, 1163, QStringLiteral("豆図(B)..."));
    add(tools, 32857, QStringLiteral("出来形リンク(&L)..."));
    add(tools, 32858, QStringLiteral("出来形リンク設定(&S)..."));
    tools->addSeparator();
    add(tools, 33004, QStringLiteral("写真情報コピー(&K)"));
    add(tools, 32909, QStringLiteral("写真情報コピー設定(&H)..."));
    tools->addSeparator();
    add(tools, 32937, QStringLiteral("用語辞書(&D)..."));
}

// The order matters. The undo folder needs the album folder, and the lists are filled before there
// are panes because filling selects nothing. The first selection comes after the panes and tabs
// exist, since it shows the photo on them.
void CPhotoDetailDlg::initScreen()
{
    if (m_initialised) return;
    // Set before the work starts, so handlers that test it (idle, resize) already act during the
    // set-up.
    m_initialised = true;
    if (m_doc) m_doc->SetDetailDialog(this);
    if (CAppContext* app = GetAppContext()) {
        // The main window stays disabled until finishClose enables it again.
        app->EnableMainWindow(0);
        // The as-built control's paste goes to this screen while it is open.
        if (CAsBuiltOcxDlg* host = app->GetAsBuiltOcxHost()) {
            m_asBuiltSite = CAsBuiltPaste::MakeScreenSite(this);
            m_asBuiltPaste = std::make_unique<CAsBuiltPaste>(m_asBuiltSite.get(), host->korbeth());
            // The handler holds a plain pointer to the paste object, so finishClose has to detach
            // it before destroying the object.
            host->SetPasteHandler([paste = m_asBuiltPaste.get()] { paste->Run(); });
        }
    }

    m_paths.SetAlbumFolder(m_albumFolder);
    m_paths.PrepareUndoFolder();
    m_undoButton->setEnabled(false);
    m_actions.value(1164)->setEnabled(false);
    const QDir textDraw(QDir(m_albumFolder).filePath(QStringLiteral("textDraw")));
    // Remembered before a pane can write here: finishClose deletes the files that are not in this
    // list.
    m_textDrawAtOpen = textDraw.entryList(QDir::Files);

    // The saved rectangle, kept inside the work area; else 1024 x 768 (at most the work area),
    // centred. Each is the window's frame, title bar included.
    const QRect area = workArea();
    QRect rect;
    bool maximized = false;
    if (CRegistrySettings().LoadDetailWindowPosition(&rect, &maximized) == 1 && rect.isValid()) {
        // Moved up by the overshoot, but not above the work area. With a work area 768 high, a
        // frame at top 200 and 700 high ends 132 too low and moves to 68.
        if (rect.bottom() > area.bottom()) rect.moveTop(qMax(area.top(), rect.top() - (rect.bottom() - area.bottom())));
        // A frame starting above the work area comes down to its top, with its height limited to
        // the area's. The next two lines do the same for right and left.
        if (rect.top() < area.top()) rect = QRect(rect.left(), area.top(), rect.width(), qMin(rect.height(), area.height()));
        if (rect.right() > area.right()) rect.moveLeft(qMax(area.left(), rect.left() - (rect.right() - area.right())));
        if (rect.left() < area.left()) rect = QRect(area.left(), rect.top(), qMin(rect.width(), area.width()), rect.height());
        PlaceWindowFrame(this, rect);
    } else {
        rect = QRect(0, 0, 1024, 768);
        if (area.width() < rect.width() || area.height() < rect.height()) rect = area;
        rect.moveCenter(area.center());
        PlaceWindowFrame(this, rect);
        maximized = false;
    }

    LoadNavigators();
    UpdateStatusText();
    createPanes();
    layoutControls();
    createTabs();
    UpdateNavButtons();
    SelectInitialPhoto();
    SetNavigationMenuTexts();
    // ShowTab in createTabs ran before a photo was selected, so the wanted tab is asked for once
    // more.
    if (m_initialPart == 1 || m_initialPart == 2) ShowTab(m_initialPart);
    showInitialPart();
    // Stays off while the screen is open; finishClose turns it on again.
    if (m_doc) m_doc->SetPaneUpdatesEnabled(0);
    // Comes after the frame is placed, so leaving the maximised state returns to that frame.
    if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
    m_idleTimer->start();
    OnIdle();
}

// Places the children by hand from the client size, from the outside in: menu, button row and
// status bar first, then the column on the left and the strip at the bottom, and last the tabs and
// the preview, which share what remains.
void CPhotoDetailDlg::layoutControls()
{
    const QRect c = rect();
    const int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, c.width(), menuHeight);
    // The button row: two navigation buttons, the two view radios, 豆図, 出来形, やり直し, 閉じる.
    const int bw = 88, bh = 34, y0 = menuHeight + 4;
    QWidget* row[] = {m_prevButton, m_nextButton, m_mainRadio, m_drawingRadio, m_templateButton, m_asBuiltButton, m_undoButton,
                      m_closeButton};
    int x = 4;
    for (int i = 0; i < 8; ++i) {
        // An extra 8 pixels open each group: the buttons start at 4 and 94, the first radio at
        // 192.
        if (i == 2 || i == 4 || i == 6) x += 8;
        row[i]->setGeometry(x, y0, bw, bh);
        x += bw + 2;
    }
    m_buttonBox->setGeometry(0, menuHeight, x + 2, bh + 8);
    const int top = m_buttonBox->geometry().bottom() + 1;
    const int statusHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, c.height() - statusHeight, c.width(), statusHeight);
    const int b = c.height() - statusHeight;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The 130-pixel cell with 10 to spare, plus the vertical scroll bar.
    const int w = scroll + 140;
    m_photoColumn->setGeometry(0, top, w, b - top);
    // The strip is one 152-pixel row high, plus its horizontal scroll bar and 8 pixels.
    const int s = b - (scroll + 152 + 8);
    m_drawingStrip->setGeometry(w, s, c.width() - w, b - s);
    // The information tabs give way first, so that the photo's strip and its 編集 button are
    // never covered.
    const int tabWidth = qMin(kTabWidth, qMax(200, c.width() - w - int(CPhotoPreviewPane::kControlsWidth)));
    m_tabs->setGeometry(c.width() - tabWidth, top + 3, tabWidth, s - top - 3);
    m_previewHolder->setGeometry(w, top, m_tabs->x() - w, s - top);
}

void CPhotoDetailDlg::createTabs()
{
    {
        const QSignalBlocker block(m_tabs);
        m_tabs->addTab(m_tabPages[0], QStringLiteral("写真情報"));
        m_tabs->addTab(m_tabPages[1], QStringLiteral("アルバム"));
    }
    // Brings the controls and drawing titles up to date at once instead of at the next timer tick.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
        OnIdle();
        refreshDrawingTitles();
    });
    // The table tab must exist before ShowTab can go to it; for the other parts it is left out
    // here.
    if (m_initialPart == 2) ShowTableTab();
    ShowTab(qBound(0, m_initialPart, m_tabs->count() - 1));
}

// The number of tabs tells whether the table tab is there (2 without, 3 with), so calling this
// twice adds it once. A fourth fixed tab would break this test and the one in HideTableTab.
void CPhotoDetailDlg::ShowTableTab()
{
    if (m_tabs->count() != 2) return;
    const QSignalBlocker block(m_tabs);
    m_tabs->addTab(m_tabPages[2], QStringLiteral("表"));
    m_tableTabShown = true;
}

void CPhotoDetailDlg::HideTableTab()
{
    if (m_tabs->count() != 3) return;
    // Leaves the table tab while signals still flow, so the tab-change handler runs for the album
    // tab. The removal after it is then silent.
    if (m_tabs->currentIndex() == 2) m_tabs->setCurrentIndex(1);
    const QSignalBlocker block(m_tabs);
    m_tabs->removeTab(2);
    m_tableTabShown = false;
}

void CPhotoDetailDlg::ShowTab(int tab)
{
    if (tab >= 0 && tab < m_tabs->count()) m_tabs->setCurrentIndex(tab);
}

int CPhotoDetailDlg::GetCurrentTab() const { return m_tabs->currentIndex(); }

CWorkPhotoStore* CPhotoDetailDlg::GetWorkPhotoStore() const
{
    CAppContext* app = GetAppContext();
    return app ? app->GetWorkPhotoStore() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening

int CPhotoDetailDlg::OpenFromAlbum(AlbumFrameItem frameItem, int page, int part, int index)
{
    PrepareFromAlbum(frameItem, page, part, index);
    return exec();
}

// -1 without showing the screen when treeMode is outside 0 to 4; otherwise the result of the modal
// loop.
int CPhotoDetailDlg::OpenFromTree(qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode)
{
    if (PrepareFromTree(folderId, folderCaption, photoId, treeMode) < 0) return -1;
    return exec();
}

int CPhotoDetailDlg::OpenSinglePhoto(quint32 photoId)
{
    PrepareSinglePhoto(photoId);
    return exec();
}

int CPhotoDetailDlg::RunFromTree(CVidavuDoc* doc, QWidget* parent, qint32 folderId, const QString& folderCaption, quint32 photoId,
                                 int treeMode)
{
    // Tested before the dialog is built, although PrepareFromTree tests it again, so a bad mode
    // costs no window.
    if (treeMode < 0 || treeMode > 4) return -1;
    auto screen = std::make_unique<CPhotoDetailDlg>(doc, doc ? doc->GetAlbumFolder() : QString(), parent);
    return screen->OpenFromTree(folderId, folderCaption, photoId, treeMode);
}

int CPhotoDetailDlg::RunFromAlbum(CVidavuDoc* doc, QWidget* parent, AlbumFrameItem frameItem, int page, int part, int index)
{
    auto screen = std::make_unique<CPhotoDetailDlg>(doc, doc ? doc->GetAlbumFolder() : QString(), parent);
    return screen->OpenFromAlbum(frameItem, page, part, index);
}

int CPhotoDetailDlg::RunSinglePhoto(CVidavuDoc* doc, QWidget* parent, quint32 photoId)
{
    auto screen = std::make_unique<CPhotoDetailDlg>(doc, doc ? doc->GetAlbumFolder() : QString(), parent);
    return screen->OpenSinglePhoto(photoId);
}

void CPhotoDetailDlg::PrepareFromAlbum(AlbumFrameItem frameItem, int page, int part, int index)
{
    m_sourceKind = kSourceAlbum;
    m_treeMode = -1;
    m_albumPage = page;
    // Read once here; paging compares against this number and does not ask the index again.
    m_pageCount = m_doc ? m_doc->GetPageIndex()->GetPageCount() : 0;
    m_frameItem = frameItem;
    qint32 photo = 0;
    // A frame without a link leaves the current photo as it was, and a negative id counts as 0,
    // meaning no photo.
    if (m_doc && m_doc->GetPageStore() && m_doc->GetPageStore()->GetXmlId(frameItem, photo)) m_currentPhoto = quint32(qMax(0, photo));
    // The part doubles as the tab number. With part 0, an index of 2 or more asks for a drawing,
    // see SelectInitialPhoto.
    m_initialPart = qBound(0, part, 2);
    m_partIndex = index;
    initScreen();
}

// Returns -1 and changes nothing for a mode outside 0 to 4. Mode 4 is turned into the single-photo
// source, so the tree navigators meet modes 0 to 3 only.
int CPhotoDetailDlg::PrepareFromTree(qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode)
{
    if (treeMode < 0 || treeMode > 4) return -1;
    m_currentPhoto = photoId;
    m_initialPart = 0;
    if (treeMode == 4) {
        // Search results: one photo, no folder to walk.
        m_sourceKind = kSourceSingle;
        m_treeMode = -1;
    } else {
        m_sourceKind = kSourceTree;
        m_treeMode = treeMode;
        m_folderId = folderId;
        m_folderCaption = folderCaption;
    }
    initScreen();
    return 0;
}

void CPhotoDetailDlg::PrepareSinglePhoto(quint32 photoId)
{
    m_sourceKind = kSourceSingle;
    m_treeMode = -1;
    m_currentPhoto = photoId;
    m_initialPart = 0;
    initScreen();
}

// ---------------------------------------------------------------------------------------------
// Queries

bool CPhotoDetailDlg::IsMainImageMode()
{
    updateRadioButtons();
    return m_viewMode == 0;
}

bool CPhotoDetailDlg::IsReferenceDrawingMode()
{
    updateRadioButtons();
    return m_viewMode == 1;
}

void CPhotoDetailDlg::updateRadioButtons()
{
    const QSignalBlocker a(m_mainRadio), b(m_drawingRadio);
    m_mainRadio->setChecked(m_viewMode == 0);
    m_drawingRadio->setChecked(m_viewMode == 1);
}

// The static cast rests on LoadNavigators, which creates a CCategoryPhotoNavigator or a class
// derived from it for the tree source. A new tree mode has to keep to that. Null for the other
// sources, which callers use as the test for a tree.
CCategoryPhotoNavigator* CPhotoDetailDlg::treeNav() const
{
    return m_sourceKind == kSourceTree ? static_cast<CCategoryPhotoNavigator*>(m_photoNav.get()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Closing

void CPhotoDetailDlg::reject()
{
    // A word still being converted goes into its field while the panes are open. m_closed is
    // tested afresh on the next line, after that call.
    if (m_initialised && !m_closed) ConfirmComposition();
    if (m_initialised && !m_closed) finishClose();
    QDialog::reject();
    if (QWidget* main = parentWidget()) main->update();
}

void CPhotoDetailDlg::finishClose()
{
    // Set first, so that selection, resize and idle handlers called during the teardown return at
    // once.
    m_closed = true;
    CWaitCursor wait;
    if (m_asBuiltPaste) {
        if (CAppContext* app = GetAppContext())
            if (CAsBuiltOcxDlg* host = app->GetAsBuiltOcxHost()) host->SetPasteHandler({});
        // Destroyed before the site, whose plain pointer it was built with.
        m_asBuiltPaste.reset();
        m_asBuiltSite.reset();
    }
    // Stopped before the navigators go, which the idle work reads.
    m_idleTimer->stop();
    if (m_doc) m_doc->SetPaneUpdatesEnabled(1);
    closePanes();
    m_photoNav.reset();
    m_drawingNav.reset();
    m_paths.RemoveUndoFolder();
    flushChangeSets();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Saved with the title bar and borders, as PlaceWindowFrame expects it on the next opening:
    // under a 30-pixel title bar, a client area at top 130 is saved as 100. A maximised window
    // saves its normal rectangle along with the flag.
    CRegistrySettings().SaveDetailWindowPosition((isMaximized() ? normalGeometry() : geometry()).marginsAdded(frame), isMaximized());

    if (CAppContext* app = GetAppContext()) app->EnableMainWindow(1);
    // Only the files this screen wrote into "textDraw": others there belong to the album.
    const QDir textDraw(QDir(m_albumFolder).filePath(QStringLiteral("textDraw")));
    for (const QString& name : textDraw.entryList(QDir::Files))
        if (!m_textDrawAtOpen.contains(name)) QFile::remove(textDraw.filePath(name));
    if (m_doc) {
        m_doc->SetPaneUpdatesEnabled(1);
        m_doc->SetDetailDialog(nullptr);
    }
}

// Tells the photo lists what changed while the screen was open, in one go at closing. Without a
// document there is nobody to tell.
void CPhotoDetailDlg::flushChangeSets()
{
    if (!m_doc) return;
    if (!m_newPhotoSet.isEmpty()) {
        QList<quint32> ids = m_newPhotoSet.keys();
        std::sort(ids.begin(), ids.end());
        QStringList texts;
        for (quint32 id : ids) texts << QString::number(id);
        // The new photos go out as one text in ascending order, such as "3,7,12".
        m_doc->PostTextToPhotoLists(2, texts.join(u','));
    }
    for (auto it = m_referenceFlagSet.cbegin(); it != m_referenceFlagSet.cend(); ++it) m_doc->SendToPhotoLists(qint32(it.key()));
    for (auto it = m_necessaryFlagSet.cbegin(); it != m_necessaryFlagSet.cend(); ++it) m_doc->NotifyPhotoLists(it.key(), it.value());
    // One refresh after all the notifications, and only when a necessary flag changed.
    if (!m_necessaryFlagSet.isEmpty()) m_doc->RefreshTreePanes();
}

// ---------------------------------------------------------------------------------------------
// Events

bool CPhotoDetailDlg::event(QEvent* e)
{
    if (e->type() == PostedMessageEvent::eventType()) {
        auto* m = static_cast<PostedMessageEvent*>(e);
        // These messages are posted, so they run after the sender's own handler has returned.
        switch (m->message()) {
        case UM_UNDO: UndoStep(); return true;
        case UM_STRIPPREV: StepRow(-1); return true;
        case UM_STRIPNEXT: StepRow(1); return true;
        case UM_STRIPSCROLLED:
            // Only a tree folder can have rows without a thumbnail. The busy flag keeps a further
            // scroll message out while the thumbnails are rendered.
            if (m_sourceKind == kSourceTree && !m_photoColumn->IsBusy()) {
                m_photoColumn->SetBusy();
                RenderVisibleThumbnails();
                m_photoColumn->ClearBusy();
            }
            return true;
        // Taken without any action here.
        case UM_DRAWINGDRAGSTART: return true;
        case UM_DELETEDRAWING: deleteDrawing(int(m->wParam())); return true;
        case UM_SWAPDRAWINGS: swapRequest(int(m->wParam()), int(m->lParam())); return true;
        case UM_DETAILRELOAD: reloadTextPane(); return true;
        default: break;
        }
    }
    return QDialog::event(e);
}

void CPhotoDetailDlg::keyPressEvent(QKeyEvent* e)
{
    // The screen never closes by Esc or Enter.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CPhotoDetailDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    layoutControls();
    // A new size can change the first visible row. Resizes also arrive before the lists are loaded
    // and during closing, hence the two flags.
    if (m_sourceKind == kSourceTree && m_initialised && !m_closed) RenderVisibleThumbnails();
}

void CPhotoDetailDlg::closeEvent(QCloseEvent* e)
{
    // The event is ignored because reject does the closing, so the title bar takes the same path
    // as the close button.
    e->ignore();
    reject();
}

bool CPhotoDetailDlg::eventFilter(QObject* watched, QEvent* e)
{
    // Only watches: the event still reaches the list.
    if (e->type() == QEvent::FocusIn) {
        if (watched == m_photoColumn) onListFocus(0);
        else if (watched == m_drawingStrip) onListFocus(1);
    }
    return QDialog::eventFilter(watched, e);
}

void CPhotoDetailDlg::onCommand(int id)
{
    // The button row takes no focus: a word still being converted is put into its field before
    // a command of the row runs.
    ConfirmComposition();
    switch (id) {
    case 1152: GoPrevious(); break;
    case 1161: GoNext(); break;
    case 1164:
        // The button takes no focus: a typed row is saved first, as leaving the editor would,
        // so that this undo takes back the typing and not the save before it.
        if (m_busy) break;
        if (m_textPane) m_textPane->SaveCurrentRow();
        // Posted and not called, so the undo starts after this command and the save above have
        // finished.
        PostMessageTo(this, UM_UNDO);
        break;
    case 1137: onRadioClicked(0); break;
    case 1138: onRadioClicked(1); break;
    case 1163: createFromTemplate(); break;
    case 32892:
    case 1280: reject(); break;
    case 1159:
        showAsBuiltMenu();
        break;
    case 32857:
    case 32858:
        // The as-built link belongs to the main frame.
        if (CAppContext* app = GetAppContext()) app->PostCommand(id);
        break;
    // Ids with no case of their own are passed on.
    default: forwardCommand(id); break;
    }
}

void CPhotoDetailDlg::showAsBuiltMenu()
{
    // Menu 156 at the button's top-left corner; its commands go on to the main frame.
    if (!m_asBuiltMenu) {
        m_asBuiltMenu = new QMenu(this);
        m_asBuiltMenu->setObjectName(QStringLiteral("156"));
        const std::pair<int, QString> items[] = {{32857, QStringLiteral("出来形リンク(&L)...")}, {32858, QStringLiteral("出来形貼り付け設定(&S)...")}};
        for (const auto& item : items) {
            QAction* a = m_asBuiltMenu->addAction(item.second);
            const int id = item.first;
            a->setData(id);
            connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
        }
    }
    // Asked each time the menu opens, since the menu itself is built once and kept.
    const bool linkEnabled = asBuiltLinkEnabled();
    for (QAction* a : m_asBuiltMenu->actions())
        if (a->data().toInt() == 32857) a->setEnabled(linkEnabled);
    m_asBuiltMenu->popup(m_asBuiltButton->mapToGlobal(QPoint(0, 0)));
}

bool CPhotoDetailDlg::asBuiltLinkEnabled() const
{
    CAppContext* app = GetAppContext();
    return app && app->IsCommandEnabled(32857);
}

// Switches between photo (0) and drawing (1) view by way of the list's focus. When the strip is
// empty m_viewMode stays as it is, and the last call puts the check mark back.
void CPhotoDetailDlg::onRadioClicked(int mode)
{
    if (isItemPaneEditing()) {
        // The click has already moved the check mark, so it is put back while an item is being
        // edited.
        updateRadioButtons();
        return;
    }
    CMarkListCtrl* list = mode == 0 ? static_cast<CMarkListCtrl*>(m_photoColumn) : m_drawingStrip;
    if (list->SelectedRow() < 0 && list->count() > 0) {
        // Silent, because the selection handler would show the row now and onListFocus is about to
        // do it.
        const QSignalBlocker block(list);
        list->SelectRow(0);
    }
    list->setFocus();
    // Focus may not arrive (inactive window): switch the view here as the focus would.
    onListFocus(mode);
    updateRadioButtons();
}

// Shows the list's selected row when the focus changes the view. A list without a selection leaves
// the view mode alone, and focus returning to the list already shown reloads nothing.
void CPhotoDetailDlg::onListFocus(int list)
{
    if (list == 0) {
        if (m_viewMode == 1 && m_photoColumn->SelectedRow() >= 0) {
            m_viewMode = 0;
            updateRadioButtons();
            OnPhotoSelected(0);
        }
    } else if (m_viewMode != 1) {
        if (m_drawingStrip->SelectedRow() >= 0) {
            m_viewMode = 1;
            updateRadioButtons();
            OnPhotoSelected(1);
        }
        refreshDrawingTitles();
    }
}

void CPhotoDetailDlg::onColumnSelectionChanged()
{
    // The signal also comes when a selection is cleared, which must not touch the panes.
    if (m_photoColumn->SelectedRow() < 0 || m_closed) return;
    CWaitCursor wait;
    // Set before OnPhotoSelected, which chooses photo or drawing by it.
    m_viewMode = 0;
    updateRadioButtons();
    OnPhotoSelected(0);
    // Comes after OnPhotoSelected, which has made the row's photo the current one. A single photo
    // keeps the strip filled when the navigators were loaded.
    if (m_sourceKind != kSourceSingle) ReloadDrawingStrip();
}

void CPhotoDetailDlg::onStripSelectionChanged()
{
    if (m_drawingStrip->SelectedRow() < 0 || m_closed) return;
    CWaitCursor wait;
    m_viewMode = 1;
    updateRadioButtons();
    OnPhotoSelected(1);
    refreshDrawingTitles();
}

void CPhotoDetailDlg::refreshDrawingTitles()
{
    if (!m_doc || !m_doc->GetDrawingTitleLink() || !m_drawingNav || !m_currentPhoto) return;
    m_drawingNav->Load();
    RefreshAllDrawingRows();
}

// Going busy disables the buttons; going idle does not enable them, since each depends on its own
// condition. UpdateNavButtons and OnIdle work that out.
void CPhotoDetailDlg::setBusy(bool busy)
{
    m_busy = busy ? 1 : 0;
    if (busy) setNavEnabled(false);
}

void CPhotoDetailDlg::setNavEnabled(bool enabled)
{
    for (QPushButton* b : {m_prevButton, m_nextButton, m_undoButton, m_asBuiltButton, m_templateButton}) b->setEnabled(enabled);
}

// Runs on every timer tick and on each tab change, and works the enabled state out anew from the
// lists, the history and the busy flag. Code that changes one of these therefore need not update
// the buttons itself.
void CPhotoDetailDlg::OnIdle()
{
    if (m_closed || !m_initialised) return;
    idlePanes();
    // Skipped while busy, or it would switch on the buttons setBusy has switched off.
    if (m_sourceKind != kSourceSingle && !m_busy) UpdateNavButtons();
    const bool hasDrawings = m_drawingStrip->count() > 0;
    m_drawingRadio->setEnabled(hasDrawings);
    m_actions.value(1138)->setEnabled(hasDrawings);
    // When the last drawing is gone, the view falls back to the photo.
    if (!hasDrawings && m_viewMode == 1) {
        m_viewMode = 0;
        updateRadioButtons();
    }
    const bool canUndo = !m_busy && m_history.Count() > 0;
    m_undoButton->setEnabled(canUndo);
    m_actions.value(1164)->setEnabled(canUndo);
    const bool hasPhotos = m_photoColumn->count() > 0;
    for (QWidget* w : {static_cast<QWidget*>(m_tabs), static_cast<QWidget*>(m_mainRadio)}) w->setEnabled(hasPhotos);
    if (!m_busy) {
        m_asBuiltButton->setEnabled(hasPhotos);
        m_templateButton->setEnabled(hasPhotos);
    }
    m_actions.value(1137)->setEnabled(hasPhotos);
    m_actions.value(1163)->setEnabled(hasPhotos);
    m_actions.value(32857)->setEnabled(asBuiltLinkEnabled());
    // Without photos the panes are emptied and the first tab is shown, as the disabled tabs could
    // not be changed by hand.
    if (!hasPhotos) {
        clearPanes();
        if (m_tabs->currentIndex() != 0) m_tabs->setCurrentIndex(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists and navigation

int CPhotoDetailDlg::VisibleCount() const
{
    const int height = s_workAreaHeightForTesting > 0 ? s_workAreaHeightForTesting : workArea().height();
    return int(std::floor(double(height) / int(kVisibleRowHeight) + 0.5)) + 2;
}

void CPhotoDetailDlg::SetWorkAreaHeightForTesting(int height) { s_workAreaHeightForTesting = height; }

// Makes the pair of navigators that fits the source, then fills both lists. The old pair is
// dropped first, so after the early return for an unknown tree mode both are null, which the list
// methods test for.
void CPhotoDetailDlg::LoadNavigators()
{
    const int textMode = m_doc ? m_doc->GetThumbnailTextMode() : 1017;
    CWorkPhotoStore* store = GetWorkPhotoStore();
    m_photoNav.reset();
    m_drawingNav.reset();
    switch (m_sourceKind) {
    case kSourceAlbum: {
        CAlbumPageStore* pages = m_doc ? m_doc->GetPageStore() : nullptr;
        CAlbumPageIndex* index = m_doc ? m_doc->GetPageIndex() : nullptr;
        const int titleItem = store && store->FindItem(1017, CItemDefinitionTable::kPhotoInformation) ? 1017 : 0;
        m_photoNav = std::make_unique<CAlbumPhotoNavigator>(m_albumFolder, textMode, pages, index, titleItem);
        m_drawingNav = std::make_unique<CAlbumDrawingNavigator>(m_albumFolder, textMode, store, pages);
        break;
    }
    case kSourceTree: {
        std::unique_ptr<CCategoryPhotoNavigator> nav;
        switch (m_treeMode) {
        case 0: nav = std::make_unique<CCategoryPhotoNavigator>(m_albumFolder, textMode); break;
        case 1: nav = std::make_unique<CPointPhotoNavigator>(m_albumFolder, textMode); break;
        case 2: nav = std::make_unique<CDatePhotoNavigator>(m_albumFolder, textMode); break;
        case 3: nav = std::make_unique<CCustomPhotoNavigator>(m_albumFolder, textMode); break;
        default: return;
        }
        // Built before the name is looked up. The caption handed in at opening is kept when the
        // folder has no name there.
        nav->BuildFolderList();
        const QString name = nav->GetFolderName(m_folderId);
        if (!name.isEmpty()) m_folderCaption = name;
        m_photoNav = std::move(nav);
        m_drawingNav = std::make_unique<CDrawingNavigator>(m_albumFolder, textMode, store);
        break;
    }
    default:
        m_photoNav = std::make_unique<CSinglePhotoNavigator>(m_albumFolder, textMode);
        m_drawingNav = std::make_unique<CSingleDrawingNavigator>(m_albumFolder, textMode, store);
        break;
    }
    // The column comes first, as it may choose another current photo, whose drawings the strip
    // then loads.
    ReloadPhotoColumn();
    ReloadDrawingStrip();
}

// The first two flags count when 0, the last two when 1. Deliver 0, necessary 1, reference 1 and
// album 1 give "1011" in the column and "1001" in the strip, which does not show the reference
// mark. An unreadable entry gives "0000".
QString CPhotoDetailDlg::markCode(CPhotoNavigator* nav, int index, bool photoColumn) const
{
    QString code = QStringLiteral("0000");
    EntryFlags f;
    if (!nav || !nav->GetEntryFlags(index, &f)) return code;
    if (f.deliver == 0) code[0] = u'1';
    if (f.necessary == 0) code[1] = u'1';
    if (photoColumn && f.reference == 1) code[2] = u'1';
    if (f.album == 1) code[3] = u'1';
    return code;
}

void CPhotoDetailDlg::setRowMarks(int list, int row)
{
    CMarkListCtrl* ctrl = list == 0 ? static_cast<CMarkListCtrl*>(m_photoColumn) : m_drawingStrip;
    CPhotoNavigator* nav = list == 0 ? m_photoNav.get() : m_drawingNav.get();
    if (!nav) return;
    // A column row finds its entry by photo id; the strip is filled from entry 0, so there the row
    // is the index.
    const int index = list == 0 ? nav->FindEntry(ctrl->RowPhotoId(row)) : row;
    ctrl->SetRowMarks(row, markCode(nav, index, list == 0));
    ctrl->viewport()->update();
}

void CPhotoDetailDlg::fillList(int list, int first, int count)
{
    CMarkListCtrl* ctrl = list == 0 ? static_cast<CMarkListCtrl*>(m_photoColumn) : m_drawingStrip;
    CPhotoNavigator* nav = list == 0 ? m_photoNav.get() : m_drawingNav.get();
    // Clearing a list with a selection would otherwise run the selection handlers in the middle of
    // the refill.
    const QSignalBlocker block(ctrl);
    ctrl->clear();
    if (!nav) return;
    const int total = nav->GetCount();
    // A window past the end is moved back: 10 entries, first 8 and count 5 show entries 5 to 9.
    // renderThumbnails does the same sum, so both must get the same arguments for row and picture
    // to match.
    if (first + count > total) first = qMax(0, total - count);
    const int end = qMin(total, first + count);
    for (int i = first; i < end; ++i)
        ctrl->AddRow(nav->GetDisplayText(i), nav->GetEntryPhotoId(i), markCode(nav, i, list == 0), i - first);
}

void CPhotoDetailDlg::renderThumbnails(int list, int first, int count)
{
    CMarkListCtrl* ctrl = list == 0 ? static_cast<CMarkListCtrl*>(m_photoColumn) : m_drawingStrip;
    CPhotoNavigator* nav = list == 0 ? m_photoNav.get() : m_drawingNav.get();
    if (!nav) return;
    const int total = nav->GetCount();
    if (first + count > total) first = qMax(0, total - count);
    const int n = qMin(count, total - first);
    // Picture i belongs to entry first + i, the numbering fillList gave its rows.
    ctrl->SetImageCount(n);
    for (int i = 0; i < n; ++i) ctrl->SetImage(i, RenderListThumbnail(nav->GetThumbnailPath(first + i)));
}

void CPhotoDetailDlg::ReloadPhotoColumn(bool redraw)
{
    if (!m_photoNav) return;
    if (!redraw) m_photoColumn->setUpdatesEnabled(false);
    if (CCategoryPhotoNavigator* tree = treeNav()) {
        // Compared before SetFolder below overwrites the old folder. Forgetting the window makes
        // the next rendering start afresh.
        if (tree->GetFolder() != m_folderId) m_firstVisible = -1;
        tree->SetFolderCaption(m_folderCaption);
        tree->SetFolder(m_folderId);
        tree->Load();
        // When the current photo is not in this folder, the folder's first photo takes its place.
        if (tree->FindEntry(m_currentPhoto) < 0) m_currentPhoto = tree->GetEntryPhotoId(0);
        const int n = tree->GetCount();
        if (n > VisibleCount()) {
            // Only the visible window gets thumbnails; the others show none until scrolled to.
            const QSignalBlocker block(m_photoColumn);
            m_photoColumn->clear();
            for (int i = 0; i < n; ++i) m_photoColumn->AddRow(tree->GetDisplayText(i), tree->GetEntryPhotoId(i), markCode(tree, i, true), -1);
            m_photoColumn->SetImageCount(0);
            // Without this, a window starting at the same row as before would count as already
            // rendered, although the pictures have just been dropped.
            m_firstVisible = -1;
            RenderVisibleThumbnails();
        } else {
            fillList(0, 0, n);
            renderThumbnails(0, 0, n);
        }
    } else {
        if (auto* single = dynamic_cast<CSinglePhotoNavigator*>(m_photoNav.get())) single->SetCurrentPhoto(m_currentPhoto);
        // The page is given to the navigator as its first frame and its number.
        if (auto* album = dynamic_cast<CAlbumPhotoNavigator*>(m_photoNav.get()))
            album->SetAlbumPage(m_doc ? m_doc->GetPageIndex()->GetPageItem(m_albumPage, 0) : 0, m_albumPage);
        m_photoNav->Load();
        fillList(0, 0, m_photoNav->GetCount());
        renderThumbnails(0, 0, m_photoNav->GetCount());
    }
    if (!redraw) m_photoColumn->setUpdatesEnabled(true);
}

void CPhotoDetailDlg::ReloadDrawingStrip(bool redraw)
{
    // Without a current photo the strip keeps its rows.
    if (!m_currentPhoto || !m_drawingNav) return;
    if (!redraw) m_drawingStrip->setUpdatesEnabled(false);
    auto* drawings = static_cast<CDrawingNavigator*>(m_drawingNav.get());
    drawings->SetCurrentPhoto(m_currentPhoto);
    drawings->Load();
    const int n = drawings->GetCount();
    fillList(1, 0, n);
    renderThumbnails(1, 0, n);
    const int e = m_photoNav ? m_photoNav->FindEntry(m_currentPhoto) : -1;
    int placed = m_photoNav && m_photoNav->IsKindOne(e) ? 1 : 0;
    int placedCount = 0;
    qint32 frame = 0;
    if (m_doc && m_doc->GetPageStore() && m_doc->GetPageStore()->FindXmlLink(qint32(m_currentPhoto), frame))
        placedCount = qMax(0, m_doc->GetPageStore()->GetItemPictureCount(frame) - 1);
    // A photo reached through its album frame counts as placed whatever its entry says.
    if (m_sourceKind == kSourceAlbum) placed = 1;
    m_drawingStrip->SetAlbumInfo(placed, placed ? placedCount : 0);
    m_drawingStrip->SetSource(m_sourceKind, m_treeMode);
    if (!redraw) m_drawingStrip->setUpdatesEnabled(true);
}

void CPhotoDetailDlg::ReloadLists()
{
    CWaitCursor wait;
    // Both lists stay frozen until both are refilled, so no half-changed pair is seen.
    m_photoColumn->setUpdatesEnabled(false);
    m_drawingStrip->setUpdatesEnabled(false);
    if (m_sourceKind == kSourceTree) {
        ReloadDrawingStrip();
        ReloadPhotoColumn();
        ReloadDrawingStrip();  // the column may have chosen another current photo
    } else {
        ReloadPhotoColumn();
        ReloadDrawingStrip();
    }
    m_photoColumn->setUpdatesEnabled(true);
    m_drawingStrip->setUpdatesEnabled(true);
}

int CPhotoDetailDlg::firstVisibleRow() const { return m_photoColumn->FirstVisibleRow(); }

// Gives thumbnails to the rows in view of a long tree folder and takes them from the others, so
// the number of pictures held stays at VisibleCount however many photos the folder has.
void CPhotoDetailDlg::RenderVisibleThumbnails()
{
    CCategoryPhotoNavigator* tree = treeNav();
    if (!tree) return;
    int first = firstVisibleRow();
    if (first < 0) return;
    const int n = VisibleCount();
    const int rows = m_photoColumn->count();
    // A list this short got all its pictures in ReloadPhotoColumn.
    if (n >= rows) return;
    if (m_firstVisible != -1 && first + n >= rows) first = rows - n;
    // Keeps a full window at the end: with 100 rows and a window of 10, row 95 on top starts it at
    // 90.
    first = qMin(first, rows - n);
    // The same window is already rendered; repeated scroll and resize calls end here.
    if (first == m_firstVisible) return;
    m_firstVisible = first;
    m_photoColumn->SetImageCount(n);
    for (int r = 0; r < rows; ++r) {
        if (r >= first && r < first + n) {
            m_photoColumn->SetImage(r - first, RenderListThumbnail(tree->GetThumbnailPath(tree->FindEntry(m_photoColumn->RowPhotoId(r)))));
            // With the window at 90, row 92 shows picture 2.
            m_photoColumn->SetRowImage(r, r - first);
        } else {
            m_photoColumn->SetRowImage(r, -1);  // not another row's picture
        }
    }
    m_photoColumn->UpdateRowIcons();
}

void CPhotoDetailDlg::SelectPhotoRow(int row)
{
    if (row < 0 || row >= m_photoColumn->count()) return;
    m_viewMode = 0;
    updateRadioButtons();
    // Selecting a selected row gives no signal, so the work of onColumnSelectionChanged is done
    // here directly. Otherwise SelectRow triggers it.
    if (m_photoColumn->SelectedRow() == row) {
        OnPhotoSelected(0);
        if (m_sourceKind != kSourceSingle) ReloadDrawingStrip();
    } else {
        m_photoColumn->SelectRow(row);
    }
    m_photoColumn->scrollToItem(m_photoColumn->item(row));
}

void CPhotoDetailDlg::SelectDrawingRow(int row)
{
    if (row < 0 || row >= m_drawingStrip->count()) return;
    m_viewMode = 1;
    updateRadioButtons();
    // As in SelectPhotoRow: an already selected row has to be shown directly.
    if (m_drawingStrip->SelectedRow() == row)
        OnPhotoSelected(1);
    else
        m_drawingStrip->SelectRow(row);
}

void CPhotoDetailDlg::SelectInitialPhoto()
{
    switch (m_sourceKind) {
    case kSourceAlbum: {
        int i = 0;
        const int frames = m_doc ? m_doc->GetPageIndex()->GetPageFrameCount(m_albumPage) : 0;
        // Finds the row of the frame the screen was opened for; a frame not on the page leaves row
        // 0.
        for (int k = 0; k < frames; ++k)
            if (m_doc->GetPageIndex()->GetPageItem(m_albumPage, k) == m_frameItem) i = k;
        if (m_initialPart != 0 || m_partIndex <= 1) {
            SelectPhotoRow(i);
        } else {
            SelectPhotoRow(i);
            // Indices 0 and 1 mean the photo, so index 2 is strip row 0. The photo is selected
            // first, because that fills the strip with its drawings.
            SelectDrawingRow(m_partIndex - 2);
        }
        break;
    }
    case kSourceTree: {
        const int i = m_photoNav ? m_photoNav->FindEntry(m_currentPhoto) : -1;
        // Nothing is selected when the photo is not in the folder, as with an empty one.
        if (i < 0) break;
        // Scrolled first, since the thumbnails are rendered for the rows then in view.
        m_photoColumn->scrollToItem(m_photoColumn->item(i), QAbstractItemView::PositionAtTop);
        RenderVisibleThumbnails();
        SelectPhotoRow(i);
        break;
    }
    default: SelectPhotoRow(0); break;
    }
    updateRadioButtons();
}

// Shows the selected row of the given list on the panes. Submission and album state come from the
// photo's entry in the photo navigator, for a drawing too; only slot and path come from the
// drawing.
void CPhotoDetailDlg::OnPhotoSelected(int list)
{
    CMarkListCtrl* ctrl = list == 0 ? static_cast<CMarkListCtrl*>(m_photoColumn) : m_drawingStrip;
    const int row = ctrl->SelectedRow();
    if (row < 0 || !m_photoNav) return;
    const quint32 photo = ctrl->RowPhotoId(row);
    const int e = m_photoNav->FindEntry(photo);
    const bool submit = m_photoNav->IsStateZero(e);
    const bool placed = m_photoNav->IsKindOne(e);
    int slot = 1;
    QString path;
    if (m_viewMode == 1 && list == 1 && m_drawingNav) {
        slot = int(m_drawingNav->GetEntryValue(row));
        path = m_drawingNav->GetFilePath(row);
        m_currentSlot = slot;
        // An empty thumbnail path marks a drawing row without a file, so its path is not passed
        // on.
        if (m_drawingNav->GetThumbnailPath(row).isEmpty()) path.clear();  // a row without a file
    } else {
        // The main picture has slot 1 at least; drawings begin at 2.
        slot = int(qMax(1u, m_photoNav->GetEntryValue(e)));
        path = m_photoNav->GetFilePath(e);
    }
    // A path whose file is missing is passed on as empty.
    if (!path.isEmpty() && !QFileInfo(path).isFile()) path.clear();
    m_currentPhoto = photo;
    showOnPanes(photo, slot, path, submit, placed);
}

void CPhotoDetailDlg::GoPrevious() { GoPage(-1); }

void CPhotoDetailDlg::GoNext() { GoPage(+1); }

// Goes one album page, or to the nearest tree folder that has photos, in the direction -1 or +1.
// Refused while an item is being edited or another step runs, as the lists are rebuilt under the
// panes.
void CPhotoDetailDlg::GoPage(int direction)
{
    if (isItemPaneEditing() || m_busy) return;
    setBusy(true);
    m_photoColumn->scrollToTop();
    bool moved = false;
    if (m_sourceKind == kSourceAlbum) {
        // Pages count from 1 to m_pageCount; at either end nothing moves.
        if (direction < 0 ? m_albumPage > 1 : m_albumPage < m_pageCount) {
            m_albumPage += direction;
            moved = true;
        }
    } else if (CCategoryPhotoNavigator* tree = treeNav()) {
        const qint32 f = direction < 0 ? tree->FindPrevFolderWithPhotos() : tree->FindNextFolderWithPhotos();
        // The sentinel means there is no further folder with photos that way.
        if (f != CCategoryPhotoNavigator::kNoFolderFound) {
            m_folderId = f;
            m_folderCaption = tree->GetFolderName(f);
            moved = true;
        }
    }
    if (moved) {
        ReloadLists();
        UpdateStatusText();
        // ReloadLists refills without selecting, so the new page's first photo is shown from here.
        SelectPhotoRow(0);
        if (m_viewMode == 1) m_photoColumn->setFocus();
    }
    // The two navigation buttons are worked out right away; the others come back with the next
    // OnIdle.
    m_busy = 0;
    UpdateNavButtons();
}

void CPhotoDetailDlg::StepRow(int direction)
{
    if (m_busy) return;
    m_photoColumn->SetBusy();
    m_statusBar->setUpdatesEnabled(false);
    setBusy(true);
    const int from = m_photoColumn->SelectedRow();
    const int to = from + direction;
    // Without a selection, or at either end of the column, the step does nothing.
    if (from >= 0 && to >= 0 && to < m_photoColumn->count()) {
        m_photoColumn->SelectRow(to);
        m_photoColumn->scrollToItem(m_photoColumn->item(to));
        // The new row may lie outside the rendered window, so the thumbnails are brought along at
        // once.
        if (m_sourceKind == kSourceTree) RenderVisibleThumbnails();
    }
    m_statusBar->setUpdatesEnabled(true);
    m_photoColumn->ClearBusy();
    m_busy = 0;
    UpdateNavButtons();
}

// Album pages show their number, tree folders a label chosen by mode with the caption; modes 0 and
// 3 share the default label. A single photo shows nothing.
void CPhotoDetailDlg::UpdateStatusText()
{
    QString text;
    if (m_sourceKind == kSourceAlbum) {
        text = QStringLiteral("%1 / %2 ページ").arg(rz::argText(m_albumPage), rz::argText(m_pageCount));
    } else if (m_sourceKind == kSourceTree) {
        switch (m_treeMode) {
        case 1: text = QStringLiteral("撮影箇所：%1").arg(m_folderCaption); break;
        case 2: text = QStringLiteral("撮影日付：%1").arg(m_folderCaption); break;
        case 4: text = QStringLiteral("検索結果：%1").arg(m_folderCaption); break;
        default: text = QStringLiteral("対象フォルダ：%1").arg(m_folderCaption); break;
        }
    }
    m_statusLabel->setText(text);
}

// A single photo has nowhere to go, so both stay disabled.
void CPhotoDetailDlg::UpdateNavButtons()
{
    bool prev = false, next = false;
    if (m_sourceKind == kSourceAlbum) {
        prev = m_albumPage != 1;
        next = m_albumPage != m_pageCount;
    } else if (CCategoryPhotoNavigator* tree = treeNav()) {
        prev = tree->FindPrevFolderWithPhotos() != CCategoryPhotoNavigator::kNoFolderFound;
        next = tree->FindNextFolderWithPhotos() != CCategoryPhotoNavigator::kNoFolderFound;
    }
    // Touched only on a change, as the idle timer calls this several times a second.
    if (m_prevButton->isEnabled() != prev) m_prevButton->setEnabled(prev);
    if (m_nextButton->isEnabled() != next) m_nextButton->setEnabled(next);
    m_actions.value(1152)->setEnabled(prev);
    m_actions.value(1161)->setEnabled(next);
}

// The commands 1152 and 1161 are the same for both sources; only their wording says page or
// folder. The source is fixed once the screen is open, so this runs once.
void CPhotoDetailDlg::SetNavigationMenuTexts()
{
    const bool album = m_sourceKind == kSourceAlbum;
    m_actions.value(1152)->setText(album ? QStringLiteral("前ページへ(&T)") : QStringLiteral("前のフォルダへ移動(&T)"));
    m_actions.value(1161)->setText(album ? QStringLiteral("次ページへ(&L)") : QStringLiteral("次のフォルダへ移動(&L)"));
    // The buttons that show only signs or a short word say what they do.
    m_prevButton->setToolTip(album ? QStringLiteral("前ページへ") : QStringLiteral("前のフォルダへ移動"));
    m_nextButton->setToolTip(album ? QStringLiteral("次ページへ") : QStringLiteral("次のフォルダへ移動"));
    m_templateButton->setToolTip(QStringLiteral("構造物雛形から参考図（豆図）を作成"));
    m_asBuiltButton->setToolTip(QStringLiteral("出来形リンク・出来形貼り付け設定"));
}

#include "moc_photodetaildlg.cpp"
