/*
 * Lets the user pick up to eight sort keys and chains the album's frames anew in the resulting
 * photo order. Rows open from the top down: choosing an item opens the next row, clearing one
 * closes those below. On accept the keys open a sorted photo list, each frame is matched to it by
 * its first picture's id, and links are written only once every frame has found its place. Header
 * texts are gathered before the relinking and stored again after repagination, because they are
 * addressed by page number.
 */
#include "albumsortdlg.h"

#include "albumpageindex.h"
#include "itemdefinitiontable.h"
#include "layoutcache.h"
#include "vidavuview.h"
#include "workphotostore.h"
#include "messagebox.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
// Only membership counts here; the order in which the dialog offers the items comes from the walk
// in its constructor.
const qint32 kSortableItems[] = {19, 18, 1, 2, 3, 6, 5, 1085};

// Reads until GetPhotoAt answers non-zero. Photos without a file are held back and appended last,
// each group keeping its sorted order: A, B (no file), C gives A, C, B.
void loadSortedList(CItemDefinitionTable& photos, QList<QString>& out)
{
    QList<QString> withoutFile;
    QString id, file;
    int delivered = 0;
    for (int n = 0; photos.GetPhotoAt(n, &id, &file, &delivered) == 0; ++n) (file.isEmpty() ? withoutFile : out).append(id);
    out += withoutFile;
}

// The header-table texts of the pages: each page's own (the cells the album does not share)
// with the frame that opens the page, as they belong to that frame's page wherever the sort puts
// it; and the album's shared values, which every page of the table shows.
struct HeaderTexts {
    QList<QPair<qint32, QList<QPair<int, QString>>>> own;  // first frame, its page's cells
    QMap<int, QString> album;                             // cell, the album's text
};

HeaderTexts headerTexts(CVidavuDoc& doc)
{
    HeaderTexts out;
    CLayoutCache* cache = doc.GetLayoutCache();
    CAlbumPageIndex* index = doc.GetPageIndex();
    if (!cache || !index) return out;
    for (int page = 1; page <= index->GetPageCount(); ++page) {
        const qint32 layout = index->GetPageLayout(page);
        QList<QPair<int, QString>> cells;
        for (int cell = 1; cell <= cache->GetHeaderCellCount(layout, 1); ++cell) {
            CTableCellData data;
            cache->GetHeaderCellData(layout, 1, 1, cell, data);
            QString text;
            cache->GetPageHeaderCellText(page, 1, cell, text);
            // A shared value of 2 marks a cell whose text belongs to the album; of its texts the
            // first non-empty one in page order is taken. A page's own cells are kept even when
            // empty, so that restoring also writes the blanks.
            if (data.shared != 2) cells.append({cell, text});
            else if (!text.isEmpty() && !out.album.contains(cell)) out.album.insert(cell, text);
        }
        // The first frame is the anchor by which the texts find their page again after the sort.
        const qint32 first = index->GetPageItem(page, 0);
        if (first > 0 && !cells.isEmpty()) out.own.append({first, cells});
    }
    return out;
}

// Must run after Paginate, as it asks the index for the new page of each anchor frame.
void restoreHeaderTexts(CVidavuDoc& doc, const HeaderTexts& texts)
{
    CLayoutCache* cache = doc.GetLayoutCache();
    CAlbumPageIndex* index = doc.GetPageIndex();
    if (!cache || !index) return;
    QSet<int> done;
    for (const auto& [first, cells] : texts.own) {
        const int page = index->FindPageOfItem(first);
        // Frames that opened different pages can land on the same one; the earlier in the old page
        // order wins. If frames 5 and 9 opened pages 1 and 2 and both now lie on page 1, it gets
        // the texts of 5.
        if (page <= 0 || done.contains(page)) continue;
        done.insert(page);
        // The new page may have another layout with fewer header cells; texts for cells beyond its
        // count are left out.
        const int count = cache->GetHeaderCellCount(index->GetPageLayout(page), 1);
        for (const auto& [cell, text] : cells)
            if (cell <= count) cache->StorePageHeaderCellText(page, 1, cell, text);
    }
    // Sharing is asked again for each page, since the same cell number may be shared in one layout
    // and not in another.
    for (int page = 1; page <= index->GetPageCount(); ++page) {
        const qint32 layout = index->GetPageLayout(page);
        for (auto it = texts.album.cbegin(); it != texts.album.cend(); ++it) {
            if (it.key() > cache->GetHeaderCellCount(layout, 1)) continue;
            CTableCellData data;
            cache->GetHeaderCellData(layout, 1, 1, it.key(), data);
            if (data.shared == 2) cache->StorePageHeaderCellText(page, 1, it.key(), it.value());
        }
    }
}
}  // namespace

