// The editor's Edit menu, its popup twin and the toolbar: tools, frame selection and joining, the
// frame direction, and the clipboard, delete and undo commands over the editing model.
#include "frmlayoutmake.h"

#include "fixedpicturebackup.h"
#include "framereplication.h"
#include "layoutelementsbridge.h"
#include "messagebox.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

using namespace layoutedit;

namespace {
// Edit items with their popup twins: name, caption, popup caption, shortcut.
struct EditItem {
    const char* name;
    const char* caption;
    const char* popup;
    const char* shortcut;
};
// Each row makes one item in both menus, in this order; a row with a null name is a separator. The
// name is the key for both object names, so a changed name also has to be changed in the handler
// table of buildEditMenus and in UpdateEditMenus.
const EditItem kEditItems[] = {
    {"Undo", "元に戻す(&U)", "元に戻す", "Ctrl+U"},
    {"Cut", "切り取り(&T)", "切り取り", "Ctrl+X"},
    {"Copy", "ｺﾋﾟｰ(&C)", "ｺﾋﾟｰ", "Ctrl+C"},
    {"Past", "貼り付け(&P)", "貼り付け", "Ctrl+V"},
    {"Del", "削除(&D)", "削除", "Del"},
    {nullptr, nullptr, nullptr, nullptr},
    {"Frame", "ﾌﾚｰﾑ選択(&A)", "ﾌﾚｰﾑ選択", ""},
    {"FraMagnify", "ﾌﾚｰﾑ拡大", "ﾌﾚｰﾑ拡大", ""},
    {"FraMarge", "ﾌﾚｰﾑ結合", "ﾌﾚｰﾑ結合", ""},
    {nullptr, nullptr, nullptr, nullptr},
    {"Move", "移動／変形(&M)", "移動／変形", ""},
    {"Pic", "図(&P)", "図", ""},
    {"Text", "文字枠(&O)", "文字枠", ""},
    {"Free", "自由文字(&I)", "自由文字", ""},
    {"Sheet", "表", "表", ""},
    {nullptr, nullptr, nullptr, nullptr},
    {"Font", "ﾌｫﾝﾄ（&F）", "ﾌｫﾝﾄ", ""},
    {"Color", "色（&L）", "色", ""},
    {"SheetEdit", "表設定", "表設定", ""},
    {"TextEdit", "行数設定", "行数設定", ""},
    {nullptr, nullptr, nullptr, nullptr},
    {"V_Edit", "図情報編集(&E)", "図情報編集", ""},
    {"V_CreateCoord", "座標値丸め設定", "座標値丸め設定", ""},
};

// An underscore as second character means the name already holds its menu letter: "V_Edit" gives
// "mnuV_Edit", "Undo" gives "mnuE_Undo".
QString editName(const char* item) { return item[1] == '_' ? QStringLiteral("mnu") + QLatin1String(item) : QStringLiteral("mnuE_") + QLatin1String(item); }
// The popup has one prefix for both menus, so "V_" is dropped: "V_Edit" gives "mnuP_Edit", "Undo"
// gives "mnuP_Undo". Two rows differing only in "V_" would therefore clash here.
QString popupName(const char* item)
{
    const QLatin1String s(item);
    return QStringLiteral("mnuP_") + (s.startsWith(QLatin1String("V_")) ? QString(s.mid(2)) : QString(s));
}

// The kinds that can be cut, copied and deleted; frames, header and footer are not among them.
bool editableKind(int kind) { return kind == KindFreeOut || kind == KindPicture || kind == KindTextBox || kind == KindFreeIn || kind == KindSheet; }

// Translates a kind of the editing model into the scene's selection kind. KindNone and unknown
// values give SelKind::None.
SelKind sceneKind(int kind)
{
    switch (kind) {
    case KindFrame: return SelKind::Frame;
    case KindPicture: return SelKind::Picture;
    case KindTextBox: return SelKind::TextBox;
    case KindFreeOut: return SelKind::FreeOut;
    case KindFreeIn: return SelKind::FreeIn;
    case KindSheet: return SelKind::Sheet;
    case KindHeader: return SelKind::Header;
    case KindFooter: return SelKind::Footer;
    default: return SelKind::None;
    }
}
}  // namespace

