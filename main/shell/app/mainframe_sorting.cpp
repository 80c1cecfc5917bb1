// The sorting menu's tree and photo submenus: each item is the command of the tree control or
// of the photo list of its sorting row, and takes its enabling from that pane.
#include "mainframe.h"

#include "aphotoviewex.h"
#include "atreeview.h"
#include "cmdui.h"
#include "commandids.h"
#include "sorttreemenu.h"
#include "vidavuapp.h"
#include "vidavudoc.h"

namespace {
struct SortTreeItem {
    int upperId;
    int lowerId;
    int position;     // in the tree control's command states
    int treeCommand;  // the tree's own context-menu command
};
const SortTreeItem kSortTreeItems[] = {
    {ID_TREE_UP_UPPER, ID_TREE_UP_LOWER, 0, 32894},
    {ID_TREE_DOWN_UPPER, ID_TREE_DOWN_LOWER, 1, 32895},
    {ID_TREE_EXPAND_UPPER, ID_TREE_EXPAND_LOWER, 2, 32896},
    {ID_TREE_COLLAPSE_UPPER, ID_TREE_COLLAPSE_LOWER, 3, 32897},
    {ID_TREE_DELETE_UPPER, ID_TREE_DELETE_LOWER, 4, 32898},
    {ID_TREE_RENAME_UPPER, ID_TREE_RENAME_LOWER, 5, 32899},
    {ID_TREE_ADD_SAME_UPPER, ID_TREE_ADD_SAME_LOWER, 6, 32927},
    {ID_TREE_ADD_BELOW_UPPER, ID_TREE_ADD_BELOW_LOWER, 7, 32928},
    {ID_TREE_PLACE_RENAME_UPPER, ID_TREE_PLACE_RENAME_LOWER, 8, 32899},
    {ID_TREE_PLACE_ADD_SAME_UPPER, ID_TREE_PLACE_ADD_SAME_LOWER, 9, 32927},
    {ID_TREE_PLACE_ADD_UPPER, ID_TREE_PLACE_ADD_LOWER, 10, 32928},
    {ID_TREE_DATE_RENAME_UPPER, ID_TREE_DATE_RENAME_LOWER, 11, 32899},
    {ID_TREE_DATE_ADD_UPPER, ID_TREE_DATE_ADD_LOWER, 12, 32900},
    {ID_TREE_NEW_SEARCH_UPPER, ID_TREE_NEW_SEARCH_LOWER, 13, 32929},
    {ID_TREE_SEARCH_AGAIN_UPPER, ID_TREE_SEARCH_AGAIN_LOWER, 14, 32930},
    {ID_TREE_COPY_UPPER, ID_TREE_COPY_LOWER, 15, 33028},
    {ID_TREE_PASTE_UPPER, ID_TREE_PASTE_LOWER, 16, 33029},
    {ID_TREE_CUSTOM_RENAME_UPPER, ID_TREE_CUSTOM_RENAME_LOWER, 17, 32899},
    {ID_TREE_CUSTOM_ADD_UPPER, ID_TREE_CUSTOM_ADD_LOWER, 18, 32928},
    {ID_TREE_XML_LINK_UPPER, ID_TREE_XML_LINK_LOWER, 19, 33034},
    {ID_TREE_CUSTOM_COPY_UPPER, ID_TREE_CUSTOM_COPY_LOWER, 20, 33028},
    {ID_TREE_CUSTOM_PASTE_UPPER, ID_TREE_CUSTOM_PASTE_LOWER, 21, 33029},
};

// The photo list's selection flags.
enum { SEL_FOLDER = 0, SEL_TRASH = 1, SEL_UNMARKED = 2, SEL_MARKED = 3, SEL_IN_ALBUM = 4, SEL_ONE = 5 };

struct PhotoItem {
    int upperId;
    int lowerId;
    int flag;  // enabling flag; -1: folder or trash (delete)
    int sent;  // command sent to the list; 0: its own id
};
const PhotoItem kPhotoItems[] = {
    {ID_PHOTO_DELETE_UPPER, ID_PHOTO_DELETE_LOWER, -1, 0},
    {ID_PHOTO_DELETE_UPPER + 1, ID_PHOTO_DELETE_LOWER + 1, -1, 0},  // no menu item
    {ID_PHOTO_DELIVER_UPPER, ID_PHOTO_DELIVER_LOWER, SEL_UNMARKED, 32944},
    {ID_PHOTO_NODELIVER_UPPER, ID_PHOTO_NODELIVER_LOWER, SEL_MARKED, 32945},
    {ID_PHOTO_JUMP_UPPER, ID_PHOTO_JUMP_LOWER, SEL_IN_ALBUM, 32947},
    {ID_PHOTO_DETAIL_UPPER, ID_PHOTO_DETAIL_LOWER, SEL_ONE, 0},
};
constexpr int kDeleteInFolder = 32943;
constexpr int kDeleteInTrash = 32946;

bool SortsByTreeMode(int treeMode) { return treeMode == 0 || treeMode == 3; }
}  // namespace

