#pragma once
// XML album sort: dialog 172 "アルバム並べ替え" takes up to eight sort keys (a photo item and a
// direction each); the work's photos are read in that order and the album's frames are chained
// anew in the order their photos come.
#include <QDialog>
#include <QList>
#include <QString>

class CItemDefinitionTable;
class CVidavuDoc;
class QComboBox;
class QTableWidget;
struct PhotoSortRequest;

// The frames of the album chained in the order of the open sorted photo list (photos with a
// file first, then those without). 1 reordered; 0 nothing changed because a frame has no picture
// (silently); -1 nothing changed because a frame's photo is not in the list or two frames show
// the same photo (after the message).
int ReorderAlbumFrames(CVidavuDoc& doc, CItemDefinitionTable& photos);

// The sort with the given keys: 1 reordered, 0 or -1 as ReorderAlbumFrames, -2 the photo list
// could not be opened (after the message with its code).
int SortAlbumFrames(CVidavuDoc& doc, const PhotoSortRequest& keys);

class CAlbumSortDlg : public QDialog {
    Q_OBJECT
public:
    // The sortable items: the standard's photo items a text can link to, repeated as the current
    // page's layout repeats them, of them those the sort takes.
    explicit CAlbumSortDlg(CVidavuDoc* doc, QWidget* parent = nullptr);
    QComboBox* itemList(int row) const;       // column "並べ替えフィールド名"
    QComboBox* directionList(int row) const;  // column "順番"
    QTableWidget* grid() const { return m_grid; }
    // Whether a row takes input: a row holding a key, and the first free row after the keys.
    bool isRowOpen(int row) const;
    // The keys of the rows from the first down to the first row without an item.
    PhotoSortRequest keys() const;
    void accept() override;  // "並べ替え"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each row offers the items no other row holds, and its own.
    void rebuildItemLists();
    void itemChosen(int row);
    void setRowOpen(int row, bool open);
    // Empties the rows from `row` down while they are open, then reopens `row` as the free row.
    void clearFrom(int row);
    void reset();
    CVidavuDoc* m_doc;
    QTableWidget* m_grid;
    QList<QPair<QString, qint32>> m_items;
    bool m_rebuilding = false;  // lists being refilled: no choice is made
};
