/*
 * Shows one of five sorting trees in a pane and passes selection, counting and drops to the
 * handler of the mode in question. The constructor ties each handler to its table, OpenWork
 * attaches the databases behind the tables, and BuildTree then fills the widget. A row carries its
 * folder id in Qt::UserRole, and the pane handler's map turns that id into the record with the
 * count and the item. The widget holds the items of one mode at a time, so code touching items
 * first compares the mode with PaneMode. m_busy is raised while a build or drop changes the tree.
 */
#include "mtreectrl.h"

#include "atreeview.h"
#include "treepanemessages.h"
#include "zave.h"

#include "categorytreemode.h"
#include "customtreemode.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "datetreemode.h"
#include "findresulttable.h"
#include "photodatetable.h"
#include "photofolderquery.h"
#include "photopointtable.h"
#include "pointtreemode.h"
#include "searchtreemode.h"
#include "sorttreedocument.h"
#include "treecategorytable.h"
#include "treecustomtable.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace {
// Draws the folder's photo count in blue behind its name; the root has none, an empty folder
// shows blanks.
class CountDelegate : public QStyledItemDelegate {
public:
    // The tree is also the QObject parent, so the delegate is deleted with it and m_tree stays
    // valid for the delegate's use.
    explicit CountDelegate(CmTreeCtrl* tree) : QStyledItemDelegate(tree), m_tree(tree)
    {
        m_font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
        m_font.setPointSize(8);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        // The selection stays visible while the tree has no focus.
        if (opt.state & QStyle::State_Selected) opt.state |= QStyle::State_Active;
        // While photos are dragged over the tree, the folder they would go to is the one shown
        // highlighted.
        if (const QModelIndex drop = m_tree->DropHighlightIndex(); drop.isValid()) {
            // The highlight index lies in column 0, hence the siblingAtColumn. Every other row
            // loses its selected state, the really selected one included, so just one row looks
            // chosen.
            if (index.siblingAtColumn(0) == drop) opt.state |= QStyle::State_Selected | QStyle::State_Active;
            else opt.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (!index.parent().isValid()) return;
        TreeFolderItem r;
        // An id the pane's map does not know gets its name drawn but no count.
        if (!m_tree->LookupFolder(index.data(Qt::UserRole).toInt(), r)) return;
        // The base paint fills a copy of its own, so opt still has no text or icon here; the text
        // rectangle and the name's width below need both.
        initStyleOption(&opt, index);
        const QRect text = opt.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        // With the text starting at 40 and a name 60 wide, right is 104 and the count's 90 pixel
        // box starts at 114.
        const int right = text.left() + opt.fontMetrics.horizontalAdvance(opt.text) + 4;
        painter->save();
        painter->setFont(m_font);
        // Blue, but readable on the selection's highlight.
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText) : QColor(0, 0, 255));
        const QString count = r.PhotoCount ? QStringLiteral("(%1)").arg(r.PhotoCount) : QStringLiteral("   ");
        painter->drawText(QRect(right + 10, opt.rect.top(), 90, opt.rect.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The base hint covers only the name, so width is added for the count behind it. The fixed
        // height agrees with the uniform row heights set on the tree.
        return QSize(s.width() + 100, 20);
    }

private:
    CmTreeCtrl* m_tree;
    QFont m_font;
};

// While photos are dragged over the tree, the selected row's branch area is not painted as
// selected either: the drop target alone looks chosen.
class DropStyle : public QProxyStyle {
public:
    explicit DropStyle(CmTreeCtrl* tree) : m_tree(tree) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected && widget == m_tree && m_tree->DropHighlightIndex().isValid()) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    CmTreeCtrl* m_tree;
};

// A 16 x 16 folder picture; the colour tells the kind, a red corner marks missing items.
QPixmap drawImage(int list, int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From 13 up, odd and even neighbours form a pair: the even index is the lighter, selected
    // picture of the same folder.
    const bool selected = index % 2 == 0 && index >= 13;
    auto folder = [&](QColor c) {
        if (selected) c = c.lighter(125);
        p.setPen(c.darker(160));
        p.setBrush(c);
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 6, 2);
    };
    if (index == 0 || index == 1) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(2, 2, 11, 12);
        p.drawLine(4, 6, 11, 6);
        p.drawLine(4, 9, 11, 9);
    } else if (index == 2) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
    } else if (index == 3 || index == 4) {
        folder(QColor(200, 200, 200));
    } else if (index == 8) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(3, 4, 10, 11);
        p.drawRect(2, 2, 12, 2);
    } else if (index == 9 || index == 10) {
        folder(QColor(120, 200, 120));
    } else {
        const int first = list == 1 ? 31 : 23;
        const bool incomplete = index >= first;
        // Two indexes make one level, and each level shifts the hue by 35. In list 0, indexes 15
        // and 16 give level 1 and hue 75; 25 and 26 give the same level and hue, counted from 23,
        // with the red corner added. List 1 has more plain levels, so its marked range starts at
        // 31.
        const int level = (index - (incomplete ? first : 13)) / 2;
        folder(QColor::fromHsv((40 + level * 35) % 360, 150, 240));
        if (incomplete) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 0, 0));
            p.drawEllipse(9, 8, 7, 7);
        }
    }
    return pm;
}
}  // namespace