// Needs m_menus to exist. The actions are created and named first, because the connections below
// look them up by object name.
void frmLayoutMake::buildEditMenus()
{
    QMenu* edit = m_menus->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    m_popup->setObjectName(QStringLiteral("mnuPopup"));
    for (const EditItem& item : kEditItems) {
        if (!item.name) {
            edit->addSeparator();
            m_popup->addSeparator();
            continue;
        }
        QAction* e = edit->addAction(QString::fromUtf8(item.caption));
        e->setObjectName(editName(item.name));
        // Only the Edit item carries the key; an empty text in the table leaves the item without
        // one.
        if (*item.shortcut) e->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        QAction* p = m_popup->addAction(QString::fromUtf8(item.popup));
        p->setObjectName(popupName(item.name));
        const QString name = QLatin1String(item.name);
        if (name == QStringLiteral("FraMarge")) {
            e->setCheckable(true);
            p->setCheckable(true);
            connect(e, &QAction::triggered, this, [this] { FraMarge_Click(false); });
            connect(p, &QAction::triggered, this, [this] { FraMarge_Click(true); });
            // The joining item skips the common wiring: each twin tells FraMarge_Click which of
            // them was clicked, and triggering one from the other would toggle a check that has to
            // be copied instead. It is not in the handler table either, as FraMarge_Click updates
            // the menus itself.
            continue;
        }
        // These items show by their check which tool is armed; UpdateEditMenus sets it.
        if (name == QStringLiteral("Move") || name == QStringLiteral("Pic") || name == QStringLiteral("Text") ||
            name == QStringLiteral("Free") || name == QStringLiteral("Sheet")) {
            e->setCheckable(true);
            p->setCheckable(true);
        }
        // Each popup item only runs its Edit-menu twin.
        connect(p, &QAction::triggered, e, [e] { e->trigger(); });
    }
    const std::pair<const char*, void (frmLayoutMake::*)()> handlers[] = {
        {"mnuE_Undo", &frmLayoutMake::mnuE_Undo_Click}, {"mnuE_Cut", &frmLayoutMake::mnuE_Cut_Click},
        {"mnuE_Copy", &frmLayoutMake::mnuE_Copy_Click}, {"mnuE_Past", &frmLayoutMake::mnuE_Past_Click},
        {"mnuE_Del", &frmLayoutMake::mnuE_Del_Click},   {"mnuE_Frame", &frmLayoutMake::mnuE_Frame_Click},
        {"mnuE_Move", &frmLayoutMake::mnuE_Move_Click}, {"mnuE_Pic", &frmLayoutMake::mnuE_Pic_Click},
        {"mnuE_Text", &frmLayoutMake::mnuE_Text_Click}, {"mnuE_Free", &frmLayoutMake::mnuE_Free_Click},
        {"mnuE_Sheet", &frmLayoutMake::mnuE_Sheet_Click},
        {"mnuE_TextEdit", &frmLayoutMake::mnuE_TextEdit_Click},
        {"mnuV_Edit", &frmLayoutMake::mnuV_Edit_Click},
        {"mnuE_FraMagnify", &frmLayoutMake::mnuE_FraMagnify_Click},
        {"mnuE_SheetEdit", &frmLayoutMake::mnuE_SheetEdit_Click},
        {"mnuV_CreateCoord", &frmLayoutMake::mnuV_CreateCoord_Click},
    };
    // Font and colour neither store an undo level nor bring the menus up to date.
    connect(action(QStringLiteral("mnuE_Font")), &QAction::triggered, this, &frmLayoutMake::mnuE_Font_Click);
    connect(action(QStringLiteral("mnuE_Color")), &QAction::triggered, this, &frmLayoutMake::mnuE_Color_Click);
    for (const auto& entry : handlers) {
        QAction* a = action(QLatin1String(entry.first));
        const auto handler = entry.second;
        // UpdateEditMenus also takes back the check Qt gives a clicked checkable item.
        connect(a, &QAction::triggered, this, [this, handler] {
            (this->*handler)();
            UpdateEditMenus();
        });
    }

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("tlbLayout"));
    const std::tuple<const char*, const char*, const char*, void (frmLayoutMake::*)()> buttons[] = {
        {"tlbAicon", "移動／変形", "移", &frmLayoutMake::mnuE_Move_Click},
        {"tlbSetPic", "写真（図）", "図", &frmLayoutMake::mnuE_Pic_Click},
        {"tlbSetText", "文字入力枠", "枠", &frmLayoutMake::mnuE_Text_Click},
        {"tlbInputText", "自由文字（文字入力）", "文", &frmLayoutMake::mnuE_Free_Click},
        {"tlbSetSheet", "表入力", "表", &frmLayoutMake::mnuE_Sheet_Click},
        {"tlbDspFrameMagnify", "フレーム拡大", "拡", &frmLayoutMake::mnuE_FraMagnify_Click},
    };
    for (const auto& [key, tip, text, handler] : buttons) {
        QAction* b = m_toolbar->addAction(QString::fromUtf8(text));
        b->setObjectName(QLatin1String(key));
        b->setToolTip(QString::fromUtf8(tip));
        if (!handler) continue;
        // The magnifier is a command that runs and ends, so its button holds no check; the others
        // show the armed tool.
        b->setCheckable(QLatin1String(key) != QLatin1String("tlbDspFrameMagnify"));
        connect(b, &QAction::triggered, this, [this, h = handler] {
            (this->*h)();
            UpdateEditMenus();
        });
    }
}

