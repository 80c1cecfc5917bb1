#pragma once
// Placeholder of the table settings dialog (caption "表設定"): it keeps the values the editor's
// table command hands it and answers them back, with the dialog's own rules: the width is kept
// above the title width and within SheetWidth_Max, the height is the sum of the rows (whole
// millimetres), and OK is refused while a row has no title or the table is taller than
// SheetHeight_Max. Widths and heights of the table are millimetres, row heights twips of the real
// size (56.7 a millimetre), sizes points.
#include <QDialog>
#include <QString>
#include <vector>

class QTableWidget;

class frmSheetEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmSheetEdit(QWidget* parent = nullptr);

    double SheetWidth() const { return m_width; }
    void setSheetWidth(double mm);
    void setSheetWidth_Max(double mm);
    double SheetHeight() const { return m_height; }
    void setSheetHeight(double mm) { m_height = std::min(mm, m_heightMax); }
    void setSheetHeight_Max(double mm);
    double TitleWidth() const { return m_titleWidth; }
    void setTitleWidth(double mm);
    bool DrawFrame = false;
    qint32 FrameColor = 0;
    qint16 FrameStyle = 0, FrameWidth = 1;
    QString SheetFontName;
    qint16 SheetFontSize = 9;
    bool SheetFontBold = false, SheetFontItalic = false;
    qint32 SheetFontColor = 0;
    bool LaySheetCommon = false;

    int RowNum() const { return int(m_rows.size()); }
    void setRowNum(int rows);
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    QString Title(int row) const;
    void setTitle(int row, const QString& text);
    QString DspTitle(int row) const;
    void setDspTitle(int row, const QString& text);
    qint16 Share(int row) const;
    void setShare(int row, qint16 share);
    int Status() const { return m_status; }

    // OK: false (a warning shown, the dialog stays) while a title is missing or the table is too tall.
    bool ok();
    void cancel();

private:
    struct Row {
        double height = 0;
        QString title, dspTitle;
        qint16 share = 0;
    };
    void recomputeHeight();
    bool has(int row) const { return row >= 1 && row <= RowNum(); }
    std::vector<Row> m_rows;
    double m_width = 0, m_widthMax = 1e9, m_height = 0, m_heightMax = 1e9, m_titleWidth = 0;
    int m_status = 2;
    QTableWidget* m_grid = nullptr;
};