// The handlers are given raw pointers to the tables and the photo query. Those members are
// declared before the handlers in the class and so are destroyed after them; keep that order.
CmTreeCtrl::CmTreeCtrl(QWidget* parent)
    : QTreeWidget(parent),
      m_customTable(std::make_unique<CTreeCustomTable>()),
      m_categoryTable(std::make_unique<CTreeCategoryTable>()),
      m_pointTable(std::make_unique<CPhotoPointTable>()),
      m_dateTable(std::make_unique<CPhotoDateTable>()),
      m_findTable(std::make_unique<CFindResultTable>()),
      m_photos(std::make_unique<CPhotoFolderQuery>()),
      m_point(std::make_unique<CPointTreeMode>()),
      m_search(std::make_unique<CSearchTreeMode>()),
      m_date(std::make_unique<CDateTreeMode>()),
      m_category(std::make_unique<CCategoryTreeMode>()),
      m_custom(std::make_unique<CCustomTreeMode>())
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // setItemDelegate and setStyle take no ownership; both objects live and die with the tree
    // through their parent.
    setItemDelegate(new CountDelegate(this));
    auto* style = new DropStyle(this);
    style->setParent(this);
    setStyle(style);
    // Photos are dropped here from the photo lists; the tree's own items are not dragged.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    m_category->Init(this, m_photos.get());
    m_category->SetTable(m_categoryTable.get());
    m_date->Init(this, m_photos.get());
    m_date->SetTable(m_dateTable.get());
    // The search handler gets no photo query, which is why the builds and RefreshPhotoCounts leave
    // out the recount for kSearchMode.
    m_search->Init(this, nullptr);
    m_search->SetTable(m_findTable.get());
    m_point->Init(this, m_photos.get());
    m_point->SetTable(m_pointTable.get());
    InstallCustomDialogs();
    m_custom->Init(this, m_photos.get());
    m_custom->SetTable(m_customTable.get());
}

// Defined here, where the handler and table types are complete; the header only declares them, and
// unique_ptr needs the full types to delete them.
CmTreeCtrl::~CmTreeCtrl() = default;

