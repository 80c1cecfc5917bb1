#pragma once
// The main window's splitter: a static grid of panes (rows x columns) with bars between them.
// Rows and columns have an ideal and a minimum size like a static splitter (the last one takes
// what is left; one below its minimum is hidden); on top of that they keep their share of the
// space when the window is resized (weights), the view modes can set the shares, and the bars
// can be locked so that the user cannot drag them.
//
// Panes are owned by the splitter (Qt parent). A pane that has the invokable methods
// beginSplitterLayout() / endSplitterLayout() is told when a layout runs (the photo lists
// re-arrange their items afterwards). UI thread only.
#include <QList>
#include <QWidget>
#include <functional>

class CASplitterBar;

class CASplitterCustom : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarSize = 6;

    CASplitterCustom(int rows, int columns, QWidget* parent = nullptr);
    ~CASplitterCustom() override;

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_cols.size()); }

    // Places a view in a pane (replacing and deleting the one there); creates the weight
    // arrays with sum 0 on the first view.
    void CreateView(int row, int column, QWidget* view, QSize initialSize);
    // Places a widget (a nested splitter) in a pane without touching the sizes.
    void AttachPane(int row, int column, QWidget* widget);
    QWidget* GetPane(int row, int column) const;
    // Removes the pane's view without deleting it; the caller owns it.
    QWidget* TakePane(int row, int column);

    void SetColumnInfo(int column, int ideal, int minimum);
    void SetRowInfo(int row, int ideal, int minimum);
    int columnWidth(int column) const;  // the current width
    int rowHeight(int row) const;

    void Lock() { setLocked(true); }
    void Unlock() { setLocked(false); }
    bool IsLocked() const { return m_locked; }

    // Set one share and lay out the rows (columns) for the parent's client size.
    void SetRowWeight(int row, double weight);
    void SetColumnWeight(int column, double weight);
    double rowWeight(int row) const;      // 0 before the weights exist
    double columnWeight(int column) const;
    double rowWeightSum() const { return m_rowWeights.isEmpty() ? 0 : m_rowWeights[0]; }
    double columnWeightSum() const { return m_colWeights.isEmpty() ? 0 : m_colWeights[0]; }
    bool IsInResize() const { return m_inResize; }
    void setProportional(bool on) { m_proportional = on; }

    // Lays the panes out for the current size; afterwards measures the weights again and runs
    // the after-layout hook (the album frame's relayout) unless the splitter is resizing.
    void RecalcLayout();
    void setAfterLayoutHook(std::function<void()> hook) { m_afterLayout = std::move(hook); }
    // Called after the user moved a bar with the mouse (and the panes were laid out for it).
    void setBarDraggedHook(std::function<void()> hook) { m_barDragged = std::move(hook); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class CASplitterBar;
    struct Info {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
    };
    static void layoutRowCol(QList<Info>& infos, int size);
    void measureWeights();
    void applyWeights(QSize size, bool rows, bool columns);
    // Sets one row's or column's weight (index from 0) and its list's sum, then lays out again.
    void setWeight(QList<double>* weights, int count, int index, double weight, bool rows);
    void placePanes();
    void setLocked(bool on);
    void dragBar(bool vertical, int index, int position);
    void handleResize(QSize size);

    QList<Info> m_rows;
    QList<Info> m_cols;
    QList<QWidget*> m_panes;  // row-major
    QList<CASplitterBar*> m_colBars;
    QList<CASplitterBar*> m_rowBars;
    QList<double> m_rowWeights;  // [0] sum, [1..n] weights; empty until the first view
    QList<double> m_colWeights;
    bool m_locked = false;
    bool m_inResize = false;
    bool m_proportional = true;
    std::function<void()> m_afterLayout;
    std::function<void()> m_barDragged;
};
