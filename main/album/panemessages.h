#pragma once
// The messages between the document and the windows of the sorting rows (tree view and photo
// list of each row), and between the two rows. They travel as PostedMessageEvent.
#include "postedmessage.h"

#include <QList>
#include <QtGlobal>

enum : unsigned {
    // To the sorting tree control: rebuild the mode's tree, recount, select the folder.
    UM_SELECTTREEFOLDER = WM_USER + 1,
    // To the photo lists.
    UM_ALBUMPHOTOSCHANGED = WM_USER + 2,
    UM_SETINCOMPLETEMARK = WM_USER + 3,
    UM_SETSUBMITMARK = WM_USER + 4,
    UM_PHOTOFLAGSCHANGED = WM_USER + 8,
    UM_PHOTOEDITED = WM_USER + 9,
    // To the tree views: a date, category or location filing changed; recount; custom tree.
    UM_TREEDATEFILING = WM_USER + 5,
    UM_TREECATEGORYFILING = WM_USER + 6,
    UM_TREEPOINTFILING = WM_USER + 7,
    UM_TREERECOUNT = WM_USER + 17,
    UM_TREECUSTOMREFRESH = WM_USER + 20,
};

// The notice a tree view reads through the lParam of a filing message: the code passed as
// wParam, the counts-only flag (0 rebuilds the tree) and the folder key (a date key, a folder
// id) or the path of folder ids of an inserted folder.
struct SortPaneNotice {
    qint32 code = -1;
    qint32 countsOnly = 0;
    qint32 key = 0;
    QList<qint32> path;
};