// The document is stored before the early return. Without a document PaneMode then gives -1, while
// the tables keep whatever they were attached to.
void CmTreeCtrl::OpenWork(CSortTreeDocument* document)
{
    m_document = document;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    const QString folder = document ? document->GetAlbumFolder() : QString();
    if (!pool || folder.isEmpty()) return;
    // From here on base ends in a separator, so file names are simply appended: "C:/work" gives
    // "C:/work/Photo.mdb".
    const QString base = folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
    m_categoryTable->AttachDatabase(pool->GetDatabase(base + QString::fromLatin1(CTreeCategoryTable::kFileName)));
    m_pointTable->AttachDatabase(pool->GetDatabase(base + QString::fromLatin1(CPhotoPointTable::kFileName)));
    m_dateTable->AttachDatabase(pool->GetDatabase(base + QString::fromLatin1(CPhotoDateTable::kFileName)));
    m_findTable->AttachDatabase(pool->GetDatabase(base + QString::fromLatin1(CFindResultTable::kFileName)));
    m_customTable->AttachDatabase(pool->GetDatabase(base + QString::fromLatin1(CTreeCustomTable::kFileName)));
    m_photos->AttachDatabase(pool->GetDatabase(base + QStringLiteral("Photo.mdb")));
    int titleLevel = 0;
    // Level 0 stands for no link between folder and photo title.
    m_photos->SetPhotoTitleLink(document->GetPhotoTitleLink(&titleLevel) ? titleLevel : 0);
    m_photos->SetTitleChangedHandler([](const QList<qint32>& ids) {
        if (CAppContext* app = GetAppContext()) app->SetPhotoItemIdsForPhotos(ids);
    });
    // While the preference is on, a new shooting date becomes the photo files' time too.
    m_photos->SetFileTimesHook([document, base](const QStringList& files, const QString& date) {
        // The preference is read at each call, so switching it works without reopening the work.
        // The hook keeps the plain document pointer, which must stay valid for as long as the hook
        // can be called.
        if (!document->GetSortFileUpdateFlag()) return;
        QDateTime when = QDateTime::fromString(date.left(19), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // A text without a usable time falls back to its date at midnight: "2024/05/03" becomes
        // 2024/05/03 00:00:00. If the date cannot be read either, the files keep their times.
        if (!when.isValid()) when = QDateTime(QDate::fromString(date.left(10), QStringLiteral("yyyy/MM/dd")), QTime(0, 0));
        if (!when.isValid()) return;
        for (const QString& file : files) {
            QFile f(QFileInfo(file).isAbsolute() ? file : base + file);
            // setFileTime works only on an open file; one that fails to open is passed over and
            // the rest still get the new time.
            if (f.open(QIODevice::ReadWrite)) f.setFileTime(when, QFileDevice::FileModificationTime);
        }
    });
    for (CDaoTable* t : std::initializer_list<CDaoTable*>{m_categoryTable.get(), m_pointTable.get(), m_dateTable.get(),
                                                          m_findTable.get(), m_customTable.get(), m_photos.get()})
        t->SetFolder(base);
}

void CmTreeCtrl::SetPaneIndex(int pane)
{
    m_pane = pane;
    // The result of Mode is used unchecked, so each number below kTreeModeCount needs its case
    // there.
    for (int m = 0; m < kTreeModeCount; ++m) Mode(m)->SetPaneIndex(pane);
}

int CmTreeCtrl::PaneMode() const
{
    // The -1 makes Mode return null, and the callers going through PaneHandler then do nothing and
    // report 0 or false.
    if (!m_document || (m_pane != 0 && m_pane != 1)) return -1;
    return m_document->GetPaneTreeModeOf(m_pane);
}

CTreeModeBase* CmTreeCtrl::Mode(int mode) const
{
    switch (mode) {
    case kCategoryMode: return m_category.get();
    case kPointMode: return m_point.get();
    case kDateMode: return m_date.get();
    case kCustomMode: return m_custom.get();
    case kSearchMode: return m_search.get();
    default: return nullptr;
    }
}

// The pane's own mode is not compared here: the caller's mode decides what fills the widget. An
// unknown mode returns 0 before the cursor, the busy flag or the updates are touched.
int CmTreeCtrl::BuildTree(int mode, int restore)
{
    CTreeModeBase* h = Mode(mode);
    if (!h) return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    setUpdatesEnabled(false);
    h->SetContext(mode == kCustomMode ? 1 : 0, ReadRootText());
    h->InitRoot();
    h->LoadTree();
    if (mode != kSearchMode) h->RefreshAllPhotoCounts();
    if (restore) h->RestoreSelection();
    else h->ResetSelection();
    // Neither a restored nor a reset selection has to leave a current item; the root then takes
    // that place.
    if (!currentItem() && h->RootItem()) setCurrentItem(h->RootItem());
    // Scrolling comes last because making an item current can itself scroll the view to it.
    h->RestoreScroll();
    setUpdatesEnabled(true);
    m_busy = false;
    QApplication::restoreOverrideCursor();
    return 1;
}

bool CmTreeCtrl::LookupFolder(qint32 folder, TreeFolderItem& record) const
{
    // The search covers the pane mode's map alone; the same id in another mode's tree is not
    // found.
    const CTreeModeBase* h = PaneHandler();
    return h && h->Map().Lookup(folder, record);
}

QTreeWidgetItem* CmTreeCtrl::ItemOfFolder(qint32 folder) const
{
    TreeFolderItem r;
    return LookupFolder(folder, r) ? r.hItem : nullptr;
}

int CmTreeCtrl::OnSelectFolder()
{
    CTreeModeBase* h = PaneHandler();
    return h ? h->OnSelectFolder() : 0;
}

int CmTreeCtrl::ShowFolderStatus()
{
    CTreeModeBase* h = PaneHandler();
    return h ? h->ShowFolderStatus() : 0;
}

int CmTreeCtrl::RefreshPhotoCounts(int mode)
{
    // Any mode's handler can be recounted, not just the one the pane shows; the repaint makes the
    // delegate fetch the new counts.
    CTreeModeBase* h = Mode(mode);
    if (!h || mode == kSearchMode) return 0;
    h->RefreshAllPhotoCounts();
    viewport()->update();
    return 1;
}

int CmTreeCtrl::DropPhotos(QTreeWidgetItem* target, const QString& photoIds, int trash)
{
    const int mode = PaneMode();
    CTreeModeBase* h = Mode(mode);
    if (!h) return 0;
    // Search results take no photos; the call still reports 1, but nothing is moved and no pane is
    // recounted.
    if (mode == kSearchMode) return 1;
    // With trash set the passed target is ignored, so callers may give null. ItemOfFolder yields
    // null when the tree has no such folder, and that goes on to the handler.
    if (trash) target = ItemOfFolder(kTrashFolder);
    m_busy = true;
    const int rc = h->DropPhotos(target, photoIds);
    m_busy = false;
    viewport()->update();
    if (rc) RefreshOtherPane();
    return rc;
}

QTreeWidgetItem* CmTreeCtrl::PhotoDropTarget(const QPoint& pos) const
{
    const int mode = PaneMode();
    if (mode < kCategoryMode || mode > kCustomMode) return nullptr;
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) return nullptr;
    // In the date tree the low byte of the id is tested: an id of 0x0500 is refused there, while
    // 0x0503 is taken. In the other trees just the id 0 is refused.
    const qint32 folder = item->data(0, Qt::UserRole).toInt();
    // In the date tree only the day counts: years and months hold no photos.
    if ((mode == kDateMode ? folder & 0xFF : folder) == 0) return nullptr;
    return item;
}

