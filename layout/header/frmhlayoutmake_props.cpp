// The header editor's table settings (through the table dialog) and the exchange with the frame
// magnifier: the header's contents go to the magnifier in twips of the real paper and, after
// its OK, replace the editor's element lists.
#include "frmhlayoutmake.h"

#include "frmframemagnify.h"
#include "frmsheetedit.h"
#include "headerpaper.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "modalrun.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

using namespace headermodel;

namespace {
// The magnifier holds lengths in units of 48 twips of the real paper once told so by 1.
constexpr int kHeaderTwips = 1;
constexpr double kMagnifierUnitMm = 48 / kTwipsPerMm;
}  // namespace

qint32 frmHLayoutMake::pictureGroup() const
{
    // The header's own number once it has one; a new header takes the next number of the counter.
    return Set_GroupNo >= 1 && !IsSystemGroup(Set_GroupNo) ? Set_GroupNo : m_counter + 1;
}

void frmHLayoutMake::tableSettings()
{
    commitFreeText();
    if (m_sel.kind != 1 || m_sel.index < 0 || size_t(m_sel.index) >= m_doc.tables.size()) {
        UpdateMenuState();
        return;
    }
    HeaderTable& t = m_doc.tables[size_t(m_sel.index)];
    frmSheetEdit dialog(this);
    // In this order: the dialog keeps the width above the title width and within the room as
    // each value arrives.
    dialog.setSheetHeight(t.rect.height);
    dialog.setSheetWidth(t.rect.width);
    dialog.setSheetHeight_Max(m_doc.frame.bottom() - t.rect.top);
    dialog.setSheetWidth_Max(m_doc.frame.right() - t.rect.left);
    dialog.setTitleWidth(t.titleEdge - t.rect.left);
    dialog.setDrawFrame(t.frameShown);
    dialog.setFrameColor(t.frameColor);
    dialog.setFrameStyle(qint16(t.frameStyle));
    dialog.setFrameWidth(t.frameWidth);
    dialog.setRowNum(int(t.rows.size()));
    for (int r = 1; r <= int(t.rows.size()); ++r) {
        const HeaderRow& row = t.rows[size_t(r - 1)];
        dialog.setRowHeight(r, row.height * kTwipsPerMm);
        dialog.setTitle(r, row.title);
        dialog.setDspTitle(r, row.dspTitle);
        dialog.setShare(r, row.share);
    }
    dialog.setSheetFontName(t.fontName);
    dialog.setSheetFontSize(t.fontSize);
    dialog.setSheetFontColor(t.fontColor);
    dialog.setSheetFontBold(t.bold);
    dialog.setSheetFontItalic(t.italic);
    dialog.setLaySheetCommon(false);  // a header's rows may be shared by the page or the album
    layoutdialogs::RunModal(dialog);
    if (dialog.Status() == 1) {
        TableSettings s;
        s.width = dialog.SheetWidth();
        s.titleWidth = dialog.TitleWidth();
        for (int r = 1; r <= dialog.RowNum(); ++r)
            s.rows.push_back({dialog.RowHeight(r) / kTwipsPerMm, dialog.Title(r), dialog.DspTitle(r), dialog.Share(r)});
        s.frameShown = dialog.DrawFrame();
        s.frameColor = dialog.FrameColor();
        s.frameStyle = dialog.FrameStyle();
        s.frameWidth = dialog.FrameWidth();
        s.fontName = dialog.SheetFontName();
        s.fontSize = dialog.SheetFontSize();
        s.fontColor = dialog.SheetFontColor();
        s.bold = dialog.SheetFontBold();
        s.italic = dialog.SheetFontItalic();
        m_undo.record(m_doc);
        ApplyTableSettings(t, s, gridMm());
        redraw();
    }
    UpdateMenuState();
}

