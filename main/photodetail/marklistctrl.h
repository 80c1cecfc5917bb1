#pragma once
// CMarkListCtrl: the icon list the photo detail screen shows its photos and reference drawings
// in. Each row carries its display text, its photo id (PhotoIdRole), its mark code (MarkRole,
// four characters '0'/'1': to submit, items incomplete, has reference drawings, placed in the
// album) and the index of its picture in the list's image list (ImageRole). The selected row
// is framed in the highlight colour around its 120 x 120 thumbnail and the marks of the drawn
// positions are overlaid at 16 x 16 in its top-left corner. UI thread.
#include <QImage>
#include <QListWidget>
#include <QPixmap>

class CMarkListCtrl : public QListWidget {
    Q_OBJECT
public:
    enum Role { PhotoIdRole = Qt::UserRole + 1, MarkRole, ImageRole };
    static constexpr int kThumbSize = 120;

    explicit CMarkListCtrl(QWidget* parent = nullptr);
    ~CMarkListCtrl() override;

    void SetBusy() { m_busy = 1; }
    void ClearBusy() { m_busy = 0; }
    bool IsBusy() const { return m_busy != 0; }

    // Which of the four mark positions this list draws.
    void SetDrawnMarks(const QList<int>& positions) { m_drawnMarks = positions; }
    const QList<int>& DrawnMarks() const { return m_drawnMarks; }
    // Mark k (0-based); null when its picture could not be loaded from the program folder.
    const QImage& Mark(int k) const { return m_marks[k]; }

    // The image list: thumbnails addressed by image index.
    void SetImageCount(int count);
    int ImageCount() const { return int(m_images.size()); }
    void SetImage(int index, const QPixmap& pixmap);
    QPixmap Image(int index) const { return index >= 0 && index < m_images.size() ? m_images[index] : QPixmap(); }
    // Rows show the image of their image index (re-read after the image list changed).
    void SetRowImage(int row, int imageIndex);
    void UpdateRowIcons();

    int AddRow(const QString& text, quint32 photoId, const QString& marks, int imageIndex);
    quint32 RowPhotoId(int row) const;
    QString RowMarks(int row) const;
    void SetRowMarks(int row, const QString& marks);
    int RowImage(int row) const;
    int SelectedRow() const;
    // Selects and focuses the row (the list's own selection signal tells the screen).
    void SelectRow(int row);
    // The first row visible at the top of the viewport; -1 when none (empty list).
    int FirstVisibleRow() const;

private:
    int m_busy = 0;
    QImage m_marks[4];
    QList<int> m_drawnMarks{0, 1, 2, 3};
    QList<QPixmap> m_images;
};

// Renders a picture file into a 120 x 120 thumbnail cell: scaled to fit, centred on the
// background (white when invalid), with a one-pixel frame. A file that cannot be read gives
// the empty framed cell.
QPixmap RenderListThumbnail(const QString& file, const QColor& background = QColor(), const QColor& frame = QColor(0x80, 0x80, 0x80));