void CmTreeCtrl::setDropHighlight(QTreeWidgetItem* item)
{
    // A persistent index turns invalid when its row is removed, so a rebuild during a drag leaves
    // no stale pointer behind.
    const QPersistentModelIndex index = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
    // Drag moves arrive in quick succession; without this test each one would repaint the whole
    // tree.
    if (index == m_dropHighlight) return;
    m_dropHighlight = index;
    viewport()->update();
}

void CmTreeCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    setDropHighlight(nullptr);
    // Entering is judged by the data format alone; whether the folder under the cursor takes
    // photos is decided at each move.
    if (!event->mimeData()->hasFormat(PhotoIdMimeType())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CmTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target =
        event->mimeData()->hasFormat(PhotoIdMimeType()) ? PhotoDropTarget(event->position().toPoint()) : nullptr;
    setDropHighlight(target);
    // This refuses just the current position: the drag goes on, and a later move over a suitable
    // folder is accepted again.
    if (!target) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CmTreeCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropHighlight(nullptr);
    event->accept();
}

void CmTreeCtrl::dropEvent(QDropEvent* event)
{
    setDropHighlight(nullptr);
    // The target is looked up again at the drop position instead of being taken from the
    // highlight, which has just been cleared.
    QTreeWidgetItem* target =
        event->mimeData()->hasFormat(PhotoIdMimeType()) ? PhotoDropTarget(event->position().toPoint()) : nullptr;
    if (!target) {
        event->ignore();
        return;
    }
    const QString ids = QString::fromLatin1(event->mimeData()->data(PhotoIdMimeType()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Trash is 0 even for a drop on ゴミ箱: the item under the cursor is already the right target.
    const int rc = DropPhotos(target, ids, 0);
    QApplication::restoreOverrideCursor();
    // The photos left the folder the list they came from shows.
    if (rc) RefreshPhotoLists();
    // Reported as a copy although the photos change folders: by Qt's convention a move leaves the
    // removal to the drag source, while here the lists are read again instead.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CmTreeCtrl::RefreshOtherPane()
{
    if (!m_document || m_document->GetScreenModeRows() != 2 || (m_pane != 0 && m_pane != 1)) return;
    auto* view = qobject_cast<CATreeView*>(m_document->GetTreeViewWindow(1 - m_pane));
    CmTreeCtrl* other = view ? view->Tree() : nullptr;
    const int mode = m_document->GetPaneTreeModeOf(1 - m_pane);
    if (!other || other == this || mode < kCategoryMode || mode > kCustomMode) return;
    // Mode and folder are those of the other pane and may differ from what this pane shows. Both
    // controls' handlers of that mode recount the folder, then the other pane recounts its whole
    // tree.
    const qint32 selected = other->Mode(mode)->SelectedFolderId();
    Mode(mode)->RefreshFolderPhotoCount(selected, 0);
    other->Mode(mode)->RefreshFolderPhotoCount(selected, 0);
    other->Mode(mode)->RefreshAllPhotoCounts();
    viewport()->update();
    other->viewport()->update();
}

int CmTreeCtrl::OnSelectTreeFolder(int mode, qint32 folder)
{
    if (mode < 0 || mode > kCustomMode) {
        viewport()->update();
        return 1;
    }
    if (PaneMode() != mode) {
        // Only the shown mode's map holds live items; another mode's went with the tree's last
        // build (the notice may have been posted before the pane changed modes). Its photos
        // still moved: the lists read their folders again.
        RefreshPhotoLists();
        viewport()->update();
        return 1;
    }
    CTreeModeBase* h = Mode(mode);
    // The import may have made the folder: the tree takes it from its table first.
    if (!h->Map().Find(folder)) RebuildKeepingView(mode);
    // Read after the possible rebuild, so it reflects the selection the new tree really has.
    const qint32 selected = h->SelectedFolderId();
    int refreshLists = 1;
    // Only the active pane leaves the root or an empty selection. With folder 12 selected there,
    // the selection stays and refreshLists remains 1; with the root selected, the pane moves to
    // 未仕分け and refreshLists becomes 0.
    if (m_document && m_document->GetActivePaneIndex() == m_pane &&
        (selected == kRootFolder || selected == kNoFolder)) {
        // Selecting 未仕分け loads it into the list already.
        h->SetSelectedFolder(kUnsortedFolder);
        h->RestoreSelection();
        refreshLists = 0;
    }
    h->RefreshAllPhotoCounts();
    h->RefreshFolderPhotoCount(folder, refreshLists);
    viewport()->update();
    return 1;
}

int CmTreeCtrl::RebuildKeepingView(int mode)
{
    CTreeModeBase* h = Mode(mode);
    if (!h || PaneMode() != mode) return 0;
    // The earlier state is put back at the end instead of false, so a rebuild inside a longer busy
    // step does not end that step's protection.
    const bool busy = m_busy;
    m_busy = true;
    setUpdatesEnabled(false);
    // Has to run before InitRoot and LoadTree replace the items the selection is read from.
    h->SaveSelection();
    h->SetContext(mode == kCustomMode ? 1 : 0, ReadRootText());
    h->InitRoot();
    h->LoadTree();
    if (mode != kSearchMode) h->RefreshAllPhotoCounts();
    // The selected folder may be gone from the table; the root then becomes current.
    if (!h->RestoreSelection()) setCurrentItem(h->RootItem());
    h->RestoreScroll();
    setUpdatesEnabled(true);
    m_busy = busy;
    return 1;
}

QString CmTreeCtrl::ReadRootText() const
{
    QString text;
    if (ZaVEGetRegData(QStringLiteral("NewIndexName"), text) == 1 && !text.isEmpty()) return text.left(512);
    // The root's own name when the launcher has none; the root text message sets it directly,
    // so an empty answer here would blank the root until the tree is built again.
    return m_rootText.isEmpty() ? QStringLiteral("新規作成") : m_rootText;
}

void CmTreeCtrl::RefreshPhotoLists()
{
    if (m_document) m_document->RefreshPhotoLists();
}

QObject* CmTreeCtrl::OtherPaneView(int mode) const
{
    if (!m_document || m_document->GetScreenModeRows() != 2 || (m_pane != 0 && m_pane != 1)) return nullptr;
    const int other = 1 - m_pane;
    // The other pane counts only while it shows the same mode, since a mirrored change concerns
    // items of that one tree.
    if (m_document->GetPaneTreeModeOf(other) != mode) return nullptr;
    return m_document->GetTreeViewWindow(other);
}

void CmTreeCtrl::MirrorToOtherPane(int mode, unsigned message, qintptr wParam, qintptr lParam) const
{
    if (QObject* view = OtherPaneView(mode)) SendMessageTo(view, message, wParam, lParam);
}

QIcon CmTreeCtrl::Image(int list, int index) const
{
    // The list goes into the upper 32 bits and the index into the lower: list 1, index 13 gives
    // 4294967309. The quint32 cast keeps the sign bits of a negative index out of the list part.
    const qint64 key = (qint64(list) << 32) | quint32(index);
    auto it = m_images.constFind(key);
    if (it != m_images.constEnd()) return *it;
    QIcon icon(drawImage(list, index));
    // Each picture is drawn once and then shared by the rows that use it; m_images is mutable so
    // that this const method can fill it.
    m_images.insert(key, icon);
    return icon;
}

#include "moc_mtreectrl.cpp"