void CMainFrame::registerSortingCommands()
{
    for (const SortTreeItem& item : kSortTreeItems) {
        for (int row = 0; row < 2; ++row) {
            const int id = row ? item.lowerId : item.upperId;
            const int first = row ? ID_TREE_UP_LOWER : ID_TREE_UP_UPPER;
            onCommand(id, [this, row, item] {
                if (CATreeView* tree = treeView(row)) tree->RunCommand(item.treeCommand);
            });
            onUpdate(id, [this, row, item, id, first](CCmdUI& ui) {
                if (row == 1 && m_viewMode != 2) {
                    ui.EnableSubMenuEntry(false);
                    ui.Enable(false);
                    return;
                }
                if (row == 1) ui.EnableSubMenuEntry(true);
                // The framework updates a submenu's items in order: the first fills the states.
                if (id == first) {
                    std::fill(std::begin(m_treeStates), std::end(m_treeStates), 0);
                    if (CATreeView* tree = treeView(row)) tree->GetCommandStates(m_treeStates);
                }
                ui.Enable(m_treeStates[item.position] != 0);
            });
        }
    }

    for (const PhotoItem& item : kPhotoItems) {
        for (int row = 0; row < 2; ++row) {
            const int id = row ? item.lowerId : item.upperId;
            onCommand(id, [this, row, item, id] {
                CAPhotoViewEx* list = photoList(row);
                if (!list) return;
                int sent = item.sent ? item.sent : id;
                if (item.flag == -1) {
                    int state[6];
                    list->GetSelectionState(state);
                    sent = state[SEL_FOLDER] ? kDeleteInFolder : kDeleteInTrash;
                }
                list->runCommand(sent);
            });
            onUpdate(id, [this, row, item](CCmdUI& ui) {
                if (row == 1 && m_viewMode != 2) {
                    ui.EnableSubMenuEntry(false);
                    ui.Enable(false);
                    return;
                }
                if (row == 1) ui.EnableSubMenuEntry(true);
                int state[6] = {};
                if (CAPhotoViewEx* list = photoList(row)) list->GetSelectionState(state);
                ui.Enable(item.flag == -1 ? (state[SEL_FOLDER] || state[SEL_TRASH]) : state[item.flag] != 0);
            });
        }
    }

    // The work's classification and custom trees as a whole: offered while a shown row shows them.
    auto showsTree = [this](int treeMode) {
        ViewState state;
        if (m_doc) m_doc->GetViewState(state);
        return state.upperTreeMode == treeMode || (m_viewMode == 2 && state.lowerTreeMode == treeMode);
    };
    for (const auto& [command, treeKind] : {std::pair{ID_WORKTYPE_SET_CREATE, 0}, std::pair{ID_CUSTOM_SORT_SAVE, 3}}) {
        const int id = command, kind = treeKind;  // structured bindings cannot be captured everywhere
        onCommand(id, [this, kind] {
            if (m_doc && m_app) SortTreeMenu::SaveTreeTemplate(this, m_doc, kind, m_app->GetXmlTreeUserFolder());
        });
        onUpdate(id, [showsTree, kind](CCmdUI& ui) { ui.Enable(showsTree(kind)); });
    }
    // "工種選択..." (the classification sets; the view-mode switch runs it for a work without a
    // chosen set) and the custom definitions: whatever the list ends with, the set counts as chosen.
    for (const auto& [command, treeKind] : {std::pair{ID_WORKTYPE_SELECT, 0}, std::pair{ID_CUSTOM_SORT_LOAD, 3}}) {
        const int id = command, kind = treeKind;
        onCommand(id, [this, kind] {
            if (!m_doc || !m_app) return;
            SortTreeMenu::OpenDefinitionList(this, m_doc, kind, m_app->GetXmlTreeTemplateFolder(), m_app->GetXmlTreeUserFolder());
            m_doc->SetWorkTypeSetChosen(true);
            // Its entry's dialog and the list close together.
            TakeKeyboardBack();
        });
        onUpdate(id, [showsTree, kind](CCmdUI& ui) { ui.Enable(showsTree(kind)); });
    }
    onCommand(ID_WORKTYPE_EXPORT, [this] {
        if (m_doc) SortTreeMenu::ExportCategoryCsv(this, m_doc);
    });

    // "写真の整列": by the pane's tree mode; the lower ones only in the two-tier mode. Their
    // submenu entry is never greyed.
    for (int row = 0; row < 2; ++row) {
        const int firstId = row ? ID_PHOTO_SORT_NAME_LOWER : ID_PHOTO_SORT_NAME_UPPER;
        for (int id = firstId; id < firstId + 3; ++id) {
            onCommand(id, [this, row, id] {
                if (CAPhotoViewEx* list = photoList(row)) list->runCommand(id);
            });
            onUpdate(id, [this, row, id](CCmdUI& ui) {
                ViewState state;
                if (m_doc) m_doc->GetViewState(state);
                const int treeMode = row ? state.lowerTreeMode : state.upperTreeMode;
                // A list that cannot sort yet keeps the item greyed.
                CAPhotoViewEx* list = photoList(row);
                ui.Enable((row == 0 || m_viewMode == 2) && SortsByTreeMode(treeMode) && list && list->hasCommand(id));
            });
        }
    }
}
