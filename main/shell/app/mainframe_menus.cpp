// The main window's menu bar and main toolbar.
#include "mainframe.h"

#include "commandids.h"
#include "cmdui.h"
#include "commandrouter.h"
#include "standardchoice.h"
#include "toolbarimages.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "inputchecker.h"
#include "workinfosheet.h"
#include "workphotostore.h"
#include "atreeview.h"
#include "itemvaluetext.h"
#include "postedmessage.h"
#include "recentalbumnames.h"
#include "treepanemessages.h"
#include "zave.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// Chains menu entries onto one QMenu. item() and separator() return the same builder, while sub()
// returns a builder for the new submenu. Whatever is chained after sub() therefore lands in the
// submenu, and going on in the parent takes a new statement on the parent's builder.
class MenuBuilder {
public:
    MenuBuilder(CommandRouter* router, QMenu* menu) : m_router(router), m_menu(menu) {}
    MenuBuilder& item(const char* text, int id)
    {
        m_router->addMenuItem(m_menu, QString::fromUtf8(text), id);
        return *this;
    }
    // With the command's prompt "status text\ntip": the status bar's text while the item is
    // pointed at, and the tip of its button.
    MenuBuilder& item(const char* text, int id, const char* prompt)
    {
        QAction* a = m_router->addMenuItem(m_menu, QString::fromUtf8(text), id);
        const QStringList parts = QString::fromUtf8(prompt).split(u'\n');
        // "画像へ線を描画\n線描画" gives the status text "画像へ線を描画" and the tip "線描画". A prompt without a
        // line break has one part, which then serves as both, because value() falls back to its
        // default where indexing would run past the end.
        a->setStatusTip(parts.value(0));
        a->setToolTip(parts.value(1, parts.value(0)));
        return *this;
    }
    MenuBuilder& separator()
    {
        m_menu->addSeparator();
        return *this;
    }
    MenuBuilder sub(const char* text)
    {
        // The parent menu owns the submenu. The returned builder holds just two pointers, so it
        // can be copied and dropped freely. The submenu is handed to watchMenu here, as top() in
        // buildMenus does for the menus of the bar.
        QMenu* s = m_menu->addMenu(QString::fromUtf8(text));
        m_router->watchMenu(s);
        return MenuBuilder(m_router, s);
    }
    // For work the chain doesn't offer: buildMenus needs the file menu itself to keep a separator
    // as an anchor and to connect to aboutToShow.
    QMenu* menu() const { return m_menu; }

private:
    // Neither pointer is owned; the router and the menu must outlive the builder.
    CommandRouter* m_router;
    QMenu* m_menu;
};

// One row makes an entry in both tree submenus, so the two keep the same order. Each pane has its
// own command id, which is how a command tells the upper tree from the lower one.
struct TreeItem {
    const char* upperText;
    const char* lowerText;
    int upperId;
    int lowerId;
};

