#pragma once
// CDibStatic: a static control that shows one picture fitted into itself, with an optional
// caption and its own text and background colours (which follow the system's button-face and
// window-text colours until set). UI thread.
#include "dibpicture.h"

#include <QColor>
#include <QFrame>

class CDibStatic : public QFrame {
    Q_OBJECT
public:
    explicit CDibStatic(QWidget* parent = nullptr);
    ~CDibStatic() override;

    // Without force, a picture already shown from the same path (any letter case) stays and the
    // result is 1. Otherwise loads path for the client size less one pixel on each side and
    // repaints; the load's result.
    int LoadPicture(const QString& path, int keepAspect = 1, int force = 0);
    void ClearPicture();
    bool HasPicture() const { return m_picture.IsLoaded(); }
    const CDibPicture& Picture() const { return m_picture; }

    // Stops following the system's text colour.
    void SetTextColor(const QColor& colour);
    // Stops following the system's button-face colour.
    void SetBackgroundColor(const QColor& colour);
    QColor TextColor() const { return m_textColour; }
    QColor BackgroundColor() const { return m_backColour; }
    // Bit 1: caption shown without a picture; bit 2: also over a picture. Default 3.
    void SetCaptionMode(int flags);
    int CaptionMode() const { return m_captionMode; }
    // The caption and how it is laid out (single line; alignment as the control's).
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetCaptionAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override { return {120, 90}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    CDibPicture m_picture;
    int m_keepAspect = 1;
    bool m_backFollowsSystem = true;
    bool m_textFollowsSystem = true;
    QColor m_backColour;
    QColor m_textColour;
    int m_captionMode = 3;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
};
