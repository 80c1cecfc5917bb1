// The photo list's drag and drop: reordering within a folder, reference drawings, filing into
// the other row's folder, and files dropped from the desktop.
#include "aphotoviewex.h"

#include "appcontext.h"
#include "daodatabasepool.h"
#include "daoresult.h"
#include "messagebox.h"
#include "moveconfirmdlg.h"
#include "mtreectrl.h"
#include "photodatabase.h"
#include "treemodebase.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>

namespace {
const QString kIdFormat = CmTreeCtrl::PhotoIdMimeType();
// The list whose drag is running, set for the length of startDrag. Comparing it with this tells a
// reorder within the list from photos coming from elsewhere; the QPointer turns null if the list
// is destroyed meanwhile.
QPointer<CAPhotoViewEx> g_dragSource;

// Fields that are no number are skipped, so the trailing comma of SelectedIdText does no harm:
// "12, 15,x," gives 12 and 15. Order and duplicates are kept.
QList<qint32> splitIds(const QString& text)
{
    QList<qint32> ids;
    for (const QString& f : text.split(u',')) {
        bool ok = false;
        const qint32 id = f.trimmed().toInt(&ok);
        if (ok) ids << id;
    }
    return ids;
}

// Judges by the file name's last suffix, in either case, and does not look into the file. A folder
// is refused even if its name ends in .jpg.
bool isImportablePicture(const QString& path)
{
    static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("tiff"),
                                      QStringLiteral("tif"), QStringLiteral("png"),  QStringLiteral("svg")};
    const QFileInfo fi(path);
    return fi.isFile() && kinds.contains(fi.suffix().toLower());
}
}  // namespace

QString CAPhotoViewEx::NotPictureMessage()
{
    return QStringLiteral("取り込める画像ファイルではありません。\n"
                          "JPEG、BMP、TIFF、PNG、SVG のファイルをドロップしてください。\n");
}

std::function<int(CMoveConfirmDlg&)>& CAPhotoViewEx::ConfirmRunner()
{
    static std::function<int(CMoveConfirmDlg&)> runner;
    return runner;
}

std::function<Qt::DropAction(QDrag*)>& CAPhotoViewEx::DragRunner()
{
    static std::function<Qt::DropAction(QDrag*)> runner;
    return runner;
}

CAPhotoViewEx::ReferenceRegistrar& CAPhotoViewEx::ReferenceDrawingRegistrar()
{
    static ReferenceRegistrar registrar;
    return registrar;
}

int CAPhotoViewEx::RegisterReferenceDrawing(CWorkPhotoStore* store, qint32 photoId, qint32 target)
{
    // A photo cannot become a drawing of itself: it would be exchanged with its own figure and
    // then deleted.
    if (!store || photoId == target) return 0;
    const QString t = QString::number(target);
    // An empty last figure of the target, then the photo's picture exchanged into it; the
    // photo, now without a picture, leaves its chains and tables.
    const int figure = store->AddReferenceFigure(t, QString());
    if (figure < 1) return 0;
    // The exchange takes the figure's number plus one, while DeleteReferenceFigure takes the
    // number itself: figure 3 is exchanged as 4 and removed as 3.
    if (store->ExchangeMainPicture(photoId, target, figure + 1) != 1) {
        store->DeleteReferenceFigure(t, qint16(figure));
        return 0;
    }
    // Deletion comes last, when the picture already belongs to the target. Running the same
    // exchange a second time is what takes it back on failure.
    if (store->DeletePhoto(QString::number(photoId)) != DAO_OK) {
        // The photo stays as it was: its picture back, the figure gone.
        store->ExchangeMainPicture(photoId, target, figure + 1);
        // Has to follow the exchange back, since until then this figure holds the photo's own
        // picture.
        store->DeleteReferenceFigure(t, qint16(figure));
        return 0;
    }
    store->RefreshReferencePicFlag(target);
    return 1;
}

