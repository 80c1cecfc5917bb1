#pragma once
// A push button that shows a picture (one each for normal, pushed and disabled, or one for all)
// with its caption below it. Magenta (0xFF00FF) in a picture is transparent. With automatic
// placement the picture is centred (or at the right or bottom edge, or 15 pixels in) and the
// caption drawn on one line, centred, at the bottom of the area 15 pixels inside the top and
// bottom edges; a pushed button draws both one pixel right and down. UI thread only.
#include <QPushButton>

class CImageButton : public QPushButton {
    Q_OBJECT
public:
    enum Align { AlignCentre = 1, AlignRightEdge = 2, AlignBottomEdge = 8 };
    enum State { Normal, Pushed, Disabled };

    explicit CImageButton(QWidget* parent = nullptr);
    explicit CImageButton(const QString& caption, QWidget* parent = nullptr);

    // Drops any earlier pictures; pushed and disabled may be null. The picture size is the
    // normal picture's.
    void LoadBitmaps(const QImage& normal, const QImage& pushed = {}, const QImage& disabled = {});
    int pictureCount() const { return int(m_pictures.size()); }
    void SetTextColor(QColor c) { m_textColor = c; }
    void SetDisabledTextColor(QColor c) { m_disabledTextColor = c; }
    void SetTextPosition(int x, int y) { m_textPos = QPoint(x, y); }
    void SetImagePosition(int x, int y) { m_imagePos = QPoint(x, y); }
    void SetImageAlignment(int align) { m_imageAlign = align; }
    void SetCaptionFont(const QFont& f) { m_font = f; m_hasFont = true; }

    // Where a state draws: the picture's index (-1 none) and rectangle, the caption's
    // rectangle (or point, for a fixed position) and colour.
    int pictureIndexFor(State s) const;
    QRect pictureRectFor(State s) const;
    QRect captionRectFor(State s) const;
    QColor captionColorFor(State s) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint offsetFor(State s) const { return s == Pushed ? QPoint(1, 1) : QPoint(0, 0); }

    QList<QPixmap> m_pictures;
    QSize m_pictureSize;
    QColor m_textColor = Qt::black;
    QColor m_disabledTextColor = Qt::white;
    QPoint m_textPos{-1, -1};
    QPoint m_imagePos{-1, -1};
    int m_imageAlign = AlignCentre;
    QFont m_font;
    bool m_hasFont = false;
};
