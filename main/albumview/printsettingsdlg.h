#pragma once
// Dialog 135 "印刷設定": page numbers, the centre mark, mirrored back pages, the four margins
// (0 to 50 mm), the drawings as images, the first printed page number and the total. It reads
// and writes the profile section "PrintSetting" and the view's page offset and total. OK keeps
// the dialog open after a refusal (62570 margins, 62612 start page, 62611 total) with the focus
// on the field. UI thread.
#include <QDialog>

class CVidavuView;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CPrintSettingDlg : public QDialog {
    Q_OBJECT
public:
    // pageCount: shown as the total when the view's total is the page count (-1).
    CPrintSettingDlg(CVidavuView* view, int pageCount, QWidget* parent = nullptr);

    QRadioButton* radio(int id) const;  // 1016, 1017, 1018, 1019, 1022, 1023, 1024
    QLineEdit* edit(int id) const;      // 1025, 1027, 1029, 1031 margins, 1033 start, 1036 total
    QCheckBox* totalCheck() const { return m_totalCheck; }
    QCheckBox* drawingsCheck() const { return m_drawingsCheck; }

public slots:
    void accept() override;

private:
    CVidavuView* m_view;
    QRadioButton* m_radios[7] = {};
    QLineEdit* m_margins[4] = {};
    QLineEdit* m_start = nullptr;
    QLineEdit* m_total = nullptr;
    QCheckBox* m_totalCheck = nullptr;
    QCheckBox* m_drawingsCheck = nullptr;
};
