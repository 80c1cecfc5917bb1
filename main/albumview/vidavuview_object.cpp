// The view's current embedded object: the object of the selected picture slot, opened in the
// desktop's program for its kind; its changes are taken back (its file and its picture written
// again) when the view is used again and when the selection moves away.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "messagebox.h"
#include "oleclientitem.h"
#include "stringtable.h"
#include "vidavudoc.h"

#include <QFileInfo>

void CVidavuView::adoptCurrentItem(std::unique_ptr<CVidavuCntrItem> item, qint32 frame, int slot)
{
    ReleaseCurrentItem();
    m_currentItem = std::move(item);
    m_currentSlot = {frame, slot};
    if (!m_currentItem) return;
    connect(m_currentItem.get(), &CVidavuCntrItem::slotPictureChanged, this,
            [this](qint32 frame, int slot) { RedrawFramePicture(frame, slot); });
}

void CVidavuView::ReleaseCurrentItem()
{
    if (!m_currentItem) return;
    // Taken off first: writing the files may redraw the view.
    std::unique_ptr<CVidavuCntrItem> item = std::move(m_currentItem);
    m_currentSlot = {0, 0};
    item->TakeBackChanges();
}

bool CVidavuView::TakeBackCurrentItem() { return m_currentItem && m_currentItem->TakeBackChanges(); }

bool CVidavuView::OpenCurrentItem()
{
    if (!m_currentItem) return false;
    if (m_currentItem->Open()) return true;
    MessageBoxEx(QStringLiteral("このオブジェクトを開くプログラムがありません。\n<%1>").arg(m_currentItem->GetDisplayName()), MB_OK | MB_ICONWARNING,
                 {}, this);
    return false;
}

bool CVidavuView::OpenSlotObject(qint32 item, int slot)
{
    if (!m_doc) return false;
    const QString ole = m_doc->GetPageStore()->GetItemFileWithExt(item, slot, QStringLiteral(".ole")).text();
    if (!QFileInfo(ole).isFile()) return false;
    if (!m_currentItem || m_currentSlot != std::pair<qint32, int>{item, slot}) {
        auto loaded = std::make_unique<CVidavuCntrItem>(m_doc);
        if (!loaded->LoadFromFile(ole)) {
            if (!StringTable::contains(IDS_AV_OLE_LOAD_FAILED)) RegisterAlbumViewStrings();
            MessageBoxId(IDS_AV_OLE_LOAD_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return true;
        }
        loaded->SetSlot(item, slot);
        AlbumSelEntry entry;
        entry.type = slot == 1 ? AlbumSelEntry::Picture : AlbumSelEntry::SubPicture;
        entry.item = item;
        entry.slot = slot;
        entry.page = m_doc->GetPageIndex()->FindPageOfItem(item);
        if (const CPageHitRegion* region = FindVisibleRegion(entry)) loaded->OnChangeItemPosition(region->rect());
        adoptCurrentItem(std::move(loaded), item, slot);
    }
    OpenCurrentItem();
    return true;
}
