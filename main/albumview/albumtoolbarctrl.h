#pragma once
// The album frame's toolbar: 12 buttons of 24 x 24 pixels (page back and forward, zoom in and
// out, zoom mode, whole pages, partial zoom, cut, copy, paste, frame insertion and deletion);
// separators are put in afterwards by position. Each button's action carries its command id.
#include <QToolBar>

class CAlbumToolBarCtrl : public QToolBar {
    Q_OBJECT
public:
    explicit CAlbumToolBarCtrl(QWidget* parent = nullptr);
    // The 12 buttons (no separators), in the order of the command table.
    static const int kCommands[12];
    // The tooltip of a command's button.
    static QString TooltipOf(int command);
    // An enabled separator before the button at that position (counting separators already in).
    void InsertSeparator(int position);
    // The button's action of a command, or null.
    QAction* actionOf(int command) const;
    static int commandOf(const QAction* action);
};