void frmHLayoutMake::frameMagnify()
{
    commitFreeText();
    const double scale = m_paper->scale();
    if (scale <= 0) {
        QApplication::beep();
        return;
    }
    const MmRect& f = m_doc.frame;
    auto twips = [](double mm) { return float(mm * kTwipsPerMm); };
    // Elements go relative to the header frame's corner; the frame itself as it lies.
    auto relative = [&](const MmRect& r) { return MagnifyRect{twips(r.left - f.left), twips(r.top - f.top), twips(r.width), twips(r.height)}; };

    frmFrameMagnify magnifier(this);
    magnifier.setUserFolder(m_userFolder);
    magnifier.setEditMode(1);
    magnifier.setGroupNo(pictureGroup());
    magnifier.FrameInfo({twips(f.left), twips(f.top), twips(f.width), twips(f.height)}, kHeaderTwips);
    for (size_t i = 0; i < m_doc.texts.size(); ++i) {
        const HeaderText& t = m_doc.texts[i];
        magnifier.LiteralInfo(int(i) + 1, {relative(t.rect), t.text, t.fontName, t.fontSize, t.bold, t.italic, t.fontColor}, kHeaderTwips);
    }
    for (size_t k = 0; k < m_doc.pictures.size(); ++k) {
        const HeaderPicture& p = m_doc.pictures[k];
        magnifier.FixedPicInfo(int(k) + 1, {relative(p.rect), p.index, p.fileName, p.backupPath}, kHeaderTwips);
    }
    for (size_t i = 0; i < m_doc.tables.size(); ++i) {
        const HeaderTable& t = m_doc.tables[i];
        MagnifySheet out{relative(t.rect), twips(t.titleEdge - t.rect.left), t.fontName, t.fontSize, t.bold, t.italic, t.fontColor,
                         t.frameShown, t.frameColor, qint16(t.frameStyle), t.frameWidth, {}};
        out.rows.resize(t.rows.size());
        magnifier.SheetInfo(int(i) + 1, out, kHeaderTwips);
        for (size_t r = 0; r < t.rows.size(); ++r)
            magnifier.Sheet_RowInfo(int(i) + 1, int(r) + 1, {twips(t.rows[r].height), t.rows[r].title, t.rows[r].dspTitle, t.rows[r].share},
                                    kHeaderTwips);
    }
    layoutdialogs::RunModal(magnifier);
    if (magnifier.Status() != 1) return;

    auto mm = [](float units) { return double(units) * kMagnifierUnitMm; };
    auto absolute = [&](const MagnifyRect& r) { return MmRect{mm(r.left) + f.left, mm(r.top) + f.top, mm(r.width), mm(r.height)}; };
    std::vector<HeaderText> texts(size_t(magnifier.LiteralCnt()));
    for (size_t i = 0; i < texts.size(); ++i) {
        MagnifyLiteral l;
        magnifier.LiteralInfo(int(i) + 1, l);
        HeaderText& t = texts[i];
        // index number and alignment stay with the free text of the same place
        if (i < m_doc.texts.size()) t = m_doc.texts[i];
        else t.index = 0, t.align = 0;
        t.rect = absolute(l.rect);
        t.text = l.text, t.fontName = l.fontName, t.fontSize = l.fontSize, t.bold = l.bold, t.italic = l.italic, t.fontColor = l.color;
    }
    std::vector<HeaderPicture> pictures(size_t(magnifier.FixedPicCnt()));
    for (size_t k = 0; k < pictures.size(); ++k) {
        MagnifyFixedPic p;
        magnifier.FixedPicInfo(int(k) + 1, p);
        HeaderPicture& h = pictures[k];
        h.rect = absolute(p.rect);
        h.index = p.picIndex;
        // the library's own spelling of a name below the user folder
        h.fileName = QString(p.path).replace(QLatin1Char('/'), QLatin1Char('\\'));
        h.backupPath = p.undoPath;
    }
    std::vector<HeaderTable> tables(size_t(magnifier.SheetCnt()));
    for (size_t i = 0; i < tables.size(); ++i) {
        MagnifySheet m;
        magnifier.SheetInfo(int(i) + 1, m);
        HeaderTable& t = tables[i];
        t.rect = absolute(m.rect);
        t.titleEdge = mm(m.titleWidth) + t.rect.left;
        t.fontName = m.fontName, t.fontSize = m.fontSize, t.bold = m.bold, t.italic = m.italic, t.fontColor = m.fontColor;
        t.frameShown = m.drawFrame, t.frameColor = m.frameColor, t.frameStyle = m.drawStyle, t.frameWidth = m.drawWidth;
        t.align = 0;
        for (int r = 1; r <= int(m.rows.size()); ++r) {
            MagnifySheetRow row;
            magnifier.Sheet_RowInfo(int(i) + 1, r, row);
            t.rows.push_back({mm(row.height), row.title, row.dspTitle, row.share});
        }
    }
    m_doc.texts = std::move(texts);
    m_doc.pictures = std::move(pictures);
    m_doc.tables = std::move(tables);
    // The magnifier changed the files and the elements: no earlier state can be brought back.
    m_undo.clear();
    m_sel = {};
    m_paper->forgetPictures();
    redraw();
    UpdateMenuState();
}
