#pragma once
// Placeholder of the picture slot dialog (caption "画像情報（レイアウト）"): the figure number
// list (変更先図番), the title position, the fixed aspect ratio with its horizontal ratio and the
// frame line, as the editor's picture slot command uses them until the sub-dialogs are built in
// full. Cancel answers figure 0 and position 0. The check boxes and the ratio change the
// properties at once, also when the dialog is then cancelled.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class frmLayoutPicData : public QDialog {
    Q_OBJECT
public:
    explicit frmLayoutPicData(QWidget* parent = nullptr);

    void setMouseDown_No(int kind) { m_kind = kind; }
    void setMouseDown_Index(int slot) { m_slot = slot; }
    void setpicData(int position);
    void setPic_Cnt(int count) { m_count = count; }
    bool Use_RateFix() const { return m_fixed; }
    void setUse_RateFix(bool on);
    float H_Rate() const { return m_rate; }
    void setH_Rate(float rate);
    bool picFrame() const { return m_frame; }
    void setpicFrame(bool on);
    float H_Rate_Max() const { return m_rateMax; }
    void setH_Rate_Max(float rate);
    // Fills the figure list from Pic_Cnt and selects the edited slot's entry.
    void subForm_Set();

    int Set_Index() const { return m_setIndex; }
    int Set_Visible() const { return m_setVisible; }
    int Status() const { return m_status; }

    QComboBox* figureList() const { return m_figures; }
    QComboBox* titleList() const { return m_titles; }
    QCheckBox* fixedBox() const { return m_fixedBox; }
    QCheckBox* frameBox() const { return m_frameBox; }
    QLineEdit* rateBox() const { return m_rateBox; }
    QLabel* rateMaxLabel() const { return m_rateMaxLabel; }

    void ok();
    void cancel();

private:
    QComboBox* m_figures = nullptr;
    QComboBox* m_titles = nullptr;
    QCheckBox* m_fixedBox = nullptr;
    QCheckBox* m_frameBox = nullptr;
    QLineEdit* m_rateBox = nullptr;
    QLabel* m_rateMaxLabel = nullptr;
    int m_kind = 0, m_slot = 0, m_count = 0;
    bool m_fixed = false, m_frame = false;
    float m_rate = 0.01f, m_rateMax = 99.99f;
    int m_setIndex = 0, m_setVisible = 0;
    int m_status = 2;
};
