#pragma once
// CAsBuiltPasteSettingsDlg: "出来形貼り付け設定", which texts an as-built paste writes. The five
// boxes are the bits of the profile value "Korbeth" / "貼り付け設定値", read as the paste reads it
// (AsBuiltRows::ReadPasteSettings): 1 測点名, 2 工種分類, 4 工種, 8 豆図名, 16 検測点情報タイトル.
// OK writes the sum of the ticked boxes; Cancel writes nothing.
#include <QDialog>

class QCheckBox;

class CAsBuiltPasteSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAsBuiltPasteSettingsDlg(QWidget* parent = nullptr);

    QCheckBox* Box(int bit) const { return m_boxes[bit]; }
    void accept() override;

private:
    QCheckBox* m_boxes[5] = {};
};
