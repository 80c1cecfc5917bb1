#pragma once
// Placeholder of the row count dialog (caption "行数設定"): the least the editor's row count
// command needs until the sub-dialogs are built in full. Status is 2 until OK; the row box takes
// 1 to 50 only: anything else is refused with a warning and the previous text comes back.
#include <QDialog>

class QLineEdit;

class frmTextLine : public QDialog {
    Q_OBJECT
public:
    explicit frmTextLine(QWidget* parent = nullptr);

    int RowNm() const { return m_rows; }
    void setRowNm(int rows);
    int Status() const { return m_status; }
    QLineEdit* rowBox() const { return m_box; }

    // The buttons: OK takes the box's number when it is valid (false and a warning otherwise).
    bool ok();
    void cancel();

private:
    QLineEdit* m_box = nullptr;
    QString m_previous;
    int m_rows = 1;
    int m_status = 2;
};
