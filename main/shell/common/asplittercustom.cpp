/*
 * Arranges child widgets in a fixed grid with draggable bars between them. Resizes, bar drags and
 * new weights all end in placePanes, which turns the ideal sizes into current ones and sets the
 * geometry of panes and bars. Before a layout applyWeights can turn shares into ideal sizes;
 * measureWeights turns current sizes back into shares. m_inResize keeps a layout caused by a
 * resize from being measured again, and a nested splitter reads its parent's flag to tell such a
 * resize from a drag of the outer bar.
 */
#include "asplittercustom.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

// One bar between two columns (vertical) or two rows.
class CASplitterBar : public QWidget {
public:
    CASplitterBar(CASplitterCustom* owner, bool vertical, int index)
        : QWidget(owner), m_owner(owner), m_vertical(vertical), m_index(index)
    {
        updateCursor();
    }
    void updateCursor()
    {
        if (m_owner->IsLocked()) setCursor(Qt::ArrowCursor);
        else setCursor(m_vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().light().color());
        if (m_vertical) p.drawLine(0, 0, 0, height());
        else p.drawLine(0, 0, width(), 0);
        p.setPen(palette().dark().color());
        if (m_vertical) p.drawLine(width() - 1, 0, width() - 1, height());
        else p.drawLine(0, height() - 1, width(), height() - 1);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A locked splitter answers every hit with "nothing": no drag starts.
        if (m_owner->IsLocked()) { e->ignore(); return; }
        // Pressing another button clears the flag, so it also ends a drag under way.
        m_dragging = e->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_dragging || m_owner->IsLocked()) return;
        // The bar itself moves during a drag, so the position is converted to the owner's
        // coordinates, in which dragBar measures.
        const QPoint p = mapTo(m_owner, e->position().toPoint());
        m_owner->dragBar(m_vertical, m_index, m_vertical ? p.x() : p.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }

private:
    CASplitterCustom* m_owner;
    bool m_vertical;
    int m_index;
    bool m_dragging = false;
};

// Counts below 1 become 1: layoutRowCol writes the last entry without checking that there is one.
CASplitterCustom::CASplitterCustom(int rows, int columns, QWidget* parent)
    : QWidget(parent), m_rows(qMax(1, rows)), m_cols(qMax(1, columns)), m_panes(qMax(1, rows) * qMax(1, columns), nullptr)
{
    for (int c = 0; c + 1 < columnCount(); ++c) m_colBars.append(new CASplitterBar(this, true, c));
    for (int r = 0; r + 1 < rowCount(); ++r) m_rowBars.append(new CASplitterBar(this, false, r));
}

CASplitterCustom::~CASplitterCustom() = default;

void CASplitterCustom::CreateView(int row, int column, QWidget* view, QSize initialSize)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() || !view) return;
    // One element more than there are rows, for the sum at index 0. While that sum is 0,
    // applyWeights leaves the ideals alone.
    if (m_rowWeights.isEmpty()) m_rowWeights = QList<double>(rowCount() + 1, 0.0);
    if (m_colWeights.isEmpty()) m_colWeights = QList<double>(columnCount() + 1, 0.0);
    QWidget*& slot = m_panes[row * columnCount() + column];
    if (slot && slot != view) delete slot;
    slot = view;
    view->setParent(this);
    // The initial size is the pane's ideal size, as for a static splitter's CreateView.
    m_cols[column].ideal = initialSize.width();
    m_rows[row].ideal = initialSize.height();
    view->show();
}

void CASplitterCustom::AttachPane(int row, int column, QWidget* widget)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() || !widget) return;
    QWidget*& slot = m_panes[row * columnCount() + column];
    if (slot && slot != widget) delete slot;
    slot = widget;
    widget->setParent(this);
    widget->show();
}

QWidget* CASplitterCustom::GetPane(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return m_panes[row * columnCount() + column];
}

// The widget stays a child of the splitter, and is destroyed with it, until the caller gives it
// another parent.
QWidget* CASplitterCustom::TakePane(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    QWidget* w = m_panes[row * columnCount() + column];
    m_panes[row * columnCount() + column] = nullptr;
    return w;
}

void CASplitterCustom::SetColumnInfo(int column, int ideal, int minimum)
{
    if (column < 0 || column >= columnCount()) return;
    m_cols[column].ideal = ideal;
    m_cols[column].minimum = minimum;
}

void CASplitterCustom::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= rowCount()) return;
    m_rows[row].ideal = ideal;
    m_rows[row].minimum = minimum;
}

int CASplitterCustom::columnWidth(int column) const { return column >= 0 && column < columnCount() ? m_cols[column].current : 0; }
int CASplitterCustom::rowHeight(int row) const { return row >= 0 && row < rowCount() ? m_rows[row].current : 0; }

