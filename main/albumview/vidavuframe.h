#pragma once
// The album frame: pane (0,1) of the main splitter. From top to bottom: the top bar with the
// page-grid combo (1040) and the album toolbar, the album view, the bottom bar with the page
// slider (1000), and the status bar of seven panes (album, page position, zoom, zoom mode,
// paper name, orientation, layout name). The frame lives as long as the main window.
//
// Attach gives it the document, the main window's parts the view needs and the command router:
// the toolbar's buttons then run their commands through the router with the album view made
// the active view first, and the panes and buttons are updated at idle time. UI thread only.
#include "vidavuview.h"

#include <QWidget>

class CAlbumToolBarCtrl;
class CommandRouter;
class CVidavuDoc;
class QComboBox;
class QLabel;
class QSlider;
class QStatusBar;

class CVidavuFrame : public QWidget {
    Q_OBJECT
public:
    explicit CVidavuFrame(QWidget* parent = nullptr);
    CVidavuView* GetAlbumView() const { return m_view; }
    QWidget* GetGridBar() const { return m_gridBar; }
    QWidget* GetSliderBar() const { return m_sliderBar; }
    CAlbumToolBarCtrl* GetToolBar() const { return m_toolBar; }
    QComboBox* gridCombo() const { return m_gridCombo; }
    QSlider* pageSlider() const { return m_slider; }
    QStatusBar* statusBar() const { return m_statusBar; }
    // The pane at index 0-6.
    QLabel* statusPane(int index) const;

    void Attach(CVidavuDoc* doc, AlbumViewHost host, CommandRouter* router);
    // Recomputes the frame's layout after the splitter re-measured its panes.
    void RecalcLayout();
    // The seven panes' update handlers.
    void UpdateStatusPanes();
    // The toolbar buttons' enabled and checked states from the view's update handlers.
    void UpdateToolBar();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onSliderReleased();

    CVidavuView* m_view;
    CVidavuDoc* m_doc = nullptr;
    CommandRouter* m_router = nullptr;
    QWidget* m_gridBar;
    QWidget* m_sliderBar;
    QComboBox* m_gridCombo;
    CAlbumToolBarCtrl* m_toolBar;
    QSlider* m_slider;
    QStatusBar* m_statusBar;
    QList<QLabel*> m_panes;
};
