#pragma once
// The messages a sorting tree view answers: the photo import's and photo list's filing notice,
// the document's notices, and the changes one pane repeats in the other pane's tree when both
// show the same tree mode. They travel as PostedMessageEvent; the mirror messages are sent, so
// their texts and records are read before the sender goes on.
#include "postedmessage.h"

#include <QList>
#include <QString>
#include <QtGlobal>

enum : unsigned {
    // Photos were filed into a folder: wParam tree mode 0-3, lParam folder id (a date key in
    // the date tree). The tree recounts and selects.
    UM_SELECTTREEFOLDER = WM_USER + 1,
    // A date, classification or location filing changed (lParam: SortPaneNotice*).
    UM_TREEDATEFILING = WM_USER + 5,
    UM_TREECATEGORYFILING = WM_USER + 6,
    UM_TREEPOINTFILING = WM_USER + 7,
    // From the other pane: wParam folder id, lParam tree mode.
    UM_TREEMIRRORMOVEUP = WM_USER + 10,
    UM_TREEMIRRORMOVEDOWN = WM_USER + 11,
    // From the other pane: wParam folder id, lParam the new name (const QString*).
    UM_TREEMIRRORRENAMECATEGORY = WM_USER + 12,
    UM_TREEMIRRORRENAMEPOINT = WM_USER + 13,
    UM_TREEMIRRORRENAMECUSTOM = WM_USER + 19,
    // From the other pane: wParam folder id, lParam tree mode.
    UM_TREEMIRRORDELETE = WM_USER + 14,
    // From the other pane: lParam const TreePointInsert*.
    UM_TREEMIRRORADDPOINT = WM_USER + 15,
    // The root's text is read anew.
    UM_TREEROOTTEXT = WM_USER + 16,
    // Recount the pane's tree.
    UM_TREERECOUNT = WM_USER + 17,
    // Photos were filed into new folders of a tree by the other pane: lParam tree mode.
    UM_TREEMIRRORREFILED = WM_USER + 18,
    // Custom tree: wParam 1 rebuild, 0 counts only.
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

// A shooting location added in the other pane: where it goes among the locations.
struct TreePointInsert {
    qint32 folder = 0;
    qint32 reference = 0;   // 0: at the end
    qint32 before = 0;      // 1: before the reference, 0: after it
};