// The sorting tree submenus; the lower one drops some trailing "...".
const TreeItem kTreeItems[] = {
    {"項目を上へ移動", "項目を上へ移動", ID_TREE_UP_UPPER, ID_TREE_UP_LOWER},
    {"項目を下へ移動", "項目を下へ移動", ID_TREE_DOWN_UPPER, ID_TREE_DOWN_LOWER},
    {"項目を展開", "項目を展開", ID_TREE_EXPAND_UPPER, ID_TREE_EXPAND_LOWER},
    {"項目を省略", "項目を省略", ID_TREE_COLLAPSE_UPPER, ID_TREE_COLLAPSE_LOWER},
    {"項目を削除", "項目を削除", ID_TREE_DELETE_UPPER, ID_TREE_DELETE_LOWER},
    {"工種名称の変更...", "工種名称の変更", ID_TREE_RENAME_UPPER, ID_TREE_RENAME_LOWER},
    {"工種名称の追加...", "工種名称の追加", ID_TREE_ADD_BELOW_UPPER, ID_TREE_ADD_BELOW_LOWER},
    {"撮影箇所の名称変更...", "撮影箇所の名称変更", ID_TREE_PLACE_RENAME_UPPER, ID_TREE_PLACE_RENAME_LOWER},
    {"撮影箇所の追加...", "撮影箇所の追加", ID_TREE_PLACE_ADD_UPPER, ID_TREE_PLACE_ADD_LOWER},
    {"撮影日付の名称変更...", "撮影日付の名称変更", ID_TREE_DATE_RENAME_UPPER, ID_TREE_DATE_RENAME_LOWER},
    {"撮影日付の追加...", "撮影日付の追加", ID_TREE_DATE_ADD_UPPER, ID_TREE_DATE_ADD_LOWER},
    {"新規検索...", "新規検索", ID_TREE_NEW_SEARCH_UPPER, ID_TREE_NEW_SEARCH_LOWER},
    {"再検索...", "再検索", ID_TREE_SEARCH_AGAIN_UPPER, ID_TREE_SEARCH_AGAIN_LOWER},
    {"工種のコピー", "工種のコピー", ID_TREE_COPY_UPPER, ID_TREE_COPY_LOWER},
    {"工種の貼り付け", "工種の貼り付け", ID_TREE_PASTE_UPPER, ID_TREE_PASTE_LOWER},
    {"仕分けフォルダ名称の変更...", "仕分けフォルダ名称の変更...", ID_TREE_CUSTOM_RENAME_UPPER, ID_TREE_CUSTOM_RENAME_LOWER},
    {"仕分けフォルダの追加...", "仕分けフォルダの追加...", ID_TREE_CUSTOM_ADD_UPPER, ID_TREE_CUSTOM_ADD_LOWER},
    {"XML連携設定", "XML連携設定", ID_TREE_XML_LINK_UPPER, ID_TREE_XML_LINK_LOWER},
    {"仕分けフォルダのコピー", "仕分けフォルダのコピー", ID_TREE_CUSTOM_COPY_UPPER, ID_TREE_CUSTOM_COPY_LOWER},
    {"仕分けフォルダの貼り付け", "仕分けフォルダの貼り付け", ID_TREE_CUSTOM_PASTE_UPPER, ID_TREE_CUSTOM_PASTE_LOWER},
};

struct ToolButton {
    int id;  // 0: separator
    ToolbarImage icon;
};
// Fills the icon field of separator rows. The loader tests the id first and never reads the icon
// of a row whose id is 0.
constexpr ToolbarImage kSeparator = ToolbarImage::Save;

// Main toolbar; the texts are set by position (setToolBarTexts).
const ToolButton kToolBar128[] = {
    {ID_FILE_SAVE, ToolbarImage::Save},
    {ID_FILE_PRINT, ToolbarImage::Print},
    {ID_ZOZ_LINK, ToolbarImage::BlackboardLink},
    {ID_DELIVERY_OUTPUT, ToolbarImage::Delivery},
    {ID_IMPORT_PHOTOS, ToolbarImage::Import},
    {0, kSeparator},
    {ID_VIEW_SORT_ONE_TIER, ToolbarImage::SortOneTier},
    {ID_VIEW_SORT_TWO_TIER, ToolbarImage::SortTwoTier},
    {ID_VIEW_SORT_AND_ALBUM, ToolbarImage::SortAndAlbum},
    {ID_VIEW_ALBUM_MODE, ToolbarImage::Album},
    {0, kSeparator},
    {ID_ALBUM_SWITCH, ToolbarImage::SwitchAlbum},
    {0, kSeparator},
    {ID_APP_EXIT, ToolbarImage::Exit},
};

// Read-only toolbar.
const ToolButton kToolBar129[] = {
    {ID_FILE_OPEN, ToolbarImage::Open},
    {0, kSeparator},
    {ID_FILE_PRINT, ToolbarImage::Print},
    {0, kSeparator},
    {57634, ToolbarImage::Save},
    {0, kSeparator},
    {32798, ToolbarImage::PagePrev},
    {32799, ToolbarImage::PageNext},
    {32794, ToolbarImage::ZoomIn},
    {32795, ToolbarImage::ZoomOut},
    {ID_ZOOM_MODE, ToolbarImage::ZoomMode},
    {0, kSeparator},
    {32797, ToolbarImage::Fit},
};

