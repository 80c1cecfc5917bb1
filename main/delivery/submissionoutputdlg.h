#pragma once
// Dialog 1129 "提出データの作成" and dialog 171 "XML出力": the delivery output windows, modal,
// results not used. Until the delivery output is built each offers only its close button.
#include <QDialog>

class CSubmissionOutputDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSubmissionOutputDlg(QWidget* parent = nullptr);
};

class CXmlOutputDlg : public QDialog {
    Q_OBJECT
public:
    explicit CXmlOutputDlg(QWidget* parent = nullptr);
};
