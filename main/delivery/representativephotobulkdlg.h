#pragma once
// Dialog 331 "代表写真一括設定": which item (1085 or 1412) gets which value (0, 1, or -1 for
// blank) on every photo. Until the delivery output is built the dialog offers only OK and
// cancel with item 1085 and a blank value.
#include <QDialog>

class CRepresentativePhotoBulkDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRepresentativePhotoBulkDlg(QWidget* parent = nullptr);
    int GetTargetItemId() const { return m_itemId; }
    int GetValue() const { return m_value; }

private:
    int m_itemId = 1085;
    int m_value = -1;
};
