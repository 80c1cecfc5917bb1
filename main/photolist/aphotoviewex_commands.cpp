// The photo list's commands: detail screen, submit marks, trash and deletion, panorama, sort.
#include "aphotoviewex.h"
#include "argtext.h"

#include "appcontext.h"
#include "daodatabasepool.h"
#include "daoresult.h"
#include "database.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "panemessages.h"
#include "photodatabase.h"
#include "photodeleter.h"
#include "photofolderlisting.h"
#include "postedmessage.h"
#include "vidavudoc.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {
// The folder id the trash has in the tree. FillContextMenu compares GetTreeFolder() with it to
// choose between final deletion and the move to the trash, and both commands select this folder
// afterwards.
constexpr int kListTrashFolderId = -2;
enum : int {
    CMD_DETAIL = 32990,
    CMD_DETAIL_LOWER = 32996,
    CMD_SUBMIT = 32944,
    CMD_NO_SUBMIT = 32945,
    CMD_TO_TRASH = 32943,
    CMD_DELETE = 32946,
    CMD_JUMP = 32947,
    CMD_PANORAMA = 32998,
    CMD_SORT_FIRST = 33050,
    CMD_SORT_LAST = 33055,  // 33053-33055: the same three for the lower row
    CMD_PANORAMA_TOOL = 32882,
};
// Indexed by (id - CMD_SORT_FIRST) % 3, so the order must match sortTexts in FillContextMenu. For
// example, 33054 gives 4 % 3 = 1, which is item 5, the entry 撮影箇所; 33051 leads to the same item.
const int kSortItems[3] = {1017, 5, 6};
}  // namespace

// The ids bound here are the ones FillContextMenu stores as action data; contextMenuEvent hands
// the chosen one to runCommand. A new menu entry needs both a binding here and its id there.
void CAPhotoViewEx::registerCommands()
{
    // The commands open one photo only; the double click opens the first selected one.
    onCommand(CMD_DETAIL, [this] {
        if (SelectedRows().size() == 1) OpenDetailScreen();
    });
    onCommand(CMD_DETAIL_LOWER, [this] {
        if (SelectedRows().size() == 1) OpenDetailScreen();
    });
    onCommand(CMD_SUBMIT, [this] { SetSubmitFlag(1); });
    onCommand(CMD_NO_SUBMIT, [this] { SetSubmitFlag(0); });
    onCommand(CMD_TO_TRASH, [this] { MoveSelectedToTrash(); });
    onCommand(CMD_DELETE, [this] { DeleteSelectedForGood(); });
    onCommand(CMD_JUMP, [this] { JumpToAlbum(); });
    onCommand(CMD_PANORAMA, [this] { MakePanorama(); });
    onCommandRange(CMD_SORT_FIRST, CMD_SORT_LAST, [this](int id) { SortFolder(kSortItems[(id - CMD_SORT_FIRST) % 3]); });
}

// Returns 0 just for a tree mode outside 0 to 4. Without a document it returns 1 with folder 0 and
// an empty text, so the caller still opens the screen. What *folder holds depends on *mode, so the
// two have to be passed on together.
int CAPhotoViewEx::GetFolderForDetail(qint32* folder, QString* text, int* mode) const
{
    *folder = 0;
    text->clear();
    *mode = GetTreeMode();
    if (*mode < 0 || *mode > 4) return 0;
    // Called before the document is read, because the values below come from the document's
    // current selection and not from the tree itself.
    if (CmTreeCtrl* tree = treeCtrl(m_nPane)) tree->OnSelectFolder();
    if (!m_doc) return 1;
    switch (*mode) {
    case 0: {
        const CategoryFolderValues path = m_doc->GetSelectedCategoryPath();
        *folder = path.folder;
        // The deepest level that has a value names the folder: with levels 0 and 1 filled and 2 to
        // 4 empty, the text is that of level 1.
        for (int i = 4; i >= 0; --i)
            if (!path.levelValues[i].isEmpty()) {
                *text = path.levelValues[i];
                break;
            }
        break;
    }
    case 1:
    case 3:
        *folder = m_doc->GetPaneFolder(m_nPane);
        *text = m_doc->GetSelectedFolderInfo().label;
        break;
    case 2: {
        const QStringList parts = m_doc->GetSelectedDateText().replace(u'/', u',').split(u',');
        // The date is packed into one number, year from bit 16, month from bit 8, day below:
        // 2024/5/17 becomes 0x07E80511. A part that is absent reads as 0, so a node for 2024/5
        // gives day 0.
        const int y = parts.value(0).toInt(), m = parts.value(1).toInt(), d = parts.value(2).toInt();
        *folder = (y << 16) | (m << 8) | d;
        *text = m_doc->GetSelectedDateText();
        break;
    }
    // Mode 4, the search result, has no folder: it keeps 0 and the empty text, and still counts as
    // success.
    default: break;
    }
    return 1;
}

