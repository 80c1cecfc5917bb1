#pragma once
// CCreateOrderDlg (dialog 215): the creation order of the delivery output, five radio buttons
// in the group "作成順". Opening reads "作成順" of the profile section "OutputXML" (empty: 1;
// another value: 工種順 and 1); OK takes the first ticked button, writes its value and closes,
// or says "作成順を選択してください。" and stays open when none is ticked. Modal, UI thread.
#include <QDialog>

class QRadioButton;

class CCreateOrderDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCreateOrderDlg(QWidget* parent = nullptr);

    // 1 工種順, 2 測定箇所順, 3 日付順, 4 アルバム順, 5 カスタム仕分け順; read after OK.
    int Order = 1;

    // Buttons 1016 to 1020 by value 1 to 5.
    QRadioButton* button(int value) const { return value >= 1 && value <= 5 ? m_buttons[value - 1] : nullptr; }

public slots:
    void accept() override;

private:
    QRadioButton* m_buttons[5] = {};
};