// Offers the same photos in three forms: the ids in the lists' own format, the ids as text, and
// file URLs for other programs. The caller takes over the returned object; startDrag gives it to
// the QDrag.
QMimeData* CAPhotoViewEx::MakeDragData(const QString& ids) const
{
    auto* data = new QMimeData;
    data->setData(kIdFormat, ids.toLatin1());
    data->setText(ids);
    QList<QUrl> urls;
    for (qint32 id : splitIds(ids)) {
        const QString name = m_fileNames.value(id);
        // A photo whose file name is not known is left out of the URLs, while its id stays in the
        // other two forms.
        if (name.isEmpty()) continue;
        // Joined without a separator, so m_strFolder has to end with one.
        QString path = m_strFolder + name;
        // A photo with an embedded-object companion is handed out as that file.
        const QString ole = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".ole");
        // The companion lies beside the photo and differs in the last suffix alone: for p.1.jpg it
        // is p.1.ole.
        if (QFileInfo::exists(ole)) path = ole;
        urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

void CAPhotoViewEx::startDrag(Qt::DropActions)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    // Stored before the drag runs, because the drop is handled while exec() has not yet returned.
    if (m_doc) m_doc->SetDragSourceFolder(GetTreeFolder());
    // The drag picture shows the current row if it is part of the selection, otherwise the first
    // selected row.
    const int dragged = currentIndex().isValid() && selectionModel()->isSelected(currentIndex()) ? currentIndex().row() : rows.first();
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData(SelectedIdText()));
    drag->setPixmap(MakeDragImage(dragged));
    drag->setHotSpot(DragHotSpot(dragged, viewport()->mapFromGlobal(QCursor::pos())));
    g_dragSource = this;
    if (DragRunner()) {
        DragRunner()(drag);
        // Qt disposes of a QDrag that went through exec(); a runner may never call it, so the
        // object is released here.
        drag->deleteLater();
    } else {
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
    g_dragSource = nullptr;
    // Clears marks that are left when the drag ends without a drop on this list.
    SetDropMarks(-1, -1, false);
}

void CAPhotoViewEx::dragEnterEvent(QDragEnterEvent* e)
{
    // A point no cursor position in the list equals, so the first move restarts the rest clock.
    m_hoverPoint = QPoint(-1, -1);
    m_hoverTime.start();
    m_autoScroll = false;
    if (e->mimeData()->hasFormat(kIdFormat) || e->mimeData()->hasUrls()) e->acceptProposedAction();
    else e->ignore();
}

void CAPhotoViewEx::dragMoveEvent(QDragMoveEvent* e)
{
    // The base class runs first; whether the drag is accepted is decided below and replaces its
    // answer.
    CListViewEx::dragMoveEvent(e);
    const QMimeData* data = e->mimeData();
    if (GetTreeMode() == 4) {
        SetDropMarks(-1, -1, false);
        e->ignore();
        return;
    }
    const QPoint pos = e->position().toPoint();
    // The clock restarts only when the position changes. Move events repeated at the same point
    // let the rest time grow.
    if (pos != m_hoverPoint) {
        m_hoverPoint = pos;
        m_hoverTime.start();
    }
    // Not restarted while it runs, as each move would then put off its next timeout.
    if (!m_dragScroll.isActive()) m_dragScroll.start();
    if (data->hasFormat(kIdFormat)) {
        if (g_dragSource == this) {
            int part = -1;
            const int row = HitTestCell(e->position().toPoint().x(), e->position().toPoint().y(), &part);
            const int mode = GetTreeMode();
            // Part 0 is the cell itself, where a drop makes reference drawings, so no insertion
            // mark is shown. Parts 1 and 2 are the places before and after it, which count just in
            // the modes with a stored order. This must agree with DropData.
            if (row >= 0 && part == 0) SetDropMarks(-1, -1, false);
            else if (row >= 0 && (part == 1 || part == 2) && (mode == 0 || mode == 3)) SetDropMarks(row, -1, part == 2);
            else {
                SetDropMarks(-1, -1, false);
                e->ignore();
                return;
            }
        }
        // Reported as a copy even when rows will be reordered: the drop handler changes the
        // database and the rows itself, and startDrag does not use the resulting action.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return;
    }
    if (data->hasUrls()) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return;
    }
    e->ignore();
}