// Everything up to the check for leftover frames works on local lists, so the returns of 0 and -1
// leave the stored links as they were.
int ReorderAlbumFrames(CVidavuDoc& doc, CItemDefinitionTable& photos)
{
    CAlbumPageStore* store = doc.GetPageStore();
    QList<QPair<qint32, QString>> frames;
    for (int i = 0; i < store->GetItemCount(); ++i) {
        const qint32 frame = store->GetItem(i);
        QList<CFramePictureEntry> pictures;
        if (!store->GetPictureEntries(frame, pictures) || pictures.isEmpty()) return 0;
        frames.append({frame, pictures.first().xmlId});
    }
    QList<QString> order;
    loadSortedList(photos, order);
    QList<qint32> chain;
    for (const QString& id : order) {
        // Each photo id claims one frame and removes it from the list. With frames 1, 2, 3 showing
        // photos P7, P3, P9 and the order P3, P7, P9, the chain becomes 2, 1, 3. A second frame
        // with the same photo stays behind unless the id comes again, and ends in the message
        // below.
        if (frames.isEmpty()) break;
        for (int k = 0; k < frames.size(); ++k)
            if (frames[k].second == id) {
                chain.append(frames.takeAt(k).first);
                break;
            }
    }
    if (!frames.isEmpty()) {
        MessageBoxEx(QStringLiteral("アルバムの並べ替えに失敗しました(アルバムは並べ替えられていません)。"), MB_OK);
        return -1;
    }
    const HeaderTexts header = headerTexts(doc);
    // -1 marks both ends of the chain: 2, 1, 3 is stored as (-1, 1) for 2, (2, 3) for 1 and (1,
    // -1) for 3.
    for (int i = 0; i < chain.size(); ++i)
        store->SetItemLinksInTable(chain[i], i > 0 ? chain[i - 1] : -1, i + 1 < chain.size() ? chain[i + 1] : -1);
    store->Reload();
    doc.GetPageIndex()->Paginate(1, 1);
    restoreHeaderTexts(doc, header);
    return 1;
}

// The photo list stays open while ReorderAlbumFrames walks it and is closed on both paths, a
// failed opening included.
int SortAlbumFrames(CVidavuDoc& doc, const PhotoSortRequest& keys)
{
    CItemDefinitionTable photos;
    photos.SetDataFolder(doc.GetAlbumFolder());
    const int rc = photos.OpenPhotosSorted(&keys);
    if (rc != 0) {
        photos.ClosePhotoList();
        MessageBoxEx(QStringLiteral("並べ替えに失敗しました。ErrNo(") + QString::number(rc) + u')', MB_OK | MB_ICONEXCLAMATION);
        return -2;
    }
    const int result = ReorderAlbumFrames(doc, photos);
    photos.ClosePhotoList();
    return result;
}

