#pragma once
// The table settings dialog (caption "表設定"): one table of a page layout or page header - its
// width and title column, rows (count, height, title, display title, share), frame lines and
// font - on a grid that shows the table at its real size.
//
// Protocol (the order matters: the width rules work on the values already set):
//   setSheetHeight, setSheetWidth; setSheetHeight_Max, setSheetWidth_Max; setTitleWidth;
//   setDrawFrame, setFrameColor, setFrameStyle, setFrameWidth; setRowNum; for each row 1..RowNum:
//   setRowHeight, setTitle, setDspTitle, setShare; setSheetFontName, setSheetFontSize,
//   setSheetFontColor, setSheetFontBold, setSheetFontItalic; setLaySheetCommon; show modally
//   (layoutdialogs::RunModal); read Status; when it is 1 read RowNum, the rows, SheetWidth,
//   TitleWidth, the frame line and the font. SheetHeight is not read back: the table's height
//   is the sum of the row heights.
//
// Units: table sizes in millimetres; row heights and column widths in twips of the real size
// (56.7 a millimetre); font sizes and line widths in points. Rows count from 1; a row outside
// 1..RowNum is ignored when written and reads as empty or 0. Status is 2 from construction,
// after ｷｬﾝｾﾙ, Esc and the close box; 1 after OK, which is refused (a message, the dialog
// stays) while a title is empty or the table is taller than SheetHeight_Max.
//
// The window's placement is kept under "Plexor-SheetEdit". The font dialog (which also sets the
// text colour, under "色"), the colour dialog and the row-height question run through
// layoutdialogs::RunModal, so a test can answer them. The font dialog keeps the stored font name
// while the user keeps the family it shows for it. Main thread only.
#include <QDialog>
#include <QString>
#include <vector>

class CGridControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolBar;

class frmSheetEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmSheetEdit(QWidget* parent = nullptr);
    ~frmSheetEdit() override;

    // Share codes and line styles as the lists hold them.
    enum Share { ShareNone = 0, SharePage = 1, ShareAlbum = 2 };

    int Status() const { return m_status; }

    double SheetWidth() const { return m_sheetWidth; }
    void setSheetWidth(double mm);
    double SheetHeight() const { return m_sheetHeight; }
    void setSheetHeight(double mm) { m_sheetHeight = mm; }
    double SheetWidth_Max() const { return m_widthMax; }
    // Cut to whole millimetres (123.9 -> 123, 49.99999999999999 -> 50, -3.5 -> -3).
    void setSheetWidth_Max(double mm);
    double SheetHeight_Max() const { return m_heightMax; }
    void setSheetHeight_Max(double mm);
    double TitleWidth() const { return m_titleWidth; }
    void setTitleWidth(double mm);

    bool DrawFrame() const { return m_drawFrame; }
    void setDrawFrame(bool on);
    qint32 FrameColor() const { return m_frameColor; }  // 0x00BBGGRR
    void setFrameColor(qint32 color);
    qint16 FrameStyle() const { return m_frameStyle; }  // 0-4
    void setFrameStyle(qint16 style);
    qint16 FrameWidth() const { return m_frameWidth; }  // points, 1-9
    void setFrameWidth(qint16 points);

    int RowNum() const;
    void setRowNum(int rows);
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    QString Title(int row) const;
    void setTitle(int row, const QString& text);
    QString DspTitle(int row) const;
    void setDspTitle(int row, const QString& text);
    qint16 Share(int row) const;
    void setShare(int row, qint16 share);

    QString SheetFontName() const { return m_fontName; }
    void setSheetFontName(const QString& name);
    // Read: rounded to a whole point, ties to even (the font dialog can give 10.5).
    qint16 SheetFontSize() const;
    void setSheetFontSize(qint16 points);
    bool SheetFontBold() const { return m_bold; }
    void setSheetFontBold(bool on);
    bool SheetFontItalic() const { return m_italic; }
    void setSheetFontItalic(bool on);
    qint32 SheetFontColor() const { return m_fontColor; }
    void setSheetFontColor(qint32 color);
    // True (tables of a page layout) hides the share choice and sets the active row's share to 0.
    void setLaySheetCommon(bool on);
    bool LaySheetCommon() const { return m_laySheetCommon; }

    // The width of grid column 1..4 in twips.
    double ColumnTwips(int col) const;

    // --- controls, for tests and the callers' screenshots ------------------------------------
    CGridControl* grid() const { return m_spdMain; }
    QLineEdit* widthBox() const { return m_txtWidth; }
    QLineEdit* rowNumBox() const { return m_txtRowNum; }
    QLineEdit* heightBox() const { return m_txtHeight; }
    QLineEdit* titleWidthBox() const { return m_txtTitleWidth; }
    QLineEdit* frameWidthBox() const { return m_txtFrameWidth; }
    QCheckBox* drawFrameBox() const { return m_chkDrawFrame; }
    QLabel* colorBox() const { return m_lblColor; }
    QComboBox* frameStyleList() const { return m_cmbFrameStyle; }
    QLineEdit* dspTitleBox() const { return m_txtDspTitle; }
    QComboBox* shareList() const { return m_cmbShare; }
    QLabel* shareCaption() const { return m_lblShareCap; }
    QToolBar* formatBar() const { return m_tlbFormat; }
    QStatusBar* statusBar() const { return m_stbStatus; }
    QPushButton* okButton() const { return m_cmdOK; }
    QPushButton* cancelButton() const { return m_cmdCancel; }
    QPushButton* fontButton() const { return m_cmdFont; }
    QPushButton* colorButton() const { return m_cmdRefColor; }
    int ShownRow() const { return m_shownRow; }

    // --- the form's handlers -------------------------------------------------------------------
    // OK: an entry not yet checked in a number field is checked first; false when the dialog stays.
    bool ok();
    void cancel();
    void cmdFont_Click();
    void cmdRef_Color_Click();
    // Toolbar buttons by tag: "WholeHeight", "1Line", "2Line", "3Line", "nLine", "Property".
    void tlbFormat_ButtonClick(const QString& tag);
    // The grid's events (grid coordinates: data cells from 1).
    void spdMain_GotFocus();
    void spdMain_LostFocus();
    void spdMain_LeaveCell(int col, int row, int newCol, int newRow);
    void spdMain_Change(int col, int row);
    // Enter in the grid: the title cell of the next row, or OK on the last row.
    void spdMain_Enter();
    void spdMain_ColWidthChange(int col1, int col2);
    void spdMain_RowHeightChange(int row1, int row2);
    // A number field gets or loses the focus; LostFocus answers false when the entry was refused.
    void numberField_GotFocus(QLineEdit* field);
    bool numberField_LostFocus(QLineEdit* field);
    void cmbShare_Enter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void refreshSizeFields(int part);
    void applyColumnWidths();
    void setColumnTwips(int col, double twips);
    void setRowTwips(int row, double twips);
    void applyFontToCells(bool withStyle);
    void showRowDetails(int row);
    void setCellHighlight(int col, int row, bool on);
    void changeRowCount(int rows);
    void setGuidance(const QString& text);
    bool hasRow(int row) const { return row >= 1 && row <= RowNum(); }
    double lineTwips() const;
    double leastRowTwips() const;

    CGridControl* m_spdMain = nullptr;
    QLineEdit* m_txtWidth = nullptr;
    QLineEdit* m_txtRowNum = nullptr;
    QLineEdit* m_txtHeight = nullptr;
    QLineEdit* m_txtTitleWidth = nullptr;
    QLineEdit* m_txtFrameWidth = nullptr;
    QCheckBox* m_chkDrawFrame = nullptr;
    QLabel* m_lblColor = nullptr;
    QPushButton* m_cmdRefColor = nullptr;
    QComboBox* m_cmbFrameStyle = nullptr;
    QLabel* m_lblGuide = nullptr;
    QToolBar* m_tlbFormat = nullptr;
    QLabel* m_lblFrame = nullptr;
    QLineEdit* m_txtDspTitle = nullptr;
    QLabel* m_lblDspCap = nullptr;
    QComboBox* m_cmbShare = nullptr;
    QLabel* m_lblShareCap = nullptr;
    QPushButton* m_cmdFont = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QStatusBar* m_stbStatus = nullptr;
    std::vector<QWidget*> m_frameLineControls;
    std::vector<QLineEdit*> m_numberFields;

    int m_status = 2;
    double m_sheetWidth = 0, m_sheetHeight = 0, m_widthMax = 0, m_heightMax = 0, m_titleWidth = 0;
    bool m_drawFrame = true;
    qint32 m_frameColor = 0;
    qint16 m_frameStyle = 0, m_frameWidth = 1;
    qint32 m_fontColor = 0;
    QString m_fontName;
    double m_fontSize = 9;  // points, with the font dialog's fraction
    bool m_bold = false, m_italic = false;
    bool m_laySheetCommon = false;
    QString m_editStartText, m_cellStartText;
    bool m_styleGuard = false, m_shareGuard = false;
    int m_focusOkAfterLeave = 0;
    int m_redirectCol = -1, m_redirectRow = -1;
    int m_shownRow = 0;
    double m_colTwips[5] = {0, 1215, 2940, 0, 0};
    std::vector<double> m_rowTwips;  // index row - 1
    int m_resizing = 0;             // > 0 while the dialog itself sizes the grid
    bool m_checking = false;
};
