#pragma once
// The commands of a sorting pane's tree (context menu "ツリー操作", toolbar, main menu) and the
// order of the 22 command states the main frame reads.

enum TreeCommand : int {
    ID_TREE_MOVE_UP = 32894,
    ID_TREE_MOVE_DOWN = 32895,
    ID_TREE_EXPAND = 32896,
    ID_TREE_COLLAPSE = 32897,
    ID_TREE_DELETE = 32898,
    ID_TREE_RENAME = 32899,
    ID_TREE_ADD = 32900,
    ID_TREE_ADD_SAME_LEVEL = 32927,
    ID_TREE_ADD_BELOW = 32928,
    ID_TREE_NEW_SEARCH = 32929,
    ID_TREE_SEARCH_AGAIN = 32930,
    ID_TREE_COPY = 33028,
    ID_TREE_PASTE = 33029,
    ID_TREE_XML_LINK = 33034,
    // The pane toolbar's buttons, handled as up, down, expand and collapse.
    ID_TREEBAR_UP = 1130,
    ID_TREEBAR_DOWN = 1131,
    ID_TREEBAR_EXPAND = 1132,
    ID_TREEBAR_COLLAPSE = 1133,
};

// Positions in the 22 command states.
enum TreeCommandState : int {
    kStateUp,
    kStateDown,
    kStateExpand,
    kStateCollapse,
    kStateDelete,
    kStateCategoryRename,
    kStateCategoryAddSameLevel,
    kStateCategoryAddBelow,
    kStatePointRename,
    kStatePointAddSameLevel,
    kStatePointAdd,
    kStateDateChange,
    kStateDateAdd,
    kStateNewSearch,
    kStateSearchAgain,
    kStateCategoryCopy,
    kStateCategoryPaste,
    kStateCustomRename,
    kStateCustomAdd,
    kStateCustomXmlLink,
    kStateCustomCopy,
    kStateCustomPaste,
    kTreeCommandStateCount
};
