#include "pagehitregion.h"

const CPageHitRegion* CPageHitRegion::HitTest(const QPoint& point) const { return contains(point) ? this : nullptr; }

const CPageHitRegion* CPageHitRegion::Find(int, qint32, int, int) const { return nullptr; }

const CPageHitRegion* CPictureRegion::Find(int type, qint32 item, int slot, int) const
{
    return (type == AlbumSelEntry::Picture || type == AlbumSelEntry::SubPicture) && item == m_item && slot == m_slot ? this : nullptr;
}

const CPageHitRegion* CTextRegion::Find(int type, qint32 item, int slot, int) const
{
    return type == AlbumSelEntry::Text && item == m_item && slot == m_slot ? this : nullptr;
}

const CPageHitRegion* CCellRegion::Find(int type, qint32 item, int slot, int) const
{
    return type == AlbumSelEntry::Table && item == m_item && slot == m_slot ? this : nullptr;
}

const CPageHitRegion* CFrameRegion::HitTest(const QPoint& point) const
{
    if (!contains(point)) return nullptr;
    for (const CPictureRegion& r : pictures)
        if (const CPageHitRegion* hit = r.HitTest(point)) return hit;
    for (const CTextRegion& r : texts)
        if (const CPageHitRegion* hit = r.HitTest(point)) return hit;
    for (const CCellRegion& r : tables)
        if (const CPageHitRegion* hit = r.HitTest(point)) return hit;
    return this;
}

const CPageHitRegion* CFrameRegion::Find(int type, qint32 item, int slot, int page) const
{
    if (item != m_item) return nullptr;
    switch (type) {
    case AlbumSelEntry::Frame:
        return this;
    case AlbumSelEntry::Picture:
    case AlbumSelEntry::SubPicture:
        for (const CPictureRegion& r : pictures)
            if (const CPageHitRegion* found = r.Find(type, item, slot, page)) return found;
        return nullptr;
    case AlbumSelEntry::Text:
        for (const CTextRegion& r : texts)
            if (const CPageHitRegion* found = r.Find(type, item, slot, page)) return found;
        return nullptr;
    case AlbumSelEntry::Table:
        for (const CCellRegion& r : tables)
            if (const CPageHitRegion* found = r.Find(type, item, slot, page)) return found;
        return nullptr;
    default:
        return nullptr;
    }
}

const CPageHitRegion* CPageRegion::HitTest(const QPoint& point) const
{
    if (!contains(point)) return nullptr;
    for (const CFrameRegion& f : frames)
        if (const CPageHitRegion* hit = f.HitTest(point)) return hit;
    return this;
}

const CPageHitRegion* CPageRegion::Find(int type, qint32 item, int slot, int page) const
{
    if (type == AlbumSelEntry::Page) return page == m_page ? this : nullptr;
    for (const CFrameRegion& f : frames)
        if (const CPageHitRegion* found = f.Find(type, item, slot, -1)) return found;
    return nullptr;
}

AlbumSelEntry EntryOfRegion(const CPageHitRegion& region, int itemIndex)
{
    AlbumSelEntry e;
    e.type = region.GetType();
    e.layout = region.GetLayout();
    e.page = region.GetPage();
    e.item = region.GetItem();
    e.itemIndex = e.type == AlbumSelEntry::Page ? -1 : itemIndex;
    e.slot = region.GetSlot();
    return e;
}