void CAPhotoViewEx::OpenDetailScreen()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    qint32 folder = 0;
    QString text;
    int mode = 0;
    if (!GetFolderForDetail(&folder, &text, &mode)) return;
    if (const DetailOpener& open = DetailScreenOpener()) open(this, folder, text, quint32(GetRowPhotoId(rows.first())), mode);
}

void CAPhotoViewEx::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The index is taken before the base class handles the event, so it reflects what was under
    // the cursor at the click. A double click on blank space opens nothing, even while rows are
    // selected.
    const QModelIndex index = indexAt(e->position().toPoint());
    CListViewEx::mouseDoubleClickEvent(e);
    if (index.isValid() && !SelectedRows().isEmpty()) OpenDetailScreen();
}

// The mark is the first character of the row's code text, '1' when set. A row without a code
// counts as unmarked, so the two numbers add up to the number of selected rows.
void CAPhotoViewEx::CountSubmitMarks(int* marked, int* unmarked) const
{
    *marked = *unmarked = 0;
    for (int r : SelectedRows()) {
        const QString code = GetRowText(r, 2);
        if (!code.isEmpty() && code[0] == u'1') ++*marked;
        else ++*unmarked;
    }
}

void CAPhotoViewEx::SetSubmitFlag(int flag)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || m_strFolder.isEmpty()) return;
    CDaoDatabase* db = photoDatabase();
    if (!db) return;
    CPhotoDataBase photos;
    photos.SetFolder(m_strFolder);
    photos.AttachDatabase(db);
    QList<qint32> ids;
    // PhotoIDs are kept instead of row numbers; each row is looked up again once its batch is
    // stored.
    for (int r : rows) ids << GetRowPhotoId(r);
    CAPhotoViewEx* other = otherList();
    // Batch by batch: a mark changes on screen only once its batch is stored, so the marks
    // never show a state the database does not hold.
    for (qsizetype start = 0; start < ids.size(); start += CPhotoDataBase::kPhotoIdBatch) {
        const QList<qint32> batch = ids.mid(start, CPhotoDataBase::kPhotoIdBatch);
        // The column is the inverse of the mark: flag 1 stores 0 and shows '1' in the row's code.
        // Just the first condition of PhotoIdConditions is used, so a batch must not be larger
        // than one condition covers.
        const QString sql = QStringLiteral("UPDATE TBL_PHOTO_MAIN SET TBL_PHOTO_MAIN.DeliverItemPhoto = %1 WHERE %2;")
                                .arg(rz::argText(flag ? 0 : 1), rz::argText(CPhotoDataBase::PhotoIdConditions(batch).value(0)));
        // A failure ends the loop: batches stored before it keep their new marks, this one and the
        // later ones keep the old.
        if (photos.Execute(sql, 32) != DAO_OK) break;
        for (qint32 id : batch) {
            const int row = FindRow(id);
            if (row >= 0) setCodeChar(row, 0, flag ? u'1' : u'0');
            // The other row's list may show the same photos, so it is told about each id.
            if (other) SendMessageTo(other, UM_SETSUBMITMARK, id, flag);
        }
    }
}