int CAPhotoViewEx::DragAutoScroll(const QPoint& pos, qint64 restedMs)
{
    // Once on, scrolling goes on while the cursor moves, although each move resets the rest time.
    // It ends at the end of the list, on leaving or on a drop.
    if (!m_autoScroll && restedMs > 300) m_autoScroll = true;
    if (!m_autoScroll) return 0;
    QScrollBar* bar = verticalScrollBar();
    const int h = viewport()->height();
    const int y = pos.y();
    int delta = 0;
    // The nearer the edge, the larger the step. In a viewport 400 high, y = 10 gives -40 and y =
    // 380 gives 380 - 400 + 50 = 30; between the bands nothing scrolls.
    if (y >= 0 && y <= 50) {
        if (bar->value() > bar->minimum()) delta = -(50 - y);
        else m_autoScroll = false;
    } else if (y > h - 50 && y < h) {
        if (bar->value() < bar->maximum()) delta = y - h + 50;
        else m_autoScroll = false;
    }
    if (delta == 0) return 0;
    const int before = bar->value();
    bar->setValue(before + delta);  // the worker is woken by the scroll
    // The scroll bar limits the value to its range, so the real distance is returned: from 10 with
    // a step of -40 and a minimum of 0, it is -10.
    return bar->value() - before;
}

void CAPhotoViewEx::dragLeaveEvent(QDragLeaveEvent* e)
{
    m_dragScroll.stop();
    m_autoScroll = false;
    SetDropMarks(-1, -1, false);
    CListViewEx::dragLeaveEvent(e);
}

void CAPhotoViewEx::dropEvent(QDropEvent* e)
{
    // Stopped before the drop is carried out, since DropData can open modal dialogs whose event
    // loop would let the timer go on scrolling.
    m_dragScroll.stop();
    m_autoScroll = false;
    const bool taken = DropData(e->mimeData(), e->position().toPoint());
    if (taken) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

// True means the drop was dealt with, not that something changed: a drag within the list let go on
// blank space does nothing and still returns true.
bool CAPhotoViewEx::DropData(const QMimeData* data, const QPoint& pos)
{
    SetDropMarks(-1, -1, false);
    if (!data) return false;
    if (data->hasFormat(kIdFormat)) {
        const QString ids = QString::fromLatin1(data->data(kIdFormat));
        if (g_dragSource == this) {
            int part = -1;
            const int row = HitTestCell(pos.x(), pos.y(), &part);
            const int mode = GetTreeMode();
            if (row >= 0 && part == 0) AddReferenceDrawings(ids, GetRowPhotoId(row));
            else if (row >= 0 && (part == 1 || part == 2) && (mode == 0 || mode == 3)) MoveRowsTo(row + part - 1);
        } else {
            // Photos from another source are filed into the folder selected in this row's tree,
            // wherever on the list they are dropped.
            MoveToRowFolder(ids);
        }
        return true;
    }
    if (data->hasUrls()) {
        QStringList paths, refused;
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            const QString path = url.toLocalFile();
            if (isImportablePicture(path)) paths << path;
            else refused << QFileInfo(path).fileName();
        }
        if (!refused.isEmpty()) MessageBoxEx(NotPictureMessage() + refused.join(u'\n'), MB_OK | MB_ICONEXCLAMATION, {}, this);
        // If all local files were refused, the user has already been told, so the drop counts as
        // taken. With no local file at all it is declined.
        if (paths.isEmpty()) return !refused.isEmpty();
        if (CAppContext* app = GetAppContext()) app->ImportDroppedFiles(paths);
        return true;
    }
    return true;
}

