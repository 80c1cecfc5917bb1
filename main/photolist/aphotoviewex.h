#pragma once
// The photo list view of a sorting row (the thumbnail list). This is the least the shell needs
// until the photo list itself is built: the pane index, the thumbnail size, the splitter's
// layout notices and the folder reload. It shows an empty thumbnail list.
#include "commandtarget.h"

#include <QListWidget>

// Commands sent to the list (its context menu's commands) go to its CommandTarget entries.
class CAPhotoViewEx : public QListWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit CAPhotoViewEx(QWidget* parent = nullptr);

    void SetPaneIndex(int row) { m_paneIndex = row; }
    int GetPaneIndex() const { return m_paneIndex; }
    // Thumbnail size in pixels (100, 200 or 400 each way).
    void SetThumbnailSize(int width, int height);
    QSize thumbnailSize() const { return m_thumbSize; }
    // 0, 1, 2 for 100, 200, 400 pixels; other values keep the size.
    void SetThumbnailSizeIndex(int index);
    void OnInitialUpdate() {}
    void ReloadFolder() {}
    // All 0: nothing is selected.
    void GetSelectionState(int state[6]) const;

    // Set by the splitter while it recomputes its layout.
    bool isInSplitterLayout() const { return m_inSplitterLayout; }
    Q_INVOKABLE void beginSplitterLayout() { m_inSplitterLayout = true; }
    Q_INVOKABLE void endSplitterLayout();

private:
    int m_paneIndex = 0;
    QSize m_thumbSize{100, 100};
    bool m_inSplitterLayout = false;
};