// Positions count the separators too, which is why 5, 10 and 12 don't occur in the table below. A
// change in the order of toolbar 128 has to be carried over to these rows.
struct PositionText {
    int position;
    const char* text;
    int command;  // the button of toolbar 128 at that position
};
const PositionText kToolBarTexts[] = {
    {0, " 保   存", ID_FILE_SAVE},          {1, " 印   刷", ID_FILE_PRINT},
    {2, "zoz連携", ID_ZOZ_LINK},            {3, "電子納品", ID_DELIVERY_OUTPUT},
    {4, "画像取込", ID_IMPORT_PHOTOS},      {6, "仕分け1段", ID_VIEW_SORT_ONE_TIER},
    {7, "仕分け2段", ID_VIEW_SORT_TWO_TIER}, {8, "同時編集", ID_VIEW_SORT_AND_ALBUM},
    {9, "アルバム", ID_VIEW_ALBUM_MODE},    {11, "ｱﾙﾊﾞﾑ切替", ID_ALBUM_SWITCH},
    {13, " 終   了", ID_APP_EXIT},
};
}  // namespace

namespace {
// The last n parts of a path ("a/b/c" for n = 3 of "/x/a/b/c").
QString PathTail(const QStringList& parts, qsizetype n)
{
    // qMax keeps the start from going negative when n exceeds the number of parts; the whole path
    // is then returned, without the leading "/" that the split dropped.
    return parts.mid(qMax<qsizetype>(0, parts.size() - n)).join(QLatin1Char('/'));
}

// The display of a recent album: "&n " and the path, shortened to 30 characters by leaving out
// the folders nearest the root. Every work's album file has the same name in the work's own
// folder, so the folders nearest the file are kept (at least as many as tell this entry from
// every other one of the list, even past 30 characters), and the work's name comes first.
QString RecentAlbumText(int n, const QString& path, const QStringList& others)
{
    QString shown = path;
    if (shown.size() > 30) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The list handed in contains this path as well. It has to be left out, or no tail would
        // ever count as distinct and the folders would never be shortened.
        QList<QStringList> otherParts;
        for (const QString& o : others)
            if (o != path) otherParts << o.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // True when the last k parts differ from the last k parts of every other path. A path with
        // fewer than k parts is compared as a whole.
        const auto distinct = [&](qsizetype k) {
            for (const QStringList& o : std::as_const(otherParts))
                if (PathTail(o, k) == PathTail(parts, k)) return false;
            return true;
        };
        // Starts with the file and its folder, grows until the tail is distinct, then takes
        // further folders while the text with ".../" stays within 30 characters.
        // "/data/works/2021/river/bridge/album.x" has 37 characters; if "bridge/album.x" is
        // already distinct, k goes from 2 to 4 and gives ".../2021/river/bridge/album.x" with 29.
        // A fifth part would make 35.
        qsizetype k = qMin<qsizetype>(2, parts.size());
        while (k < parts.size() && !distinct(k)) ++k;
        while (k < parts.size() && PathTail(parts, k + 1).size() + 4 <= 30) ++k;
        // When all parts are needed the path is shown as it came, since joining the parts again
        // would lose a leading "/" and the ".../" would be untrue.
        shown = k >= parts.size() ? path : QStringLiteral(".../") + PathTail(parts, k);
    }
    // Has to come after the shortening, which splits at "/".
    shown = QDir::toNativeSeparators(shown);
    const QString work = RecentAlbumName(path);
    // The limit of 30 applies to the path alone; the work's name and the number are added on top.
    // An album without a remembered name shows just the path.
    if (!work.isEmpty()) shown = work + QStringLiteral(" (") + shown + QLatin1Char(')');
    // "&" in a path would take the next character as the accelerator.
    return QStringLiteral("&") + QString::number(n) + QLatin1Char(' ') + shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Replaces the block of recent albums in front of the anchor. The entries are recognised by the
// property "rzRecentAlbum", so whatever is inserted here must carry it, the separator included, or
// it would stay behind and pile up at each refill.
void FillRecentAlbumMenu(CommandRouter* router, QMenu* menu, QAction* anchor, const QString& current)
{
    // actions() returns a copy of the list, so entries can be removed while looping over it.
    for (QAction* a : menu->actions())
        if (a->property("rzRecentAlbum").toBool()) {
            menu->removeAction(a);
            // removeAction only detaches the action, which still belongs to the menu as its
            // parent; without the deletion old entries would gather with every opening. Deleting
            // later leaves the object valid until control returns to the event loop.
            a->deleteLater();
        }
    // Listed is what the command opens: this work's album, or another work whose launch path is
    // known (its copy of the program is started on it).
    const QString own = QDir::cleanPath(current);
    // Holds indexes into the recent list, not paths, because the command id is made from the
    // index.
    QList<int> openable;
    const QStringList recent = CVidavuDoc::GetRecentAlbumList();
    // The limit keeps the ids within ID_FILE_MRU_FIRST to ID_FILE_MRU_LAST; an entry beyond it
    // would be bound to an id outside that range.
    for (int i = 0; i < recent.size() && i <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++i)
        if (QDir::cleanPath(recent[i]) == own || !RecentAlbumLaunchPath(recent[i]).isEmpty()) openable << i;
    if (!openable.isEmpty()) {
        QAction* separator = new QAction(menu);
        separator->setSeparator(true);
        separator->setProperty("rzRecentAlbum", true);
        menu->insertAction(anchor, separator);
    }
    for (int n = 0; n < openable.size(); ++n) {
        const int i = openable[n];
        auto* a = new QAction(RecentAlbumText(n + 1, recent[i], recent), menu);
        a->setProperty("rzRecentAlbum", true);
        menu->insertAction(anchor, a);
        // The number shown and the id may differ. If entries 0 and 2 of the list can be opened,
        // they appear as 1 and 2 but are bound to ID_FILE_MRU_FIRST + 0 and + 2, so the id still
        // points to the right entry of the full list.
        router->bind(a, ID_FILE_MRU_FIRST + i);
    }
}
}  // namespace

