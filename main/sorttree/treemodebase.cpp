#include "treemodebase.h"

#include <functional>

#include "cp932.h"
#include "daodatabasepool.h"
#include "mtreectrl.h"
#include "sorttreedocument.h"

#include <QMap>
#include <QTreeWidgetItem>

namespace {
constexpr int kSummaryLabelBytes = 68;
}

QString FolderSummaryLabel(const QString& text)
{
    if (cp932::byteLength(text) <= kSummaryLabelBytes) return text;
    return cp932::cutToBytes(text, kSummaryLabelBytes) + QStringLiteral("....");
}

CSortTreeDocument* CTreeModeBase::Document() const { return m_control ? m_control->Document() : nullptr; }

const QList<ItemDefinition>* CTreeModeBase::ShownPhotoItems() const
{
    static const QList<ItemDefinition> none;
    const CSortTreeDocument* doc = Document();
    return doc && doc->GetShownPhotoItems() ? doc->GetShownPhotoItems() : &none;
}

void CTreeModeBase::SetItemImages(QTreeWidgetItem* item, int image, int selectedImage) const
{
    if (!item || !m_control) return;
    QIcon icon = m_control->Image(m_imageList, image);
    if (selectedImage != image) {
        const QIcon sel = m_control->Image(m_imageList, selectedImage);
        for (const QSize& s : sel.availableSizes()) icon.addPixmap(sel.pixmap(s), QIcon::Selected);
    }
    item->setIcon(0, icon);
}

QTreeWidgetItem* CTreeModeBase::InsertFolder(QTreeWidgetItem* parent, const QString& text, int image, int selectedImage,
                                             qint32 folder)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_control);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, folder);
    SetItemImages(item, image, selectedImage);
    return item;
}

int CTreeModeBase::InitRoot()
{
    if (!m_control) return 0;
    m_control->clear();
    m_map.RemoveAll();
    m_root = InsertFolder(nullptr, m_rootText.isEmpty() ? QStringLiteral("新規作成") : m_rootText, 0, 0, kRootFolder);
    TreeFolderItem root;
    root.hItem = root.hParentItem = m_root;
    root.ViewOder = 1;
    root.Attribute = 1;
    m_map.SetAt(kRootFolder, root);
    if (HasSpecialFolders()) {
        const bool dateStyle = m_mode == kDateMode;
        struct Special {
            qint32 id;
            const char* text;
            int image, selected;
        };
        for (const Special& s : {Special{kUnsortedFolder, "未仕分け", 3, 4}, Special{kTrashFolder, "ゴミ箱", 8, 8}}) {
            TreeFolderItem r;
            r.FolderNo = s.id;
            r.hItem = InsertFolder(m_root, QString::fromUtf8(s.text), s.image, s.selected, s.id);
            r.hParentItem = dateStyle ? nullptr : m_root;
            r.ViewOder = dateStyle ? 0 : 1;
            r.Attribute = 1;
            m_map.SetAt(s.id, r);
        }
    }
    m_root->setExpanded(true);
    m_control->setCurrentItem(m_root);
    return 1;
}

qint32 CTreeModeBase::SelectedFolderId() const
{
    const QTreeWidgetItem* item = m_control ? m_control->currentItem() : nullptr;
    return item ? item->data(0, Qt::UserRole).toInt() : kNoFolder;
}

void CTreeModeBase::SumBranch(QTreeWidgetItem* item, qint32* photos, qint32* incomplete) const
{
    if (!item) return;
    TreeFolderItem r;
    if (m_map.Lookup(item->data(0, Qt::UserRole).toInt(), r)) {
        *photos += r.PhotoCount;
        *incomplete += r.IncompleteCount;
    }
    for (int i = 0; i < item->childCount(); ++i) SumBranch(item->child(i), photos, incomplete);
}

QString CTreeModeBase::StatusLabel(const TreeFolderItem&, QTreeWidgetItem* item) const
{
    return FolderSummaryLabel(item->text(0));
}

