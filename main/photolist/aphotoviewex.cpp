#include "aphotoviewex.h"

CAPhotoViewEx::CAPhotoViewEx(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setIconSize(m_thumbSize);
    setFrameShape(QFrame::StyledPanel);
}

void CAPhotoViewEx::SetThumbnailSize(int width, int height)
{
    m_thumbSize = QSize(width, height);
    setIconSize(m_thumbSize);
}

void CAPhotoViewEx::SetThumbnailSizeIndex(int index)
{
    static const int sizes[] = {100, 200, 400};
    if (index >= 0 && index <= 2) SetThumbnailSize(sizes[index], sizes[index]);
}

void CAPhotoViewEx::GetSelectionState(int state[6]) const
{
    for (int i = 0; i < 6; ++i) state[i] = 0;
}

void CAPhotoViewEx::endSplitterLayout()
{
    m_inSplitterLayout = false;
    doItemsLayout();
}