// The parameter is a row number in the order before the move, and may equal the row count to mean
// the end. The stored chain is changed first, then the rows, and a final refresh settles both on
// what the database holds.
void CAPhotoViewEx::MoveRowsTo(int a)
{
    const int mode = GetTreeMode();
    if ((mode != 0 && mode != 3) || a < 0 || m_strFolder.isEmpty()) return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    CDaoDatabase* db = photoDatabase();
    if (!db) return;
    // Thumbnails are delivered by row number, so the worker must not run while the rows change
    // places.
    StopThumbnailThread(0);

    // The new order: the selected photos, in their order, before row a.
    QList<qint32> moved;
    for (int r : rows) moved << GetRowPhotoId(r);
    int insertAt = a;
    // Selected rows above the target leave their places, which moves it up. With A B C D E, B and
    // D selected and a = 4, insertAt becomes 2 and the result is A C B D E.
    for (int r : rows)
        if (r < a) --insertAt;
    QList<qint32> order = m_rowIds;
    for (qint32 id : moved) order.removeOne(id);
    insertAt = std::clamp(insertAt, 0, int(order.size()));
    for (int k = 0; k < moved.size(); ++k) order.insert(insertAt + k, moved[k]);
    // Dropped where they already were: nothing is written, but the worker stopped above has to be
    // started again.
    if (order == m_rowIds) {
        StartThumbnailThread();
        WakeThumbnailThread(true);
        return;
    }

    // The chain: from the last moved photo to the first, each is linked in front of its
    // successor in the new order (already in place), or behind the folder's last photo.
    CPhotoDataBase photos;
    photos.SetFolder(m_strFolder);
    photos.AttachDatabase(db);
    // In that example D is linked before E first, then B before D. Going forward, B would be
    // linked to a D still in its old place.
    for (int k = int(moved.size()) - 1; k >= 0; --k) {
        const int at = insertAt + k;
        const qint32 id = order[at];
        if (at + 1 < order.size()) {
            const qint32 next = order[at + 1];
            if (mode == 0) photos.MovePhotoBefore(id, next);
            else photos.MovePhotoBeforeCustom(id, next);
        } else {
            // Reached just by the last moved photo, when it ends up last in the folder; the others
            // have a successor.
            if (mode == 0) photos.MovePhotoToFolderEnd(id, m_nFolder);
            else photos.MovePhotoToCustomFolderEnd(id, m_nFolder);
        }
    }

    // The rows follow, each item with its thumbnail.
    setUpdatesEnabled(false);
    QList<QListWidgetItem*> items;
    // Taken from the bottom up, so that removing one row does not shift the numbers of those still
    // to be taken. takeItem hands over the items, and insertItem below gives them back to the
    // list.
    for (int k = int(rows.size()) - 1; k >= 0; --k) items.prepend(takeItem(rows[k]));
    for (int k = 0; k < items.size(); ++k) insertItem(insertAt + k, items[k]);
    // Set together with the rows, because row lookups and the refresh below rely on both having
    // the same order.
    m_rowIds = order;
    // The thumbnails moved with their items.
    RecountLoaded();
    clearSelection();
    for (int k = 0; k < items.size(); ++k) items[k]->setSelected(true);
    Relayout();
    setUpdatesEnabled(true);

    // The lists showing the folder read it again; what the database holds wins, and the moved
    // photos come back selected when their rows are made anew.
    m_reselect = moved;
    RefreshList(0);
    if (CAPhotoViewEx* other = otherList())
        if (other->GetTreeMode() == mode && other->GetFolder() == m_nFolder) other->RefreshList(0);
}