int CTreeModeBase::ShowFolderStatus()
{
    CSortTreeDocument* doc = Document();
    QTreeWidgetItem* item = m_control ? m_control->currentItem() : nullptr;
    if (!doc || !item) return 0;
    TreeFolderItem r;
    if (!m_map.Lookup(item->data(0, Qt::UserRole).toInt(), r)) return 0;
    SortFolderInfo info;
    info.label = StatusLabel(r, item);
    info.photoCount = r.PhotoCount;
    info.incompleteCount = r.IncompleteCount;
    SumBranch(item, &info.subtreePhotoCount, &info.subtreeIncompleteCount);
    info.treeMode = m_mode;
    doc->SetSelectedFolderInfo(info);
    return 1;
}

int CTreeModeBase::RestoreSelection()
{
    CSortTreeDocument* doc = Document();
    if (!doc) return 0;
    m_current = doc->GetPaneFolder(m_pane);
    if (m_current == 0) return 1;
    TreeFolderItem r;
    if (!m_map.Lookup(m_current, r) || !r.hItem) return 0;
    m_control->setCurrentItem(r.hItem);
    return 1;
}

int CTreeModeBase::SelectFirstFolderWithPhotos()
{
    if (!m_control || !m_root || SelectedFolderId() != kRootFolder) return 0;
    TreeFolderItem r;
    if (m_map.Lookup(kRootFolder, r) && r.PhotoCount > 0) return 0;
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> first = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            const qint32 id = child->data(0, Qt::UserRole).toInt();
            // The trash is no place to start in.
            if (id == kTrashFolder) continue;
            TreeFolderItem c;
            if (m_map.Lookup(id, c) && c.PhotoCount > 0) return child;
            if (QTreeWidgetItem* below = first(child)) return below;
        }
        return nullptr;
    };
    QTreeWidgetItem* found = first(m_root);
    if (!found) return 0;
    for (QTreeWidgetItem* up = found->parent(); up; up = up->parent()) up->setExpanded(true);
    m_control->setCurrentItem(found);
    SetSelectedFolder(found->data(0, Qt::UserRole).toInt());
    return 1;
}

void CTreeModeBase::ResetSelection()
{
    if (CSortTreeDocument* doc = Document()) {
        doc->SetPaneFolder(m_pane, 0);
        doc->SetPaneFirstVisible(m_pane, kNoFolder);
    }
}

void CTreeModeBase::SaveSelection() { SetSelectedFolder(SelectedFolderId() == kNoFolder ? 0 : SelectedFolderId()); }

void CTreeModeBase::SetSelectedFolder(qint32 folder)
{
    m_current = folder;
    SaveScroll();
    if (CSortTreeDocument* doc = Document()) doc->SetPaneFolder(m_pane, folder);
}

void CTreeModeBase::SaveScroll()
{
    if (!m_control) return;
    const QTreeWidgetItem* top = m_control->itemAt(QPoint(1, 1));
    m_firstVisible = top ? top->data(0, Qt::UserRole).toInt() : kNoFolder;
    if (CSortTreeDocument* doc = Document()) doc->SetPaneFirstVisible(m_pane, m_firstVisible);
}

void CTreeModeBase::RestoreScroll()
{
    CSortTreeDocument* doc = Document();
    m_firstVisible = doc ? doc->GetPaneFirstVisible(m_pane) : kNoFolder;
    TreeFolderItem r;
    if (m_firstVisible == kNoFolder || !m_map.Lookup(m_firstVisible, r) || !r.hItem) {
        ScrollToSelection();
        return;
    }
    m_control->scrollToItem(r.hItem, QAbstractItemView::PositionAtTop);
}

int CTreeModeBase::ScrollToSelection()
{
    if (!m_control || m_control->topLevelItemCount() == 0) return 0;
    QTreeWidgetItem* item = m_control->currentItem() ? m_control->currentItem() : m_root;
    if (!item) return 0;
    item->setExpanded(true);
    m_control->scrollToItem(item, QAbstractItemView::PositionAtTop);
    return 1;
}

