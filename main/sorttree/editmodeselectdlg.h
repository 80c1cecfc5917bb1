#pragma once
// Dialog 245 "編集モードの選択": how a new album starts. exec() gives the id of the chosen
// button (1129 sorting, 1130 album) or QDialog::Rejected (0) when cancelled.
#include <QDialog>

class CEditModeSelectDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_START_SORTING = 1129, IDC_START_ALBUM = 1130 };
    explicit CEditModeSelectDlg(QWidget* parent = nullptr);
};
