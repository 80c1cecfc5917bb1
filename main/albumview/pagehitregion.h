#pragma once
// What lies where on the album view: one page region per visible page, holding a frame region
// per frame, each holding the regions of the frame's picture slots, text areas and tables.
// Rectangles are scrolled document pixels (client coordinates plus the scroll position); right
// and bottom are exclusive, so a point on the border of two neighbours belongs to the one whose
// left or top edge it is. Regions are values: copying one copies everything below it.
//
// HitTest answers the deepest region under a point (pictures before texts before tables within
// a frame, the first frame in page order, the page itself when no frame holds the point); Find
// answers the region of an item. The returned pointers point into the region they were asked
// of and stay valid while it is not changed. UI thread.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

// One entry of the album view's selection (and of the clipboard marks): what was hit or chosen.
struct AlbumSelEntry {
    enum Type : int { None = 0, Page = 1, Frame = 2, Picture = 3, SubPicture = 4, Text = 5, Table = 6 };
    int type = None;
    qint32 layout = 0;  // layout key of the page
    int page = 0;
    qint32 item = -1;   // frame item; -1 for a page
    int itemIndex = -1; // position of the frame item in the album's item list; -1 for a page
    int slot = -1;      // picture slot, text area code or table number; -1 for a page or frame

    static AlbumSelEntry ForPage(qint32 layout, int page) { return {Page, layout, page, -1, -1, -1}; }
    bool operator==(const AlbumSelEntry&) const = default;
};

class CPageHitRegion {
public:
    CPageHitRegion() = default;
    virtual ~CPageHitRegion() = default;
    CPageHitRegion(const CPageHitRegion&) = default;
    CPageHitRegion& operator=(const CPageHitRegion&) = default;

    virtual void SetRect(const QRect& rect) { m_rect = rect; }
    // The deepest region that contains the point, or null.
    virtual const CPageHitRegion* HitTest(const QPoint& point) const;
    // The region of that item, or null (page -1: any page).
    virtual const CPageHitRegion* Find(int type, qint32 item, int slot, int page) const;
    virtual int GetType() const = 0;
    qint32 GetLayout() const { return m_layout; }
    int GetPage() const { return m_page; }
    virtual qint32 GetItem() const { return m_item; }
    virtual int GetSlot() const { return m_slot; }
    const QRect& rect() const { return m_rect; }

protected:
    CPageHitRegion(int page, qint32 layout, qint32 item, int slot, const QRect& rect)
        : m_rect(rect), m_page(page), m_layout(layout), m_item(item), m_slot(slot) {}
    bool contains(const QPoint& p) const { return m_rect.contains(p); }

    QRect m_rect;
    int m_page = 0;
    qint32 m_layout = 0;
    qint32 m_item = -1;
    int m_slot = -1;
};

// Picture slot 1 (type 3) or a higher slot (type 4) of a frame.
class CPictureRegion : public CPageHitRegion {
public:
    CPictureRegion() = default;
    CPictureRegion(int page, qint32 layout, qint32 item, int slot, const QRect& rect) : CPageHitRegion(page, layout, item, slot, rect) {}
    const CPageHitRegion* HitTest(const QPoint& point) const override { return contains(point) ? this : nullptr; }
    const CPageHitRegion* Find(int type, qint32 item, int slot, int page) const override;
    int GetType() const override { return m_slot == 1 ? AlbumSelEntry::Picture : AlbumSelEntry::SubPicture; }
};

// A text area of a frame; the slot is the area's code.
class CTextRegion : public CPageHitRegion {
public:
    CTextRegion() = default;
    CTextRegion(int page, qint32 layout, qint32 item, int code, const QRect& rect) : CPageHitRegion(page, layout, item, code, rect) {}
    const CPageHitRegion* HitTest(const QPoint& point) const override { return contains(point) ? this : nullptr; }
    const CPageHitRegion* Find(int type, qint32 item, int slot, int page) const override;
    int GetType() const override { return AlbumSelEntry::Text; }
};

// A table of a frame; the slot is the table's number.
class CCellRegion : public CPageHitRegion {
public:
    CCellRegion() = default;
    CCellRegion(int page, qint32 layout, qint32 item, int table, const QRect& rect) : CPageHitRegion(page, layout, item, table, rect) {}
    const CPageHitRegion* HitTest(const QPoint& point) const override { return contains(point) ? this : nullptr; }
    const CPageHitRegion* Find(int type, qint32 item, int slot, int page) const override;
    int GetType() const override { return AlbumSelEntry::Table; }
};

class CFrameRegion : public CPageHitRegion {
public:
    CFrameRegion() = default;
    CFrameRegion(int page, qint32 layout, qint32 item, const QRect& rect) : CPageHitRegion(page, layout, item, -1, rect) {}
    const CPageHitRegion* HitTest(const QPoint& point) const override;
    const CPageHitRegion* Find(int type, qint32 item, int slot, int page) const override;
    int GetType() const override { return AlbumSelEntry::Frame; }

    QList<CPictureRegion> pictures;
    QList<CTextRegion> texts;
    QList<CCellRegion> tables;
};

class CPageRegion : public CPageHitRegion {
public:
    CPageRegion() = default;
    CPageRegion(int page, qint32 layout, const QRect& rect) : CPageHitRegion(page, layout, -1, -1, rect) {}
    const CPageHitRegion* HitTest(const QPoint& point) const override;
    const CPageHitRegion* Find(int type, qint32 item, int slot, int page) const override;
    int GetType() const override { return AlbumSelEntry::Page; }

    QList<CFrameRegion> frames;
};

// The selection record of a region (item index as given).
AlbumSelEntry EntryOfRegion(const CPageHitRegion& region, int itemIndex);