int CTreeModeBase::ReadCounts(int openResult, const std::function<int(qint32*, qint32*)>& read,
                              const std::function<void(TreeFolderItem&, qint32)>& set)
{
    if (openResult != 0) {
        m_lastError = openResult;
        return openResult;
    }
    int rc = 0;
    if (m_photos->GetRecordCount() > 0)
        for (int move = m_photos->MoveFirst(); move == 0; move = m_photos->MoveNext()) {
            qint32 folder = 0, count = 0;
            rc = read(&folder, &count);
            if (rc != 0) break;
            if (TreeFolderItem* r = m_map.Find(folder)) set(*r, count);
        }
    m_photos->CloseRecordset(0);
    if (rc != 0) m_lastError = rc;
    return rc;
}

void CTreeModeBase::ResetCounts()
{
    m_lastError = 0;
    m_map.ForEach([](TreeFolderItem& r) {
        r.PhotoCount = 0;
        r.IncompleteCount = 0;
        r.SubtreeIncompleteCount = 0;
    });
}

void CTreeModeBase::SumSubtreeIncomplete()
{
    // One pass bottom-up over the tree instead of a walk per folder.
    std::function<qint32(QTreeWidgetItem*)> sum = [&](QTreeWidgetItem* item) -> qint32 {
        qint32 total = 0;
        for (int i = 0; i < item->childCount(); ++i) total += sum(item->child(i));
        if (TreeFolderItem* r = m_map.Find(item->data(0, Qt::UserRole).toInt())) {
            total += r->IncompleteCount;
            r->SubtreeIncompleteCount = total;
        }
        return total;
    };
    if (m_root) sum(m_root);
}

QList<qint32> CTreeModeBase::SplitPhotoIds(const QString& text)
{
    QList<qint32> ids;
    const QStringList parts = text.split(u',');
    for (qsizetype i = 0; i + 1 < parts.size() || (i < parts.size() && !parts[i].isEmpty()); ++i) {
        bool ok = false;
        const qint32 id = parts[i].trimmed().toInt(&ok);
        if (ok) ids << id;
    }
    return ids;
}

namespace {
// Taking an item out of the tree forgets the expansion of its branch: kept here and put back.
void collectExpanded(QTreeWidgetItem* item, QList<QTreeWidgetItem*>* expanded)
{
    if (item->isExpanded()) expanded->append(item);
    for (int i = 0; i < item->childCount(); ++i) collectExpanded(item->child(i), expanded);
}

void collectIds(QTreeWidgetItem* item, QList<qint32>* ids)
{
    ids->append(item->data(0, Qt::UserRole).toInt());
    for (int i = 0; i < item->childCount(); ++i) collectIds(item->child(i), ids);
}
}  // namespace

int CTreeModeBase::RecountFolder(qint32 folder, int refreshLists, const std::function<int()>& open,
                                 const std::function<int(qint32*, qint32*)>& read)
{
    if (TreeFolderItem* r = m_map.Find(folder); r && m_photos) {
        r->PhotoCount = 0;
        if (open) ReadCounts(open(), read, [](TreeFolderItem& rec, qint32 n) { rec.PhotoCount = n; });
    }
    if (refreshLists && m_control) m_control->RefreshPhotoLists();
    return 1;
}

