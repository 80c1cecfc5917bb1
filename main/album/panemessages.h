#pragma once
// The messages between the document and the windows of the sorting rows (tree view and photo
// list of each row), and between the two rows. They travel as PostedMessageEvent. Those the
// tree views answer (and their notice) are the sorting tree's own.
#include "postedmessage.h"
#include "treepanemessages.h"

#include <QtGlobal>

enum : unsigned {
    // To the photo lists.
    UM_ALBUMPHOTOSCHANGED = WM_USER + 2,
    UM_SETINCOMPLETEMARK = WM_USER + 3,
    UM_SETSUBMITMARK = WM_USER + 4,
    UM_PHOTOFLAGSCHANGED = WM_USER + 8,
    UM_PHOTOEDITED = WM_USER + 9,
};