void CMainFrame::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto top = [&](const char* text) {
        QMenu* m = bar->addMenu(QString::fromUtf8(text));
        m_router->watchMenu(m);
        // Keeps the menus in the order of the menu bar.
        m_topMenus.append(m);
        return MenuBuilder(m_router, m);
    };

    MenuBuilder file = top("ファイル(&F)");
    file.item("保存(&S)...", ID_FILE_SAVE).separator();
    file.item("旧バージョンアルバム変換(&V)...", ID_CONVERT_LEGACY_DATA).separator();
    file.item("印刷設定(&U)...", ID_FILE_PAGE_SETUP).item("印刷(&P)...", ID_FILE_PRINT).separator();
    file.item("工事情報(&C)...", ID_WORK_INFO).separator();
    // The work-information sheet of the open work; after OK the album view repaints at once.
    onCommand(ID_WORK_INFO, [this] {
        if (!m_doc) return;
        // The pages are those of the work's standard: a work without one chooses it first.
        if (!HasChosenStandard(*m_doc)) {
            m_doc->OnSelectStandard();
            // The choice may have been left without a result, so the work is tested again and the
            // sheet is not built without a standard.
            if (!HasChosenStandard(*m_doc)) return;
        }
        // Filled only after the standard is settled, since its id and folder depend on it.
        // GetWorkPhotoStore() points the store at the open document and loads the definitions
        // again on each call, so the sheet gets those of a standard chosen just now.
        WorkInfoContext context;
        context.standardId = m_doc->GetStandardId();
        context.standardFolder = m_doc->GetStandardFolder();
        context.albumFolder = m_doc->GetAlbumFolder();
        context.definitions = GetWorkPhotoStore();
        context.extraRanges = CInputChecker::LoadExtraCharRanges();
        CWorkInfoSheet sheet(context, this);
        // Opened from a finding of the data check: on the field it names.
        if (!m_workInfoItem.isEmpty() && sheet.OnInitDialog()) sheet.ShowItem(m_workInfoItem);
        if (sheet.DoModal() != QDialog::Accepted) return;
        if (CVidavuView* view = GetAlbumView()) view->viewport()->update();
        // Reads the work's name back from the store, so it belongs after the accepted sheet. With
        // index and followed name both "A", a work renamed to "B" turns both into "B"; an index
        // "X" that matches neither the followed nor the saved name is left alone.
        FollowWorkNameInIndex();
    });
    onUpdate(ID_WORK_INFO, [this](CCmdUI& ui) { ui.Enable(m_doc && !m_doc->GetAlbumFolder().isEmpty()); });
    file.item("画像取込(&F)...", ID_IMPORT_PHOTOS).item("フォルダ取込(&F)...", ID_IMPORT_FOLDER).separator();
    file.sub("電子納品(&F)")
        .item("基準変更(&B)...", ID_CHANGE_STANDARD)
        .item("納品物作成(&W)...", ID_DELIVERY_OUTPUT)
        .item("納品物取込(&R)...", ID_DELIVERY_IMPORT);
    // The recent albums go in front of "終了", renewed whenever the menu opens.
    QAction* recentAnchor = file.menu()->addSeparator();
    // Added after the anchor separator, so that entries inserted before the anchor end up above
    // "終了".
    file.item("終了(&X)", ID_APP_EXIT);
    QMenu* fileMenu = file.menu();
    // The album's path is read each time the menu opens, not when the connection is made, so the
    // list follows a change of document.
    connect(fileMenu, &QMenu::aboutToShow, this, [this, fileMenu, recentAnchor] { FillRecentAlbumMenu(m_router, fileMenu, recentAnchor, m_doc ? m_doc->GetPathName() : QString()); });
    FillRecentAlbumMenu(m_router, fileMenu, recentAnchor, m_doc ? m_doc->GetPathName() : QString());
    // Opening an album file has no menu entry: Ctrl+O and the read-only toolbar.
    auto* open = new QAction(this);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    open->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that has been added to a widget; as no menu holds this
    // one, the window itself takes it.
    addAction(open);
    m_router->bind(open, ID_FILE_OPEN);

    MenuBuilder sorting = top("仕分け");
    MenuBuilder upperTree = sorting.sub("仕分け編集（上画面）");
    MenuBuilder lowerTree = sorting.sub("仕分け編集（下画面）");
    // Both submenus are filled in one pass, so a new tree command needs one row in kTreeItems and
    // no change here.
    for (const TreeItem& t : kTreeItems) {
        upperTree.item(t.upperText, t.upperId);
        lowerTree.item(t.lowerText, t.lowerId);
    }
    MenuBuilder upperPhoto = sorting.sub("写真編集（上画面）");
    upperPhoto.item("削除", ID_PHOTO_DELETE_UPPER)
        .item("電子納品　提出する", ID_PHOTO_DELIVER_UPPER)
        .item("電子納品　提出しない", ID_PHOTO_NODELIVER_UPPER)
        .item("アルバムへジャンプ", ID_PHOTO_JUMP_UPPER)
        .item("詳細設定...", ID_PHOTO_DETAIL_UPPER);
    upperPhoto.sub("写真の整列")
        .item("写真ファイル名", ID_PHOTO_SORT_NAME_UPPER)
        .item("撮影箇所", ID_PHOTO_SORT_PLACE_UPPER)
        .item("撮影年月日", ID_PHOTO_SORT_DATE_UPPER);
    MenuBuilder lowerPhoto = sorting.sub("写真編集（下画面）");
    lowerPhoto.item("削除", ID_PHOTO_DELETE_LOWER)
        .item("電子納品　提出する", ID_PHOTO_DELIVER_LOWER)
        .item("電子納品　提出しない", ID_PHOTO_NODELIVER_LOWER)
        .item("アルバムへジャンプ", ID_PHOTO_JUMP_LOWER)
        .item("詳細設定", ID_PHOTO_DETAIL_LOWER);
    lowerPhoto.sub("写真の整列")
        .item("写真ファイル名", ID_PHOTO_SORT_NAME_LOWER)
        .item("撮影箇所", ID_PHOTO_SORT_PLACE_LOWER)
        .item("撮影年月日", ID_PHOTO_SORT_DATE_LOWER);
    sorting.separator()
        .item("工種セット作成...", ID_WORKTYPE_SET_CREATE)
        .item("工種選択...", ID_WORKTYPE_SELECT)
        .item("カスタム仕分け保存...", ID_CUSTOM_SORT_SAVE)
        .item("カスタム仕分け読込...", ID_CUSTOM_SORT_LOAD)
        .item("工種分類エクスポート...", ID_WORKTYPE_EXPORT)
        .separator();
    sorting.sub("サムネイルサイズ").item("小", ID_THUMB_SMALL).item("中", ID_THUMB_MEDIUM).item("大", ID_THUMB_LARGE);
    sorting.separator().item("zoz連携...", ID_ZOZ_LINK);

    MenuBuilder album = top("アルバム");
    MenuBuilder edit = album.sub("編集(&E)");
    // Qt draws the part after a tab in the shortcut column and makes no key from it; changing that
    // text alone doesn't change a key.
    edit.item("レイアウト挿入(&L)...", ID_LAYOUT_INSERT)
        .item("表入力(&M)...", ID_TABLE_INPUT)
        .item("ヘッダー表入力(&N)...", ID_HEADER_TABLE_INPUT)
        .item("詳細設定(&I)...\tCtrl+I", 32906)
        .item("写真情報アルバム連携(&K)\tCtrl+K", ID_LINK_PHOTO_INFO);
    edit.sub("画像への描画(&P)")
        .item("線描画(&L)...", ID_DRAW_LINES, "画像へ線を描画\n線描画")
        .item("文字描画(&T)...", ID_DRAW_TEXT, "画像へ文字を描画\n文字描画");
    edit.separator()
        .item("部分拡大(&W)\tCtrl+W", ID_PARTIAL_ZOOM)
        .item("部分拡大　比率固定(&O)", 32848)
        .item("部分拡大　比率設定(&S)", 32855)
        .separator()
        .item("切り取り(&X)\tCtrl+X", 57635)
        .item("コピー(&C)\tCtrl+C", 57634)
        .item("貼り付け(&V)\tCtrl+V", 57637)
        .separator()
        .item("削除(&D)\tDel", ID_ALBUM_DELETE)
        .item("アルバムから剥がす(&H)", ID_PEEL_FRAMES)
        .item("オブジェクトの作成と貼り付け(&B)...", 57856)
        .separator()
        .item("フレーム挿入(&E)", ID_FRAME_INSERT)
        .item("フレーム削除(&R)", ID_FRAME_DELETE)
        .item("ページ挿入(&T)", ID_PAGE_INSERT)
        .item("ページ削除(&Y)", ID_PAGE_DELETE)
        .separator()
        .item("ヘッダー/フッター変更(&H)...", ID_HEADER_FOOTER)
        .separator()
        .item("フレーム選択(&F)", 32783)
        .item("ページ選択(&G)", 32784)
        .item("全ページ選択(&A)\tCtrl+A", 32816);
    // The album view's pages, zoom and pages per screen.
    MenuBuilder albumView = album.sub("表示(&V)");
    // The ids for paging, zooming in and out and the whole view are also used in kToolBar129, so a
    // changed number must be changed there too.
    albumView.item("前ページ(&B)\tPageUp", 32798)
        .item("次ページ(&N)\tPageDown", 32799)
        .item("前段へ(&P)\tShift+PageUp", 32841)
        .item("次段へ(&X)\tShift+PageDown", 32843)
        .item("先頭へ(&F)\tCtrl+Home", 32844)
        .item("末尾へ(&E)\tCtrl+End", 32845)
        .separator();
    albumView.sub("ズーム(&Z)").item("拡大(&L)", 32794).item("縮小(&S)", 32795).item("全体表示(&A)", 32797).item("倍率指定(&R)...", 32796);
    albumView.sub("表示ページ数(&V)").item("増やす(&U)", 32791).item("減らす(&D)", 32792).item("指定(&S)...", 32793);
    album.sub("ツール(&T)")
        .item("XMLアルバム並べ替え(&S)...", ID_ALBUM_SORT)
        .item("レイアウトのインポート(&R)...", ID_LAYOUT_IMPORT)
        .item("レイアウトのエクスポート(&A)...", ID_LAYOUT_EXPORT);
    album.sub("オプション(&O)")
        .item("日付貼り付け(&D)", ID_PASTE_DATE)
        .item("写真センタリング(&C)", ID_PHOTO_CENTERING)
        .item("表示/印刷時にトリミング(&D)", ID_TRIM_ON_DISPLAY);
    album.separator().item("アルバムの切り替え(&C)", ID_ALBUM_SWITCH);

    // The builder is a temporary that lives to the end of the statement. Chaining on it is fine,
    // but a reference kept from item() would dangle; where a builder is needed longer it is copied
    // into a variable, as with "tools".
    top("表示")
        .item("仕分け１段モード", ID_VIEW_SORT_ONE_TIER)
        .item("仕分け２段モード", ID_VIEW_SORT_TWO_TIER)
        .item("仕分け＋アルバムモード", ID_VIEW_SORT_AND_ALBUM)
        .item("アルバムモード", ID_VIEW_ALBUM_MODE);

    MenuBuilder tools = top("ツール");
    tools.item("アルバム一括作成(&A)...", ID_BATCH_ALBUM)
        .item("パノラマ写真作成(&P)...", ID_PANORAMA)
        .item("データリンク(&O)...", ID_DATA_LINK);
    tools.sub("カメラメモ連動(&C)").item("新規作成...", ID_CAMERA_MEMO_NEW).item("工種送信", ID_CAMERA_MEMO_SEND);
    tools.item("EXIF情報一括設定(&E)...", ID_EXIF_BULK)
        .item("代表写真一括設定(&R)...", ID_REPRESENTATIVE_BULK)
        .item("DiskDesigner連動(&D)..", ID_DISC_DESIGNER)
        .separator()
        .item("環境設定(&S)...", ID_PREFERENCES);

    top("ヘルプ(&H)").item("バージョン情報(&A)", ID_APP_ABOUT);
}