// Searches the whole object tree of the window by exact name. UpdateEditMenus and the connections
// use most results untested, so the names in the tables and the object names must agree.
QAction* frmLayoutMake::action(const QString& name) const
{
    for (QAction* a : findChildren<QAction*>(name, Qt::FindChildrenRecursively))
        if (a->objectName() == name) return a;
    return nullptr;
}

// Starts an editing session on m_edit: the model is built from it and the undo history begins anew
// with that model as its base, so earlier levels cannot be popped into this layout.
void frmLayoutMake::startEditing()
{
    Paper p = m_edit.paper;
    // The margins go through local whole numbers, so what GetPrnMargin leaves in them reaches
    // ToElements while m_edit.paper keeps its own values.
    qint32 mt = qint32(p.marginTop), mb = qint32(p.marginBottom), ml = qint32(p.marginLeft), mr = qint32(p.marginRight);
    GetPrnMargin(mt, mb, ml, mr);
    m_elements = ToElements(m_edit, FitPaperScale(p.widthMm, p.heightMm), {double(mt), double(mb), double(ml), double(mr)});
    // Position 1 means across; any other position, also -1 for no choice, means down.
    m_frameDirection = m_cmbFrameDir->currentIndex() == 1 ? FramesAcross : FramesDown;
    m_undo.reset();
    m_undo.restart(m_elements);
    UpdateEditMenus();
}

// The one way from a changed model to the screen. The layout has to be written first, because the
// paper is drawn from m_edit; the free text box comes last, so that it is placed after the redraw.
void frmLayoutMake::applyElements()
{
    FromElements(m_elements, m_edit);
    // Index 0 stands for an armed tool or nothing selected, so the scene then gets no selection
    // whatever the kind is.
    m_scene->select(m_elements.selectedIndex > 0 ? sceneKind(m_elements.editKind) : SelKind::None, m_elements.selectedIndex);
    RefreshPaper();
    placeFreeTextEditor();
}

void frmLayoutMake::SelectElement(int kind, int index)
{
    m_elements.editKind = kind;
    m_elements.selectedIndex = index;
    applyElements();
    UpdateEditMenus();
}