void CAPhotoViewEx::MoveSelectedToTrash()
{
    const QString ids = SelectedIdText();
    if (ids.isEmpty()) return;
    if (MessageBoxEx(QStringLiteral("選択された写真をゴミ箱へ移動しますか？ "), MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) return;
    const int mode = GetTreeMode();
    // A null target item together with 1 asks the tree for the move to the trash; MoveToRowFolder
    // passes a target item and 0.
    if (CmTreeCtrl* tree = treeCtrl(m_nPane)) tree->DropPhotos(nullptr, ids, 1);
    selectTreeFolder(m_nPane, mode, kListTrashFolderId);
    // The other row goes to the trash in its own tree mode, which may differ from this row's.
    if (twoTier() && m_doc) selectTreeFolder(otherPane(), m_doc->GetPaneTreeModeOf(otherPane()), kListTrashFolderId);
    RefreshList(0);
}

void CAPhotoViewEx::DeleteSelectedForGood()
{
    const QString ids = SelectedIdText();
    if (ids.isEmpty()) return;
    if (MessageBoxEx(QStringLiteral("写真がアルバムに張り付いている場合、\nアルバムからも削除されますがよろしいですか？"),
                     MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES)
        return;
    CPhotoDeleter::Context context;
    context.albumFolder = m_strFolder;
    if (m_doc) {
        context.standardFolder = m_doc->GetStandardFolder();
        context.standardName = m_doc->GetStandardDbName();
    }
    if (const auto& provider = CPhotoDeleter::FileStoreProvider()) context.store = provider();
    context.owner = this;
    CPhotoDeleter deleter(context);
    deleter.DeleteSelectedPhotos(ids);
    // As the question said: the frames of the photos that went hold no picture of a missing file.
    QList<qint32> gone;
    CDaoDatabase* db = photoDatabase();
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Starts as true so that doubt keeps the album frame: with no database, or when the query
        // throws, the photo counts as still there. Just a count of 0 puts it on the list, so a
        // deletion that went through for some photos empties the frames of those alone.
        bool stored = true;
        try {
            if (db) stored = db->scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id.toInt()}).toInt() > 0;
        } catch (...) {
        }
        if (!stored) gone << id.toInt();
    }
    if (!gone.isEmpty())
        if (const AlbumPeel& peel = AlbumPeeler()) peel(gone);
    const int mode = GetTreeMode();
    selectTreeFolder(m_nPane, mode, kListTrashFolderId);
    if (twoTier() && m_doc) selectTreeFolder(otherPane(), m_doc->GetPaneTreeModeOf(otherPane()), kListTrashFolderId);
    RefreshList(0);
}

// The reference leads to the one stored function, so assigning through it sets the hook for all
// lists. Until then it is empty, which callers test before the call.
CAPhotoViewEx::AlbumPeel& CAPhotoViewEx::AlbumPeeler()
{
    static AlbumPeel peel;
    return peel;
}

CAPhotoViewEx::AlbumJump& CAPhotoViewEx::AlbumJumper()
{
    static AlbumJump jump;
    return jump;
}

void CAPhotoViewEx::JumpToAlbum()
{
    // The same test enables the menu entry. Here it has to come before SelectedRows().first(),
    // which must not run on an empty selection.
    if (!CanJumpToAlbum()) return;
    if (const AlbumJump& jump = AlbumJumper()) jump(GetRowPhotoId(SelectedRows().first()));
}

void CAPhotoViewEx::MakePanorama()
{
    if (m_doc) m_doc->SetPanoramaPath(-1, {});
    const QList<int> rows = SelectedRows();
    // With more than two rows, no work folder or no database, no photo is handed over, but the
    // panorama tool below is started all the same.
    if (m_doc && rows.size() <= 2 && !m_strFolder.isEmpty())
        if (CDaoDatabase* db = photoDatabase()) {
            CPhotoDataBase photos;
            photos.SetFolder(m_strFolder);
            photos.AttachDatabase(db);
            // The stored row, not the list's copy: the photo file may have been replaced since.
            int index = 0;
            // The index counts rows, not successful reads: if the first of two photos cannot be
            // read, the second still goes to index 1.
            for (int r : rows) {
                PhotoRow photo;
                if (photos.ReadPhotoById(GetRowPhotoId(r), &photo, nullptr) == DAO_OK) m_doc->SetPanoramaPath(index, photo.PhotoFileName);
                ++index;
            }
        }
    if (CAppContext* app = GetAppContext()) app->PostCommand(CMD_PANORAMA_TOOL);
}

