#pragma once
// The preference page "禁則文字": the fixed forbidden-string table of the Template folder's
// "CheckNG.csv" (read only) beside the user-defined table.
//
// Placeholder until the work information is built: it shows the fixed table and the user copy
// of the User folder, both read only; it takes no lock on the shared copy and writes nothing.
#include "propertypage.h"

class CSpreadSheetEx;

class CAPreferenceNGString : public CPropertyPage {
    Q_OBJECT
public:
    explicit CAPreferenceNGString(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    CSpreadSheetEx* fixedGrid() const { return m_fixed; }
    CSpreadSheetEx* userGrid() const { return m_user; }

private:
    CSpreadSheetEx* m_fixed;
    CSpreadSheetEx* m_user;
};
