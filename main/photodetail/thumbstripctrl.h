#pragma once
// CThumbStripCtrl: the photo column of the photo detail screen. It does not move its own
// selection with the up and down keys: it posts UM_STRIPPREV / UM_STRIPNEXT to the screen on
// the key release (ignored while busy), and UM_STRIPSCROLLED whenever it scrolls, so that the
// screen renders the thumbnails now visible. UI thread.
#include "marklistctrl.h"

class CThumbStripCtrl : public CMarkListCtrl {
    Q_OBJECT
public:
    // target: where the notices go (the screen).
    explicit CThumbStripCtrl(QObject* target, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QObject* m_target;
};