void CAPhotoViewEx::SortFolder(int itemId)
{
    const int mode = GetTreeMode();
    // Only modes 0 and 3 have an order that can be stored; the menu disables its sort entries by
    // the same rule.
    if ((mode != 0 && mode != 3) || m_strFolder.isEmpty() || m_nFolder == -1) return;
    CDaoDatabase* db = photoDatabase();
    if (!db) return;
    CPhotoFolderListing l;
    l.SetFolder(m_strFolder);
    l.AttachDatabase(db);
    if (mode == 0) l.SortFolderByItem(m_nFolder, itemId);
    else l.SortCustomFolderByItem(m_nFolder, itemId);
    // Painting is held back so that the rows are not shown half rearranged.
    setUpdatesEnabled(false);
    RefreshList(0);
    setUpdatesEnabled(true);
    if (CAPhotoViewEx* other = otherList())
        if (other->GetTreeMode() == mode && other->GetFolder() == m_nFolder) other->RefreshList(0);
}

void CAPhotoViewEx::FillContextMenu(QMenu* menu) const
{
    const QList<int> rows = SelectedRows();
    const int mode = GetTreeMode();
    auto add = [&](int id, const QString& text, bool enabled) {
        QAction* a = menu->addAction(text);
        a->setData(id);
        a->setEnabled(enabled);
        return a;
    };
    // Both can be true: one marked and one unmarked row enable both submit entries. With nothing
    // selected, both stay disabled.
    bool anyMarked = false, anyUnmarked = false;
    for (int r : rows) {
        const QString code = GetRowText(r, 2);
        if (!code.isEmpty() && code[0] == u'1') anyMarked = true;
        else anyUnmarked = true;
    }
    add(CMD_DETAIL, QStringLiteral("詳細設定..."), rows.size() == 1);
    menu->addSeparator();
    add(CMD_SUBMIT, QStringLiteral("電子納品 提出する"), anyUnmarked);
    add(CMD_NO_SUBMIT, QStringLiteral("電子納品 提出しない"), anyMarked);
    menu->addSeparator();
    add(CMD_JUMP, QStringLiteral("アルバムへジャンプ"), CanJumpToAlbum());
    menu->addSeparator();
    QMenu* sort = menu->addMenu(QStringLiteral("写真の整列"));
    const bool sorts = mode == 0 || mode == 3;
    // The lower row uses the second three ids: its third entry is 33053 + 2 = 33055, which
    // registerCommands maps to the same sort item as 33052.
    const int sortBase = m_nPane == 1 ? CMD_SORT_FIRST + 3 : CMD_SORT_FIRST;
    const char* sortTexts[3] = {"写真ファイル名", "撮影箇所", "撮影年月日"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = sort->addAction(QString::fromUtf8(sortTexts[i]));
        a->setData(sortBase + i);
        a->setEnabled(sorts);
    }
    menu->addSeparator();
    add(CMD_PANORAMA, QStringLiteral("パノラマ写真作成..."), true);
    if (mode == 4) return;  // a search result deletes nothing
    menu->addSeparator();
    // The two entries read the same, but the command depends on the folder selected in the tree:
    // in the trash the photos are deleted, elsewhere they are moved there.
    if (GetTreeFolder() == kListTrashFolderId) add(CMD_DELETE, QStringLiteral("削除"), true);
    else add(CMD_TO_TRASH, QStringLiteral("削除"), true);
}

void CAPhotoViewEx::contextMenuEvent(QContextMenuEvent* e)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(e->globalPos()));
    // Done before the menu is filled, so that its entries fit the clicked row. A click on a row
    // already selected leaves a multiple selection alone, as does a click on blank space.
    if (index.isValid() && !selectionModel()->isSelected(index)) setCurrentIndex(index);
    QMenu menu(this);
    FillContextMenu(&menu);
    // A dismissed menu gives null, and an action without an id is ignored.
    if (QAction* chosen = menu.exec(e->globalPos()))
        if (chosen->data().isValid()) runCommand(chosen->data().toInt());
}
