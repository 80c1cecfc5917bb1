#pragma once
// The main toolbar's pictures (eleven 32 x 32 images, drawn rather than loaded) and the
// program icon. The disabled picture is a lighter grey copy, the hot one slightly larger.
#include <QIcon>

enum class ToolbarImage {
    Save, Print, BlackboardLink, Delivery, Import, SortOneTier, SortTwoTier, SortAndAlbum, Album, SwitchAlbum, Exit,
    Open, PagePrev, PageNext, ZoomIn, ZoomOut, ZoomMode, Fit,
};

QIcon ToolbarIcon(ToolbarImage image);
QIcon ProgramIcon();
