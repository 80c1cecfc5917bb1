/*
 * Shows rows that hold only data (photo id, mark code, image index) and leaves the drawing to a
 * delegate. The pixmaps sit apart in an image list, and painting joins the two through the row's
 * image index, so a few pixmaps can serve a long list. The caller sizes and fills the image list
 * and points rows at it; a row whose index has no pixmap paints a white square. The thumbnail
 * renderer makes those pixmaps from files and touches no list.
 */
#include "marklistctrl.h"
#include "picturesource.h"

#include "programfolder.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
constexpr int kCellWidth = 130;
// 152 splits into the 128-pixel icon band (120 + 8) and 24 pixels for the text line below it.
constexpr int kCellHeight = 152;

// Draws a row as the screen wants it: the thumbnail in the middle of its icon area, the
// selection as a frame of highlight colour around it (not the style's own selection), the
// text below, and the row's marks over the thumbnail's top-left corner.
class MarkRowDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent, which deletes it, and also its source of pixmaps and
    // marks.
    explicit MarkRowDelegate(CMarkListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kCellWidth, kCellHeight}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = m_list->palette();
        const QColor band = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
        const QRect icon(cell.left(), cell.top(), cell.width(), CMarkListCtrl::kThumbSize + 8);
        // The band is larger than the thumbnail by 4 pixels above and below, so the highlight
        // filled here stays visible as the frame around it.
        p->fillRect(icon, band);
        const QRect thumb(cell.left() + (cell.width() - CMarkListCtrl::kThumbSize) / 2, cell.top() + 4, CMarkListCtrl::kThumbSize,
                          CMarkListCtrl::kThumbSize);
        const QPixmap pm = m_list->Image(index.data(CMarkListCtrl::ImageRole).toInt());
        if (!pm.isNull())
            p->drawPixmap(thumb, pm);
        else
            p->fillRect(thumb, Qt::white);
        const QString marks = index.data(CMarkListCtrl::MarkRole).toString().left(10);
        // Each mark has a fixed place, so one that is off leaves a gap: "0101" draws at offsets 19
        // and 51. The drawn positions must lie in 0 to 3, since Mark indexes its array unchecked.
        for (int k : m_list->DrawnMarks())
            if (k < marks.size() && marks[k] == u'1' && !m_list->Mark(k).isNull())
                p->drawImage(QRect(thumb.left() + 3 + 16 * k, thumb.top() + 3, 16, 16), m_list->Mark(k));
        const QRect text(cell.left(), icon.bottom() + 1, cell.width(), cell.bottom() - icon.bottom());
        if (selected) p->fillRect(text, pal.color(QPalette::Highlight));
        p->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        const QString shown = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width() - 4);
        p->drawText(text, Qt::AlignHCenter | Qt::AlignTop, shown);
    }

private:
    CMarkListCtrl* m_list;
};
}  // namespace

CMarkListCtrl::CMarkListCtrl(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setGridSize(QSize(kCellWidth, kCellHeight));
    setIconSize(QSize(kThumbSize, kThumbSize));
    setItemDelegate(new MarkRowDelegate(this));
    const QDir program(ProgramFolder());
    // A picture that fails to load leaves a null image, which the delegate skips.
    for (int k = 0; k < 4; ++k) m_marks[k].load(program.filePath(QStringLiteral("alb_mark%1.png").arg(k + 1)));
}

CMarkListCtrl::~CMarkListCtrl() = default;

// Shrinking drops the pixmaps at the end; rows still pointing there paint white. Asks for no
// repaint itself.
void CMarkListCtrl::SetImageCount(int count)
{
    m_images.resize(qMax(0, count));
}

void CMarkListCtrl::SetImage(int index, const QPixmap& pixmap)
{
    if (index < 0) return;
    if (index >= m_images.size()) m_images.resize(index + 1);
    m_images[index] = pixmap;
    // The list does not know which rows use this index, so the whole viewport is repainted.
    viewport()->update();
}

void CMarkListCtrl::SetRowImage(int row, int imageIndex)
{
    if (QListWidgetItem* it = item(row)) it->setData(ImageRole, imageIndex);
}

// Rows hold indices, not pixmaps, so a repaint is enough to pick up a changed image list.
void CMarkListCtrl::UpdateRowIcons() { viewport()->update(); }

// The data is set before the row is added, so the view first meets it complete. imageIndex may be
// -1 for a row without a picture yet.
int CMarkListCtrl::AddRow(const QString& text, quint32 photoId, const QString& marks, int imageIndex)
{
    auto* it = new QListWidgetItem(text);
    it->setData(PhotoIdRole, photoId);
    it->setData(MarkRole, marks);
    it->setData(ImageRole, imageIndex);
    it->setTextAlignment(Qt::AlignHCenter);
    addItem(it);
    return count() - 1;
}

quint32 CMarkListCtrl::RowPhotoId(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(PhotoIdRole).toUInt() : 0;
}

QString CMarkListCtrl::RowMarks(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(MarkRole).toString() : QString();
}

void CMarkListCtrl::SetRowMarks(int row, const QString& marks)
{
    if (QListWidgetItem* it = item(row)) it->setData(MarkRole, marks);
}

int CMarkListCtrl::RowImage(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(ImageRole).toInt() : -1;
}

int CMarkListCtrl::SelectedRow() const
{
    const QList<QListWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? -1 : row(sel.first());
}

// Selecting the row that is already selected emits no selection signal; a caller that needs the
// reaction must run it itself.
void CMarkListCtrl::SelectRow(int r)
{
    if (r < 0 || r >= count()) return;
    setCurrentRow(r, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(r));
}

int CMarkListCtrl::FirstVisibleRow() const
{
    if (count() == 0) return -1;
    // The row at the top-left corner; between two rows try a little below and above.
    for (int dy : {4, 36, -28}) {
        const QModelIndex i = indexAt(QPoint(4, qMax(0, dy)));
        if (i.isValid()) return i.row();
    }
    return 0;
}

QPixmap RenderListThumbnail(const QString& file, const QColor& background, const QColor& frame)
{
    const int side = CMarkListCtrl::kThumbSize;
    QImage cell(side, side, QImage::Format_RGB32);
    cell.fill(background.isValid() ? background : QColor(Qt::white));
    QPainter p(&cell);
    if (!file.isEmpty()) {
        CPictureSource source(file);
        QImageReader* read = source.IsReadable() ? &source.Reader() : nullptr;
        if (read) read->setAutoTransform(true);
        const QSize size = read ? read->size() : QSize();
        if (read && size.isValid() && size.width() > 0 && size.height() > 0) {
            QImageReader& reader = *read;
            const double s = double(side) / qMax(size.width(), size.height());
            // The longer side becomes 120: 480 x 240 gives 0.25 and 120 x 60, drawn 30 pixels
            // down. The lower limit of 1 keeps a very narrow picture from vanishing.
            const int w = qMax(1, int(size.width() * s)), h = qMax(1, int(size.height() * s));
            reader.setScaledSize(QSize(w, h));
            const QImage img = reader.read();
            if (!img.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // Centred by the size actually read, because the automatic rotation can swap width
                // and height after scaling.
                p.drawImage(QRect((side - img.width()) / 2, (side - img.height()) / 2, img.width(), img.height()), img);
            }
        }
    }
    p.setPen(frame);
    p.drawRect(0, 0, side - 1, side - 1);
    p.end();
    return QPixmap::fromImage(cell);
}

#include "moc_marklistctrl.cpp"