double CASplitterCustom::rowWeight(int row) const
{
    return row >= 0 && row + 1 < m_rowWeights.size() ? m_rowWeights[row + 1] : 0.0;
}

double CASplitterCustom::columnWeight(int column) const
{
    return column >= 0 && column + 1 < m_colWeights.size() ? m_colWeights[column + 1] : 0.0;
}

void CASplitterCustom::setLocked(bool on)
{
    m_locked = on;
    for (auto* b : std::as_const(m_colBars)) b->updateCursor();
    for (auto* b : std::as_const(m_rowBars)) b->updateCursor();
}

void CASplitterCustom::SetRowWeight(int row, double weight) { setWeight(&m_rowWeights, rowCount(), row, weight, true); }

void CASplitterCustom::SetColumnWeight(int column, double weight)
{
    setWeight(&m_colWeights, columnCount(), column, weight, false);
}

// Before the first CreateView there are no weights and the call has no effect. With two rows
// weighted 1 and 1, setting row 0 to 3 makes the list {4, 3, 1}; a parent 411 high then gives the
// ideals (411 - 12 + 1) / 4 * 3 = 300 and 100, if the minimums allow.
void CASplitterCustom::setWeight(QList<double>* weights, int count, int index, double weight, bool rows)
{
    if (count == 0 || weights->isEmpty() || index < 0 || index >= count) return;
    (*weights)[index + 1] = weight;
    double sum = 0;
    for (int i = 1; i < weights->size(); ++i) sum += (*weights)[i];
    (*weights)[0] = sum;
    const QSize parentSize = parentWidget() ? parentWidget()->contentsRect().size() : size();
    // Set around placePanes so that nested splitters treat this as a resize. RecalcLayout is not
    // used here, because it would measure the weights again and overwrite the one just set.
    m_inResize = true;
    applyWeights(parentSize, rows, !rows);
    placePanes();
    m_inResize = false;
}

// The static splitter's distribution: every row/column but the last gets its ideal size
// (0 when the ideal is below the minimum) as far as space lasts; one that would fall below its
// minimum gives its space to the one before; the last takes the rest.
void CASplitterCustom::layoutRowCol(QList<Info>& infos, int size)
{
    // Three columns of ideal 100, the second with minimum 50, in a width of 130: the first takes
    // 100 and its bar 6, which leaves 24. That is below 50, so the second gets 0, the first grows
    // to 124 and the last gets 0.
    const int n = int(infos.size());
    int left = qMax(0, size);
    for (int i = 0; i < n - 1; ++i) {
        Info& info = infos[i];
        const int ideal = info.ideal < info.minimum ? 0 : info.ideal;
        if (left == 0) { info.current = 0; continue; }
        if (left < info.minimum && i != 0) {
            info.current = 0;
            infos[i - 1].current += left;
            left = 0;
            continue;
        }
        info.current = qMin(ideal, left);
        left -= info.current;
        // A bar gets its room only if more than that is left. Otherwise the remainder goes to this
        // entry: an ideal of 200 in a width of 205 becomes 205, and placePanes then hides the bar.
        if (left > kBarSize) left -= kBarSize;
        else { info.current += left; left = 0; }
    }
    infos[n - 1].current = left;
}

// A share never takes a row or column below its minimum: the sorting-only modes keep their
// panes across the whole window however the window is resized.
void CASplitterCustom::applyWeights(QSize size, bool rows, bool columns)
{
    if (m_rowWeights.isEmpty() || m_colWeights.isEmpty()) return;
    if (rows && m_rowWeights[0] != 0 && rowCount() > 1)
        for (int r = 0; r < rowCount(); ++r)
            m_rows[r].ideal = qMax(m_rows[r].minimum, int((size.height() - rowCount() * kBarSize + 1) / m_rowWeights[0] * m_rowWeights[r + 1]));
    if (columns && m_colWeights[0] != 0 && columnCount() > 1)
        for (int c = 0; c < columnCount(); ++c)
            m_cols[c].ideal = qMax(m_cols[c].minimum, int((size.width() - columnCount() * kBarSize + 1) / m_colWeights[0] * m_colWeights[c + 1]));
}