// Works out every state afresh from the model, the undo store and the clipboard. An index of 1 or
// more is a selected element of editKind; index 0 with a kind is an armed tool; KindNone is the
// move mode. With (KindPicture, 2) Move is checked and picture editing enabled; with (KindPicture,
// 0) only the picture tool is checked.
void frmLayoutMake::UpdateEditMenus()
{
    const EditElements& e = m_elements;
    const int kind = e.editKind, index = e.selectedIndex;
    auto both = [this](const char* item, auto&& set) {
        if (QAction* a = action(editName(item))) set(a);
        if (QAction* a = action(popupName(item))) set(a);
    };
    auto enable = [&](const char* item, bool on) { both(item, [on](QAction* a) { a->setEnabled(on); }); };
    // setChecked does not emit triggered, so setting the checks here runs no command.
    auto check = [&](const char* item, bool on) { both(item, [on](QAction* a) { a->setChecked(on); }); };
    auto button = [this](const char* key) { return action(QLatin1String(key)); };

    // Free texts are left out because their text box ends its editing when it loses the focus.
    if (kind != KindFreeOut && kind != KindFreeIn && m_cmdEnd) m_cmdEnd->setFocus(Qt::OtherFocusReason);
    enable("Undo", m_undo.canUndo());
    const bool removable = index >= 1 && editableKind(kind);
    enable("Cut", removable);
    // Copying needs room for one more of the kind, while a full kind can still be cut or deleted.
    enable("Copy", removable && e.count(kind) <= kElementCapacity - 1);
    enable("Past", m_clip.canPaste(e));
    enable("Del", removable);
    // All tools are first released and enabled; the blocks below then check the current one and
    // disable the full ones, so this reset has to come before them.
    for (const char* item : {"Move", "Pic", "Text", "Free", "Sheet"}) {
        check(item, false);
        enable(item, true);
    }
    enable("TextEdit", false);
    for (const char* key : {"tlbAicon", "tlbSetPic", "tlbSetText", "tlbInputText", "tlbSetSheet"}) {
        button(key)->setEnabled(true);
        button(key)->setChecked(false);
    }
    if (index != 0 || kind == KindNone) {
        button("tlbAicon")->setChecked(true);
        check("Move", true);
    }
    const std::tuple<const char*, const char*, int> full[] = {
        {"Pic", "tlbSetPic", e.pictureCount},
        {"Text", "tlbSetText", e.textBoxCount},
        {"Free", "tlbInputText", e.freeOutCount},
        {"Sheet", "tlbSetSheet", e.sheetCount()},
    };
    // The limit is the one the tool commands test: at kElementCapacity elements the tool goes
    // grey, at one fewer it stays available.
    for (const auto& [item, key, count] : full) {
        if (count <= kElementCapacity - 1) continue;
        enable(item, false);
        button(key)->setEnabled(false);
    }
    // Inside and outside free texts share one tool. A kind without a tool, such as a frame, leaves
    // both names null and nothing is checked.
    if (index == 0 && kind != KindNone) {
        const char* item = kind == KindPicture ? "Pic"
                           : kind == KindTextBox ? "Text"
                           : kind == KindFreeIn || kind == KindFreeOut ? "Free"
                           : kind == KindSheet ? "Sheet"
                                               : nullptr;
        const char* key = kind == KindPicture ? "tlbSetPic"
                          : kind == KindTextBox ? "tlbSetText"
                          : kind == KindFreeIn || kind == KindFreeOut ? "tlbInputText"
                          : kind == KindSheet ? "tlbSetSheet"
                                              : nullptr;
        if (item) {
            button(key)->setChecked(true);
            check(item, true);
        }
    }
    enable("Font", index >= 1 && (kind == KindHeader || kind == KindFooter || kind == KindFreeOut || kind == KindFreeIn));
    enable("Color", index >= 1 && (kind == KindHeader || kind == KindFooter || kind == KindFreeOut || kind == KindFreeIn));
    enable("V_Edit", index >= 1 && kind == KindPicture);
    enable("SheetEdit", index >= 1 && kind == KindSheet);
    enable("TextEdit", index >= 1 && kind == KindTextBox);
    EnablePaperFields();
}

// Index 0 drops the selection and leaves the kind as the tool to draw with. The menus are not
// updated here: the triggered connections do that after the command, and a direct caller has to
// call UpdateEditMenus itself.
void frmLayoutMake::armTool(int kind)
{
    m_elements.editKind = kind;
    m_elements.selectedIndex = 0;
    applyElements();
}

void frmLayoutMake::mnuE_Move_Click() { armTool(KindNone); }

// Without a frame or with no room left the armed tool stays as it was, and UpdateEditMenus then
// takes back the check of the click.
void frmLayoutMake::mnuE_Pic_Click()
{
    if (m_elements.frameCount > 0 && m_elements.pictureCount < kElementCapacity) armTool(KindPicture);
}

void frmLayoutMake::mnuE_Text_Click()
{
    if (m_elements.frameCount > 0 && m_elements.textBoxCount < kElementCapacity) armTool(KindTextBox);
}