CAlbumSortDlg::CAlbumSortDlg(CVidavuDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("アルバム並べ替え"));
    if (doc) {
        // The photo items album texts can link to, walked as the album's layout repeats them;
        // of them the sortable ones, in the order of the walk.
        CWorkPhotoStore defs;
        defs.SetStandardFolder(doc->GetStandardFolder());
        defs.SetStandardKey(doc->GetStandardDbName());
        defs.LoadDefinitions();
        int page = 1;
        // Without a parent or an album view in it, the walk uses page 1.
        if (CVidavuView* view = parent ? parent->findChild<CVidavuView*>() : nullptr) page = std::max(1, view->GetCurrentPage(true));
        int repeat = 0;
        if (CLayoutCache* cache = doc->GetLayoutCache(); cache && doc->GetPageIndex())
            repeat = cache->GetPictureSlotCount(doc->GetPageIndex()->GetPageLayout(page));
        // The walk is given one less than the slot count: three slots give 2, while one slot or
        // none gives 0.
        if (repeat > 0) --repeat;
        int counter = 0;
        // The walk ends at the first number that resolves to a kind other than 1 or 2; the upper
        // bound keeps the 16-bit counter from overflowing.
        for (qint16 n = 1; n > 0 && n < std::numeric_limits<qint16>::max(); ++n) {
            QString name, idText;
            const int kind = defs.ResolveTextLinkValue(n, &name, &idText, nullptr, repeat, counter);
            if (kind != 1 && kind != 2) break;
            for (const qint32 id : kSortableItems)
                if (idText == QString::number(id)) m_items.append({name, id});
        }
    }
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(8, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("並べ替えフィールド名"), QStringLiteral("順番")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid and all the combo boxes share this filter, so Delete is caught whichever of them
    // has the focus.
    m_grid->installEventFilter(this);
    for (int r = 0; r < 8; ++r) {
        // These items lie beneath the combo boxes and carry the background colour that setRowOpen
        // changes.
        for (int c = 0; c < 2; ++c) m_grid->setItem(r, c, new QTableWidgetItem);
        auto* item = new QComboBox(m_grid);
        auto* direction = new QComboBox(m_grid);
        direction->addItems({QStringLiteral("昇順"), QStringLiteral("降順")});
        direction->setCurrentIndex(-1);
        item->installEventFilter(this);
        direction->installEventFilter(this);
        m_grid->setCellWidget(r, 0, item);
        m_grid->setCellWidget(r, 1, direction);
        connect(item, &QComboBox::currentIndexChanged, this, [this, r] {
            if (!m_rebuilding) itemChosen(r);
        });
    }
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("並べ替え"), QDialogButtonBox::AcceptRole);
    QPushButton* resetButton = buttons->addButton(QStringLiteral("リセット"), QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAlbumSortDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(resetButton, &QPushButton::clicked, this, [this] {
        if (MessageBoxEx(QStringLiteral("全ての設定がクリアされます。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, this) == IDYES) reset();
    });
    // Needs the widgets of all eight rows, so it comes after the loop that makes them.
    reset();
    resize(420, 330);
}

QComboBox* CAlbumSortDlg::itemList(int row) const { return qobject_cast<QComboBox*>(m_grid->cellWidget(row, 0)); }
QComboBox* CAlbumSortDlg::directionList(int row) const { return qobject_cast<QComboBox*>(m_grid->cellWidget(row, 1)); }

// The enabled state of the item list is the record of an open row; the range check comes first
// because itemList gives null outside the grid.
bool CAlbumSortDlg::isRowOpen(int row) const { return row >= 0 && row < 8 && itemList(row)->isEnabled(); }

void CAlbumSortDlg::setRowOpen(int row, bool open)
{
    itemList(row)->setEnabled(open);
    directionList(row)->setEnabled(open);
    const QColor background = open ? QColor(Qt::white) : QColor(192, 192, 192);
    for (int c = 0; c < 2; ++c) m_grid->item(row, c)->setBackground(background);
}

void CAlbumSortDlg::rebuildItemLists()
{
    // Clearing, filling and selecting all emit currentIndexChanged; the flag keeps those signals
    // from calling itemChosen and so this method again.
    m_rebuilding = true;
    QList<qint32> chosen(8, 0);
    // The choices are saved before any list is cleared, 0 meaning none. With items A, B, C and row
    // 0 holding A, row 0 then offers all three and row 1 only B and C.
    for (int r = 0; r < 8; ++r) chosen[r] = itemList(r)->currentIndex() >= 0 ? itemList(r)->currentData().toInt() : 0;
    for (int r = 0; r < 8; ++r) {
        QComboBox* list = itemList(r);
        list->clear();
        for (const auto& e : std::as_const(m_items)) {
            bool elsewhere = false;
            for (int o = 0; o < 8; ++o)
                if (o != r && chosen[o] == e.second) elsewhere = true;
            if (!elsewhere) list->addItem(e.first, e.second);
        }
        list->setCurrentIndex(chosen[r] ? list->findData(chosen[r]) : -1);
    }
    m_rebuilding = false;
}

void CAlbumSortDlg::itemChosen(int row)
{
    // An emptied list reports index -1, which is no choice. A first choice defaults to ascending,
    // while a direction already set is kept when the item changes.
    if (itemList(row)->currentIndex() < 0) return;
    if (directionList(row)->currentIndex() < 0) directionList(row)->setCurrentIndex(0);
    rebuildItemLists();
    if (row + 1 < 8) setRowOpen(row + 1, true);
}

void CAlbumSortDlg::clearFrom(int row)
{
    m_rebuilding = true;
    // Open rows are contiguous from the top, so the first closed one ends the loop. With rows 0 to
    // 3 open, clearing from 1 closes 1, 2 and 3, and row 1 is reopened below.
    for (int r = row; r < 8 && isRowOpen(r); ++r) {
        itemList(r)->setCurrentIndex(-1);
        directionList(r)->setCurrentIndex(-1);
        setRowOpen(r, false);
    }
    m_rebuilding = false;
    // The cleared rows' items become available again in the rows that remain, so the lists are
    // refilled.
    rebuildItemLists();
    setRowOpen(row, true);
}

void CAlbumSortDlg::reset()
{
    // clearFrom stops at the first closed row; opening all rows first makes it reach the last one.
    // Only row 0 is open afterwards.
    for (int r = 0; r < 8; ++r) setRowOpen(r, true);
    clearFrom(0);
}

bool CAlbumSortDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The grid's current row is the fallback; a combo box that received the key decides the
        // row itself.
        int row = m_grid->currentRow();
        for (int r = 0; r < 8; ++r)
            if (watched == itemList(r) || watched == directionList(r)) row = r;
        // Delete is consumed even when the row is closed or the user declines, so it does not
        // reach the widget.
        if (row < 0 || !isRowOpen(row)) return true;
        if (MessageBoxEx(QStringLiteral("選択行から下の設定がクリアされます。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, this) == IDYES)
            clearFrom(row);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

PhotoSortRequest CAlbumSortDlg::keys() const
{
    PhotoSortRequest request;
    // With all eight rows holding keys there is no free row: the eighth key takes part too.
    for (int r = 0; r < 8 && itemList(r)->currentIndex() >= 0; ++r) {
        // ItemIDs and Flags run in parallel, with 1 for descending. Item 19 ascending followed by
        // 5 descending gives {19, 5} and {0, 1}.
        request.ItemIDs.append(itemList(r)->currentData().toInt());
        request.Flags.append(directionList(r)->currentIndex() == 1 ? 1 : 0);
    }
    return request;
}

void CAlbumSortDlg::accept()
{
    const PhotoSortRequest request = keys();
    // Without a key the dialog stays open. Once the sort has run it closes whatever the result, as
    // SortAlbumFrames shows its own messages.
    if (request.ItemIDs.isEmpty() || !m_doc) return;
    CWaitCursor wait;
    SortAlbumFrames(*m_doc, request);
    QDialog::accept();
}

#include "moc_albumsortdlg.cpp"