// Sizes are taken relative to the first one that is not 0: columns of 200 and 294 give weights 1
// and 1.47 with sum 2.47. If all sizes are 0 the old weights stay, so a splitter squeezed to
// nothing keeps its shares.
void CASplitterCustom::measureWeights()
{
    if (m_rowWeights.isEmpty() || m_colWeights.isEmpty()) return;
    int ref = 0;
    for (int r = 0; r < rowCount() && !ref; ++r) ref = m_rows[r].current;
    if (ref) {
        double sum = 0;
        for (int r = 0; r < rowCount(); ++r) sum += (m_rowWeights[r + 1] = double(m_rows[r].current) / ref);
        m_rowWeights[0] = sum;
    }
    ref = 0;
    for (int c = 0; c < columnCount() && !ref; ++c) ref = m_cols[c].current;
    if (ref) {
        double sum = 0;
        for (int c = 0; c < columnCount(); ++c) sum += (m_colWeights[c + 1] = double(m_cols[c].current) / ref);
        m_colWeights[0] = sum;
    }
}

void CASplitterCustom::placePanes()
{
    layoutRowCol(m_cols, width());
    layoutRowCol(m_rows, height());
    int y = 0;
    for (int r = 0; r < rowCount(); ++r) {
        int x = 0;
        const int h = m_rows[r].current;
        for (int c = 0; c < columnCount(); ++c) {
            const int w = m_cols[c].current;
            if (QWidget* pane = m_panes[r * columnCount() + c]) {
                const bool sizeChanged = pane->size() != QSize(w, h);
                pane->setGeometry(x, y, w, h);
                pane->setVisible(w > 0 && h > 0);
                // A hidden window gets its resize only when shown; a nested splitter must lay
                // out now, while this one is still resizing.
                if (auto* inner = qobject_cast<CASplitterCustom*>(pane); inner && sizeChanged && !inner->isVisible())
                    inner->handleResize(QSize(w, h));
            }
            x += w;
            if (c + 1 < columnCount()) {
                // Agrees with layoutRowCol: where that left no room for a bar, x has already
                // reached the right edge. A hidden bar must not advance x.
                const bool shown = x + kBarSize <= width();
                m_colBars[c]->setGeometry(x, 0, kBarSize, height());
                m_colBars[c]->setVisible(shown);
                if (shown) x += kBarSize;
            }
        }
        y += h;
        if (r + 1 < rowCount()) {
            const bool shown = y + kBarSize <= height();
            m_rowBars[r]->setGeometry(0, y, width(), kBarSize);
            m_rowBars[r]->setVisible(shown);
            if (shown) y += kBarSize;
        }
    }
    // Panes added after the bars are stacked above them; this puts the bars on top again.
    for (auto* b : std::as_const(m_colBars)) b->raise();
    for (auto* b : std::as_const(m_rowBars)) b->raise();
}

void CASplitterCustom::RecalcLayout()
{
    // Remembers which panes were told of the start, so that the same ones are told of the end.
    QList<QWidget*> told;
    if (isVisible())
        for (QWidget* p : std::as_const(m_panes))
            if (p && p->metaObject()->indexOfMethod("beginSplitterLayout()") >= 0) {
                QMetaObject::invokeMethod(p, "beginSplitterLayout");
                told.append(p);
            }
    placePanes();
    for (QWidget* p : std::as_const(told)) QMetaObject::invokeMethod(p, "endSplitterLayout");
    // During a resize the shares are the input. Measuring the rounded sizes after each one would
    // let the shares drift.
    if (!m_rowWeights.isEmpty() && !m_inResize && isVisible()) {
        measureWeights();
        if (m_afterLayout) m_afterLayout();
    }
}

void CASplitterCustom::resizeEvent(QResizeEvent* e) { handleResize(e->size()); }

void CASplitterCustom::handleResize(QSize size)
{
    m_inResize = true;
    bool proportional = m_proportional;
    // Inside another splitter that is not resizing itself, the change comes from dragging the
    // outer bar: the shares are measured again instead of kept.
    if (auto* outer = qobject_cast<CASplitterCustom*>(parentWidget()); outer && !outer->IsInResize()) proportional = false;
    // Both run before the layout: applyWeights sets the ideals it will use, while measureWeights
    // records the sizes of the previous layout and leaves the ideals as they are.
    if (proportional && !m_rowWeights.isEmpty() && !m_colWeights.isEmpty()) applyWeights(size, true, true);
    else measureWeights();
    RecalcLayout();
    m_inResize = false;
}

// With column 0 at 100 and bar 1 moved to x = 350, start is 106 and column 1 gets the ideal 244.
// An ideal below the minimum makes layoutRowCol collapse the column to 0. The hook runs on each
// mouse move of a drag, not once at its end.
void CASplitterCustom::dragBar(bool vertical, int index, int position)
{
    QList<Info>& infos = vertical ? m_cols : m_rows;
    int start = 0;
    for (int i = 0; i < index; ++i) start += infos[i].current + kBarSize;
    infos[index].ideal = qMax(0, position - start);
    RecalcLayout();
    if (m_barDragged) m_barDragged();
}

#include "moc_asplittercustom.cpp"