int CTreeModeBase::SetFolderName(qint32 folder, const QString& name)
{
    TreeFolderItem r;
    if (folder <= 0 || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    r.hItem->setText(0, name);
    return 1;
}

int CTreeModeBase::RemoveFolder(qint32 folder)
{
    TreeFolderItem r;
    if (folder <= 0 || !m_map.Lookup(folder, r) || !r.hItem || !m_control) return 0;
    QList<qint32> ids;
    collectIds(r.hItem, &ids);
    // Later siblings close the gap, as the other pane wrote them.
    if (QTreeWidgetItem* parent = r.hItem->parent()) {
        qint32 order = r.ViewOder;
        for (int i = parent->indexOfChild(r.hItem) + 1; i < parent->childCount(); ++i)
            if (TreeFolderItem* s = m_map.Find(parent->child(i)->data(0, Qt::UserRole).toInt())) s->ViewOder = order++;
    }
    for (qint32 id : ids) m_map.DeleteItemData(id);
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    delete r.hItem;
    m_control->SetBusy(busy);
    return 1;
}

int CTreeModeBase::MoveFolder(bool up, bool mirror)
{
    QTreeWidgetItem* item = m_control ? m_control->currentItem() : nullptr;
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    if (!parent) return 0;
    const int index = parent->indexOfChild(item);
    const int other = up ? index - 1 : index + 1;
    if (other < 0 || other >= parent->childCount()) return 0;
    QTreeWidgetItem* sibling = parent->child(other);
    const qint32 a = item->data(0, Qt::UserRole).toInt();
    const qint32 b = sibling->data(0, Qt::UserRole).toInt();
    TreeFolderItem ra, rb;
    // Special folders keep their place.
    if (a <= 0 || b <= 0 || !m_map.Lookup(a, ra) || !m_map.Lookup(b, rb)) return 0;
    if (!mirror)
        if (const int rc = StoreViewOrder({{a, rb.ViewOder}, {b, ra.ViewOder}}); rc != 0) return rc;
    m_map.SwapOrder(0, a, b);
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    QList<QTreeWidgetItem*> expanded;
    collectExpanded(item, &expanded);
    parent->takeChild(index);
    parent->insertChild(other, item);
    for (QTreeWidgetItem* e : expanded) e->setExpanded(true);
    m_control->setCurrentItem(item);
    m_control->SetBusy(busy);
    return 1;
}

int CTreeModeBase::OnItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    TreeFolderItem* r = item ? m_map.Find(item->data(0, Qt::UserRole).toInt()) : nullptr;
    if (!r || r->FolderNo <= 0) return 0;
    // How the tree is shown is no change of the work.
    const CDaoDatabasePool::UnmarkedRows viewState;
    const int rc = StoreAttribute(expanded ? 1 : 0, {r->FolderNo});
    if (rc == -1) return 0;
    if (rc != 0) return rc;
    r->Attribute = expanded ? 1 : 0;
    return 1;
}

int CTreeModeBase::SaveExpandState()
{
    const CDaoDatabasePool::UnmarkedRows viewState;
    QList<qint32> open, closed;
    m_map.ForEach([&](TreeFolderItem& r) {
        if (r.FolderNo <= 0 || !r.hItem) return;
        (r.hItem->isExpanded() ? open : closed).append(r.FolderNo);
    });
    for (auto [attribute, ids] : {std::pair{1, &open}, std::pair{0, &closed}}) {
        if (ids->isEmpty()) continue;
        const int rc = StoreAttribute(attribute, *ids);
        if (rc == -1) return 0;
        if (rc != 0) return rc;
        for (qint32 id : *ids) m_map.Find(id)->Attribute = attribute;
    }
    return 1;
}

QList<QPair<qint32, qint32>> CTreeModeBase::AllViewOrders(const QList<QPair<qint32, qint32>>& changed) const
{
    QMap<qint32, qint32> orders;
    m_map.ForEach([&](const TreeFolderItem& r) {
        if (r.FolderNo > 0) orders.insert(r.FolderNo, r.ViewOder);
    });
    for (const auto& [id, order] : changed) orders.insert(id, order);
    QList<QPair<qint32, qint32>> out;
    for (auto it = orders.cbegin(); it != orders.cend(); ++it) out.append({it.key(), it.value()});
    return out;
}

void CTreeModeBase::ForgetDeletedFolders(const QList<QPair<qint32, qint32>>& orders, const QList<qint32>& folders,
                                         QTreeWidgetItem* item)
{
    for (const auto& [id, viewOrder] : orders)
        if (TreeFolderItem* s = m_map.Find(id)) s->ViewOder = viewOrder;
    for (qint32 id : folders) m_map.DeleteItemData(id);
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    delete item;
    m_control->SetBusy(busy);
}
