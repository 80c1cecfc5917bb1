#pragma once
// The album frame: pane (0,1) of the main splitter, holding the album view. This is the least
// the shell needs until the album frame (with its own toolbar) is built.
#include <QWidget>

class CVidavuView;

class CVidavuFrame : public QWidget {
    Q_OBJECT
public:
    explicit CVidavuFrame(QWidget* parent = nullptr);
    CVidavuView* GetAlbumView() const { return m_view; }
    // Recomputes the frame's layout after the splitter re-measured its panes.
    void RecalcLayout();

private:
    CVidavuView* m_view;
};