// Runs in two passes over the dropped ids: the first explains which photos cannot be used, the
// second asks about the rest. Registration waits until all questions are answered. Returns false
// just when the target is among the dragged photos.
bool CAPhotoViewEx::AddReferenceDrawings(const QString& idText, qint32 target)
{
    const QList<qint32> ids = splitIds(idText);
    if (ids.contains(target)) return false;
    auto ask = [&](CMoveConfirmDlg& dlg) { return ConfirmRunner() ? ConfirmRunner()(dlg) : dlg.exec(); };
    auto smallImage = [&](qint32 id) {
        const int row = FindRow(id);
        return row >= 0 ? GetRowText(row, 3) : QString();
    };
    CMoveConfirmDlg dlg(this);
    dlg.SetCaption(QStringLiteral("参考図指定の確認"));
    // First the photos that cannot become drawings: pasted ones, or ones with drawings.
    QList<qint32> blocked;
    int last = 1;
    for (qint32 id : ids) {
        // A photo without a row here gives an empty code and so is not blocked. In the code,
        // character 2 stands for drawings and character 3 for the album: "0010" is blocked for its
        // drawings, "0011" gets the album text, which goes first.
        const int row = FindRow(id);
        const QString code = row >= 0 ? GetRowText(row, 2) : QString();
        const bool inAlbum = code.size() > 3 && code[3] == u'1';
        const bool hasDrawings = code.size() > 2 && code[2] == u'1';
        if (!inAlbum && !hasDrawings) continue;
        // Noted before the notices can be skipped: after "apply to all" or a cancel the remaining
        // photos get no dialog but are still left out.
        blocked << id;
        if (dlg.IsApplyToAll() || last == 0) continue;
        dlg.SetNoButtonsDisabled(true);
        dlg.SetImagePath(smallImage(id));
        if (inAlbum)
            dlg.SetTexts(QStringLiteral("ドラッグされた写真はアルバムに貼り付けられていま"), QStringLiteral("す。フレーム削除を行いアルバム貼り付け解除後に"),
                         QStringLiteral("指定写真に対して参考図指定が可能です。"));
        else
            dlg.SetTexts(QStringLiteral("ドラッグされた写真は参考図が貼り付けられていま"), QStringLiteral("す。詳細設定画面で参考図の貼り付け解除後に指定"),
                         QStringLiteral("写真に対して参考図指定が可能です。"));
        last = ask(dlg);
    }
    // Both passes share one dialog. Without this reset, "apply to all" given to a notice would
    // answer the questions too; resetting last keeps a cancelled notice from ending the second
    // pass.
    dlg.ClearApplyToAll();
    dlg.SetNoButtonsDisabled(false);
    last = 1;
    QList<qint32> yes;
    for (qint32 id : ids) {
        if (blocked.contains(id)) continue;
        if (last == 0) break;
        // With "apply to all" the previous answer stays in last and goes for the remaining photos:
        // for 5, 6 and 7, a yes to all at 5 takes all three.
        if (!dlg.IsApplyToAll()) {
            dlg.SetImagePath(smallImage(id));
            dlg.SetTexts(QStringLiteral("     参考図として登録しますか？"), QStringLiteral("  "), QStringLiteral("  "));
            last = ask(dlg);
        }
        if (last == IDOK) yes << id;
    }
    // A cancel discards the photos agreed to before it as well, so nothing is registered.
    if (last != 0 && !yes.isEmpty()) {
        if (const ReferenceRegistrar& reg = ReferenceDrawingRegistrar())
            for (qint32 id : yes) reg(id, target);
        if (m_doc) m_doc->SendToPhotoLists(target);
    }
    // Brings the counts of both trees and the other list up to date; this row's own list follows
    // separately. Both run even if no photo was registered.
    RefreshRowTrees();
    RefreshList(0);
    return true;
}

void CAPhotoViewEx::MoveToRowFolder(const QString& ids)
{
    CmTreeCtrl* tree = treeCtrl(m_nPane);
    if (!tree) return;
    tree->DropPhotos(tree->ItemOfFolder(GetTreeFolder()), ids, 0);
    // The photos may have left a folder of the other row, so its counts are read again too.
    if (twoTier())
        if (CmTreeCtrl* other = treeCtrl(otherPane())) {
            other->RefreshPhotoCounts(other->PaneMode());
            other->viewport()->update();
        }
    RefreshList(0);
}

// Leaves this row's own list alone; the caller refreshes it afterwards.
void CAPhotoViewEx::RefreshRowTrees()
{
    if (CmTreeCtrl* tree = treeCtrl(m_nPane)) tree->RefreshPhotoCounts(tree->PaneMode());
    if (twoTier()) {
        if (CmTreeCtrl* other = treeCtrl(otherPane())) other->RefreshPhotoCounts(other->PaneMode());
        if (CAPhotoViewEx* list = otherList()) list->RefreshList(0);
    }
}