// Can be run again: the bar is created once and keeps its place, while its buttons are cleared and
// loaded anew for the current m_readOnly.
void CMainFrame::buildToolBar()
{
    if (!m_toolBar) {
        m_toolBar = new QToolBar(this);
        m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
        m_toolBar->setMovable(true);
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_toolBar->setIconSize(QSize(32, 32));
        addToolBar(Qt::TopToolBarArea, m_toolBar);
        m_router->watchToolBar(m_toolBar);
    }
    m_toolBar->clear();
    const auto load = [&](const ToolButton* buttons, int count) {
        for (int i = 0; i < count; ++i) {
            if (!buttons[i].id) { m_toolBar->addSeparator(); continue; }
            // The text stays empty until setToolBarTexts(), which finds a button by its command.
            // Binding must therefore come before that call.
            QAction* a = m_toolBar->addAction(ToolbarIcon(buttons[i].icon), QString());
            m_router->bind(a, buttons[i].id);
        }
    };
    if (m_readOnly) load(kToolBar129, int(std::size(kToolBar129)));
    else load(kToolBar128, int(std::size(kToolBar128)));
    setToolBarTexts();
    if (!IsZozLinkInstalled()) {
        // The zoz button sits at position 2 of the main toolbar; the read-only toolbar has none.
        const QList<QAction*> actions = m_toolBar->actions();
        // The id is tested as well as the position, because position 2 of the read-only toolbar is
        // the print button, which must stay.
        if (actions.size() > 2 && CommandRouter::idOf(actions[2]) == ID_ZOZ_LINK) m_toolBar->removeAction(actions[2]);
    }
    // The buttons are new after each load, so their state is brought up to date here, once the
    // final set is fixed.
    for (QAction* a : m_toolBar->actions()) m_router->updateAction(a);
}

void CMainFrame::setToolBarTexts()
{
    // The texts belong to positions of the main toolbar; the read-only toolbar has other
    // commands at those positions, so each text goes to the button of the command it names.
    for (QAction* a : m_toolBar->actions()) {
        if (a->isSeparator()) continue;
        // A button whose command has no row keeps its empty text. On the read-only toolbar the
        // print button sits at position 2 and still gets " 印   刷", the text listed for position 1.
        for (const PositionText& t : kToolBarTexts) {
            if (CommandRouter::idOf(a) != t.command) continue;
            if (t.command == ID_ZOZ_LINK && !IsZozLinkInstalled()) continue;
            a->setText(QString::fromUtf8(t.text));
        }
    }
}
