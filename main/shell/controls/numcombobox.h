#pragma once
// A combo box whose edit part is a number field (CNumEdit). A drop-down list without an edit
// part stays unfiltered. UI thread only.
#include <QComboBox>

class CNumEdit;

class CNumComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CNumComboBox(QWidget* parent = nullptr, bool editable = true);

    void SetAllowNegative(bool on);
    void SetAllowDecimal(bool on);
    // The number field of the edit part; null for a drop-down list.
    CNumEdit* numEdit() const { return m_edit; }

private:
    CNumEdit* m_edit = nullptr;
};