void frmLayoutMake::mnuE_Sheet_Click()
{
    if (m_elements.frameCount > 0 && m_elements.sheetCount() < kElementCapacity) armTool(KindSheet);
}

void frmLayoutMake::mnuE_Free_Click()
{
    // The handles go in any case; the tool only while fewer than five outside free texts exist.
    m_scene->select(SelKind::None, 0);
    if (m_elements.freeOutCount < 5) {
        armTool(KindFreeOut);
        return;
    }
    // applyElements would select the element still held in m_elements again and bring its handles
    // back, so only the redraw is run.
    RefreshPaper();
}

void frmLayoutMake::mnuE_Frame_Click()
{
    m_elements.editKind = KindFrame;
    m_elements.selectedIndex = 1;
    // Done before applyElements, so that the layout is written from the whole values too.
    m_elements.frames[1].rect = WholeTwips(m_elements.frames[1].rect);
    applyElements();
}

void frmLayoutMake::ReplicateFrames()
{
    // The qualified name is needed because the member hides the free function. The joining flag is
    // read from the Edit item alone, so its check has to be right before this call.
    layoutedit::ReplicateFrames(m_elements, m_frameDirection, action(QStringLiteral("mnuE_FraMarge"))->isChecked());
    applyElements();
}

void frmLayoutMake::FraMarge_Click(bool popup)
{
    // Qt has toggled the clicked item already; its twin follows.
    QAction* clicked = action(popup ? QStringLiteral("mnuP_FraMarge") : QStringLiteral("mnuE_FraMarge"));
    // Has to come before ReplicateFrames, which reads only the Edit item: after a popup click the
    // frames would otherwise be laid out with the old setting. setChecked does not trigger the
    // twin's own handler.
    action(popup ? QStringLiteral("mnuE_FraMarge") : QStringLiteral("mnuP_FraMarge"))->setChecked(clicked->isChecked());
    m_elements.selectedIndex = 1;
    ReplicateFrames();
    UpdateEditMenus();
}

void frmLayoutMake::cmbData06_01_Click(int index)
{
    // A combo box reports -1 when it has no current entry. Other positions are stored directly as
    // the direction, so the list order has to match FramesDown and FramesAcross.
    if (index < 0) return;
    // No undo level: the direction is not part of a level.
    m_frameDirection = index;
    ReplicateFrames();
    UpdateEditMenus();
}

void frmLayoutMake::mnuE_Undo_Click()
{
    m_undo.pop(m_elements);
    applyElements();
    // A restored level may hold other pictures than the present one, so the link tabs are updated
    // whatever the kind.
    UpdateXmlLinkTabs();
}

// The layout is not written or redrawn; the menu update after the command lets Paste follow the
// new clipboard.
void frmLayoutMake::mnuE_Copy_Click() { m_clip.Copy(m_elements); }

void frmLayoutMake::mnuE_Cut_Click()
{
    // Kept from before the cut, since the selection in m_elements may be different afterwards.
    const int kind = m_elements.editKind;
    if (!m_clip.Cut(m_elements, m_undo)) return;
    applyElements();
    if (kind == KindPicture) UpdateXmlLinkTabs();
}

void frmLayoutMake::mnuE_Del_Click()
{
    const int kind = m_elements.editKind;
    // Tested before the question, so that the command asks nothing when there is nothing it could
    // delete.
    if (!(editableKind(kind) && m_elements.selectedIndex > 0)) return;
    if (MessageBoxEx(QStringLiteral("削除します。"), MB_YESNO | MB_ICONINFORMATION, caption(), this) != IDYES) return;
    if (!m_clip.Delete(m_elements, m_undo)) return;
    applyElements();
    if (kind == KindPicture) UpdateXmlLinkTabs();
}

void frmLayoutMake::mnuE_Past_Click()
{
    if (m_clip.clipKind() == KindNone || m_clip.clipSource() == 0) return;
    if (!m_clip.Paste(m_elements, m_undo)) return;
    applyElements();
    // The pasted kind is taken from the clipboard, not from the selection; only pictures concern
    // the link tabs.
    if (m_clip.clipKind() == KindPicture) UpdateXmlLinkTabs();
}
