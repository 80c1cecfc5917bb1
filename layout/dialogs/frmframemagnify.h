#pragma once
// Placeholder of the frame magnifier (caption "フレーム拡大"): it holds the frame and, per kind,
// the picture slots, text boxes, free texts and tables the editor hands it through the property
// calls below (entries numbered from 1), lists them, and answers them back. OK and 終了 answer
// Status 1, ｷｬﾝｾﾙ and the close box 2. Editing at a large scale is not here yet: until it is, the
// placeholder's own calls (Remove...) stand for the user's changes. enNewValue 1 means display
// units (1/48 mm) and divides lengths by 48; any other value means millimetres.
#include <QDialog>
#include <QString>
#include <vector>

class QListWidget;

struct MagnifyRect {
    float left = 0, top = 0, width = 0, height = 0;
};
struct MagnifyPicture {
    MagnifyRect rect;
    bool drawFrame = false, fixedRatio = false;
    qint16 titlePos = 0;
    float rateH = 0;
};
struct MagnifyText {
    MagnifyRect rect;
    qint16 rows = 0;
};
struct MagnifyLiteral {
    MagnifyRect rect;
    QString text, fontName;
    qint16 fontSize = 0;  // points
    bool bold = false, italic = false;
    qint32 color = 0;
};
struct MagnifySheetRow {
    float height = 0;
    QString title, dspTitle;
    qint16 share = 0;
};
struct MagnifySheet {
    MagnifyRect rect;
    float titleWidth = 0;
    QString fontName;
    qint16 fontSize = 0;
    bool bold = false, italic = false;
    qint32 fontColor = 0;
    bool drawFrame = false;
    qint32 frameColor = 0;
    qint16 drawStyle = 0, drawWidth = 0;
    std::vector<MagnifySheetRow> rows;
};

class frmFrameMagnify : public QDialog {
    Q_OBJECT
public:
    explicit frmFrameMagnify(QWidget* parent = nullptr);

    void setEditMode(int mode) { m_mode = mode; }
    int EditMode() const { return m_mode; }
    void FrameInfo(MagnifyRect frame, int enNewValue);
    MagnifyRect frame() const { return m_frame; }

    // Writes grow the list to iIndex entries (iIndex < 1 is ignored); reads answer 0 and leave
    // `out` alone outside 1..count, else 2.
    void PictureInfo(int iIndex, MagnifyPicture value, int enNewValue);
    int PictureInfo(int iIndex, MagnifyPicture& out) const;
    void TextInfo(int iIndex, MagnifyText value, int enNewValue);
    int TextInfo(int iIndex, MagnifyText& out) const;
    // The font size is kept x 24; a read answers it / 24 to the nearest whole number.
    void LiteralInfo(int iIndex, MagnifyLiteral value, int enNewValue);
    int LiteralInfo(int iIndex, MagnifyLiteral& out) const;
    // A write replaces the table's rows by value.rows.size() empty rows.
    void SheetInfo(int iIndex, MagnifySheet value, int enNewValue);
    int SheetInfo(int iIndex, MagnifySheet& out) const;
    void Sheet_RowInfo(int iIndex, int iRow, MagnifySheetRow value, int enNewValue);
    int Sheet_RowInfo(int iIndex, int iRow, MagnifySheetRow& out) const;

    int PictureCnt() const { return int(m_pictures.size()); }
    int TextCnt() const { return int(m_texts.size()); }
    int LiteralCnt() const { return int(m_literals.size()); }
    int SheetCnt() const { return int(m_sheets.size()); }
    int Status() const { return m_status; }

    // The placeholder's stand-ins for the user's edits.
    void RemovePicture(int iIndex);
    void RemoveText(int iIndex);

    void ok();
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static MagnifyRect scaled(MagnifyRect r, int enNewValue);
    int m_mode = 0;
    MagnifyRect m_frame;
    std::vector<MagnifyPicture> m_pictures;
    std::vector<MagnifyText> m_texts;
    std::vector<MagnifyLiteral> m_literals;  // font size x 24
    std::vector<MagnifySheet> m_sheets;
    int m_status = 2;
    QListWidget* m_list = nullptr;
};
