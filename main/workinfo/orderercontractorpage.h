#pragma once
// COrdererContractorPage: the work-information page "発注者・請負者": the orderer (code, the three
// classification names, remarks or responsible section) and the contractor (code, name,
// remarks), on the item-bound page pattern. An orderer code becomes the classification names of
// the orderer table ("OrderFrom.mdb") through the code-selection dialog or, when the code field
// is left changed, by a lookup; an orderer code is digits only, anything else is looked up as no
// code and empties the names. Two switches of "SpecialStandardID.ini" apply: NotLink_PurchaserInfo
// (no lookup on leaving the field) and Use_MAFFOrderCode (the code button chooses from
// "OrderCodeMAFF.ini"; a second button chooses the names).
#include "workinfopage.h"

#include <QStringList>

class COrdererContractorPage : public CItemBoundPage {
    Q_OBJECT
public:
    explicit COrdererContractorPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    // The parts of an orderer code by level: one character, two, two, the rest.
    static QStringList SplitOrdererCode(const QString& code);
    bool IsPurchaserLinkOff() const { return m_noPurchaserLink; }
    bool UsesMaffCodes() const { return m_maffCodes; }

    // The handlers of the page (public for the tests, as a user's clicks reach them).
    void OnCodeButton();       // 1103
    void OnOrdererButton();    // 1404
    void OnCodeFieldLeft();    // 1102 lost the focus
    void OnCodeFieldEntered(); // 1102 got the focus

    int ApplyExternalMedia(const CExternalMediaEntries* media) override;

protected:
    int BindItemControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runOrdererChoice(bool withCode);
    void setNames(const QStringList& names);  // levels 1 .. 4; 2 .. 4 shown

    QString m_codeAtFocus;
    bool m_noPurchaserLink = false;
    bool m_maffCodes = false;
};
