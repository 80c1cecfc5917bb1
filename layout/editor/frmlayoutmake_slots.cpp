// The row count of a text box (行数設定) and the figure number, title position, aspect ratio and
// frame line of a picture slot (図情報編集), each through its small dialog.
#include "frmlayoutmake.h"

#include "frmlayoutpicdata.h"
#include "frmtextline.h"
#include "messagebox.h"
#include "modalrun.h"
#include "picturedata.h"

#include <algorithm>

using namespace layoutedit;

void frmLayoutMake::mnuE_TextEdit_Click()
{
    EditElements& e = m_elements;
    // Right after the text box tool drew a box nothing is selected: the newest box is meant.
    const int b = e.selectedIndex == 0 ? e.textBoxCount : e.selectedIndex;
    if (b < 1 || b > kElementCapacity || !e.textBoxes[size_t(b)].shown) return;
    frmTextLine dialog(this);
    dialog.setRowNm(int(e.textRows[size_t(b)].size()));
    layoutdialogs::RunModal(dialog);
    if (dialog.Status() != 1) return;
    // No undo level: the row count is not part of one.
    SetTextBoxRows(e, b, dialog.RowNm());
    applyElements();
}

void frmLayoutMake::mnuV_Edit_Click()
{
    EditElements& e = m_elements;
    if (e.editKind != KindPicture || e.selectedIndex <= 0 || e.selectedIndex > e.pictureCount) return;
    const int s = e.selectedIndex;
    const TwipRect r = e.pictures[size_t(s)].rect;
    PicOption& options = m_edit.picOptions[size_t(s)];
    frmLayoutPicData dialog(this);
    dialog.setMouseDown_No(e.editKind);
    dialog.setMouseDown_Index(s);
    dialog.setpicData(e.pictures[size_t(s)].titlePos);
    dialog.setPic_Cnt(e.pictureCount);
    dialog.setUse_RateFix(options.fixedRatio);
    // A slot without a stored ratio (0) offers its own proportions.
    dialog.setH_Rate(options.ratio > 0 ? options.ratio : r.height > 0 ? float(r.width / r.height) : 1.0f);
    dialog.setpicFrame(options.frameLine);
    // The widest ratio that keeps the slot, from its left edge and at its height, inside frame 1.
    const double widest = r.height > 0 ? (e.frameInRight - r.left) / r.height : 99.99;
    dialog.setH_Rate_Max(float(std::min(widest, 99.99)));
    dialog.subForm_Set();
    layoutdialogs::RunModal(dialog);
    const int t = dialog.Set_Index(), v = dialog.Set_Visible();
    // Cancelled: nothing changes, also not the options its check boxes showed.
    if (t == 0 && v == 0) return;
    if (t != s && t >= 1 && t <= e.pictureCount) {
        RenumberPictureSlot(e, s, t);
        auto first = m_edit.picOptions.begin();
        if (t < s) std::rotate(first + t, first + s, first + s + 1);
        else std::rotate(first + s, first + s + 1, first + t + 1);
    }
    const int n = e.selectedIndex;
    PicOption& chosen = m_edit.picOptions[size_t(n)];
    chosen = {dialog.Use_RateFix(), dialog.H_Rate(), dialog.picFrame()};
    PictureElement& p = e.pictures[size_t(n)];
    p.titlePos = qint16(v);
    if (!PictureTitleFits(e, n, v)) {
        MessageBoxEx(QStringLiteral("写真ﾀｲﾄﾙの表示が出来ません。"), MB_OK | MB_ICONINFORMATION, caption(), this);
        p.titlePos = 0;
    }
    // A ratio of 0 would make the slot a hairline.
    if (chosen.fixedRatio && chosen.ratio > 0) p.rect.width = p.rect.height * chosen.ratio;
    m_undo.markChanged();
    applyElements();
    m_undo.push(e);
    UpdateXmlLinkTabs();
    UpdateEditMenus();
}
