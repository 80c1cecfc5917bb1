/*
 * Builds the orderer and contractor edits and keeps the orderer's code and its three names in
 * step. Two flags, read from an ini file by standard number, steer this: m_maffCodes selects the
 * kind of code dialog and keeps the separate names button, and m_noPurchaserLink stops the names
 * from following a typed code. Names are filled from a dialog choice or, when the code edit loses
 * the focus with a changed text, by a lookup without a dialog on screen; m_codeAtFocus holds the
 * text to compare with.
 */
#include "orderercontractorpage.h"

#include "codeselectdlg.h"
#include "messagebox.h"
#include "profileini.h"
#include "programfolder.h"
#include "stringtable.h"
#include "workinfostrings.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// True when the standard is one of section's list in "SpecialStandardID.ini".
bool listedIn(const QString& section, qint32 standardId)
{
    const ProfileIni ini(QDir(ProgramFolder()).filePath(QStringLiteral("SpecialStandardID.ini")));
    const int count = ini.intValue(section, QStringLiteral("DataCount"), 0);
    // The numbers stand in a second section named after the first: for "Use_MAFFOrderCode" they
    // are Count1, Count2 and so on in "Use_MAFFOrderCodeData". A missing DataCount reads as 0 and
    // lists nothing.
    for (int n = 1; n <= count; ++n)
        if (ini.intValue(section + QStringLiteral("Data"), QStringLiteral("Count%1").arg(n), 0) == standardId) return true;
    return false;
}

// Accepts ASCII digits only, so full-width digits fail, and an empty text fails too.
bool isDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return !text.isEmpty();
}

struct OrdererRow {
    int label;
    int control;
    qint32 item;
    const char* text;
};
// 大分類, 中分類, 小分類 and the office.
constexpr int kOrdererLevels = 4;
// The position in the table is also the layout row, except for control 1403.
const OrdererRow kOrdererRows[] = {
    {1101, 1102, 1015, "発注者コード"}, {1104, 1105, 1012, "大分類"},     {1106, 1107, 1013, "中分類"},
    {1108, 1109, 1014, "小分類"},       {1110, 1111, 1123, "発注者備考"}, {1402, 1403, 1451, "工事担当課"},
};
const OrdererRow kContractorRows[] = {
    {1098, 1251, 1041, "請負者コード"}, {1097, 1252, 1040, "請負者名"}, {1099, 1253, 220, "請負者備考"},
};
}  // namespace

COrdererContractorPage::COrdererContractorPage(const WorkInfoContext* context, QWidget* parent) : CItemBoundPage(context, parent)
{
    const qint32 standardId = context ? context->standardId : 0;
    m_noPurchaserLink = listedIn(QStringLiteral("NotLink_PurchaserInfo"), standardId);
    m_maffCodes = listedIn(QStringLiteral("Use_MAFFOrderCode"), standardId);

    auto* outer = new QVBoxLayout(this);
    auto* orderer = new QGroupBox(QStringLiteral("発注者情報"));
    auto* og = new QGridLayout(orderer);
    for (const OrdererRow& r : kOrdererRows) {
        // The responsible section shares the place of the orderer remarks.
        const int row = r.control == 1403 ? 4 : int(&r - kOrdererRows);
        auto* edit = put(r.control, new QLineEdit);
        edit->setObjectName(QString::number(r.control));
        og->addWidget(put(r.label, new QLabel(QString::fromUtf8(r.text))), row, 0);
        // The code edit stays one column wide to leave column 2 for its button.
        og->addWidget(edit, row, 1, 1, r.control == 1102 ? 1 : 2);
        setGuidanceKey(r.control, r.item);
    }
    auto* codeButton = put(1103, new QPushButton(QStringLiteral("参照")));
    auto* namesButton = put(1404, new QPushButton(QStringLiteral("参照")));
    og->addWidget(codeButton, 0, 2);
    og->addWidget(namesButton, 0, 3);
    og->setColumnStretch(1, 1);
    // 参照 follows the code it looks up in the Tab order, before the names it fills.
    setTabOrder(item(1102), codeButton);
    setTabOrder(codeButton, namesButton);
    setTabOrder(namesButton, item(1105));
    connect(codeButton, &QPushButton::clicked, this, &COrdererContractorPage::OnCodeButton);
    connect(namesButton, &QPushButton::clicked, this, &COrdererContractorPage::OnOrdererButton);
    outer->addWidget(orderer);

    auto* contractor = new QGroupBox(QStringLiteral("請負者情報"));
    auto* cg = new QGridLayout(contractor);
    for (const OrdererRow& r : kContractorRows) {
        const int row = int(&r - kContractorRows);
        auto* edit = put(r.control, new QLineEdit);
        edit->setObjectName(QString::number(r.control));
        cg->addWidget(put(r.label, new QLabel(QString::fromUtf8(r.text))), row, 0);
        cg->addWidget(edit, row, 1);
        setGuidanceKey(r.control, r.item);
    }
    cg->setColumnStretch(1, 1);
    outer->addWidget(contractor);
    outer->addStretch(1);
    addGuidanceArea(outer);

    addEntry({{1015}, {1102}, {1101, 1103}});
    addEntry({{1012}, {1105}, {1104}});
    addEntry({{1013}, {1107}, {1106}});
    addEntry({{1014}, {1109}, {1108, 1404}});
    addEntry({{1123}, {1111}, {1110}});
    addEntry({{1451}, {1403}, {1402}});
    addEntry({{1041}, {1251}, {1098}});
    addEntry({{1040}, {1252}, {1097}});
    addEntry({{220}, {1253}, {1099}});
}

// The names button is needed only with MAFF codes, where OnCodeButton sets the code alone;
// otherwise the code button fills the names as well. It is hidden after the base call so that
// binding cannot show it again.
int COrdererContractorPage::BindItemControls()
{
    const int rc = CItemBoundPage::BindItemControls();
    if (!m_maffCodes)
        if (QWidget* b = item(1404)) {
            b->setEnabled(false);
            b->hide();
        }
    return rc;
}

// Cuts by position into 1, 2, 2 and the remaining characters: "12345678" gives "1", "23", "45" and
// "678". A short code yields empty parts at the end, and joining the parts restores the code.
QStringList COrdererContractorPage::SplitOrdererCode(const QString& code)
{
    return {code.mid(0, 1), code.mid(1, 2), code.mid(3, 2), code.mid(5)};
}

// The first name, index 0, has no edit here and is skipped. Missing entries read as empty, so an
// empty list clears all three edits.
void COrdererContractorPage::setNames(const QStringList& names)
{
    setControlText(1105, names.value(1));
    setControlText(1107, names.value(2));
    setControlText(1109, names.value(3));
}

// With withCode the current code preselects the dialog and a choice replaces both code and names;
// without it the code is neither read nor changed.
void COrdererContractorPage::runOrdererChoice(bool withCode)
{
    CCodeSelectDlg dlg(this);
    if (withCode) {
        const QString code = controlText(1102);
        if (!code.isEmpty()) dlg.SetSelectionList(SplitOrdererCode(code));
    }
    dlg.SetSourceKind(3);
    dlg.SetTitles(StringTable::text(IDS_ORDERER_SELECT_TITLE), StringTable::text(IDS_ORDERER_SELECT_PROMPT));
    dlg.SetCodeSystem(m_referenceDataKind);
    QStringList names;
    // 選択 with no entry chosen leaves the code and the names as they were.
    if (dlg.DoModal() == CCodeSelectDlg::kResultChosen && dlg.GetResultList(&names) == 0 && !names.isEmpty()) {
        if (withCode) {
            QStringList codes;
            dlg.GetSelectionList(&codes);
            // An orderer code names an office: a body chosen above that level (a branch the table
            // holds no offices of) would be written as a cut code no delivery takes.
            if (names.size() < kOrdererLevels) {
                MessageBoxEx(QStringLiteral("「%1」は発注者コードになりません。\n発注者コードは事務所まで選ぶか、"
                                            "8桁の発注者コードを入力してください。")
                                 .arg(names.join(QStringLiteral(" > "))),
                             MB_OK | MB_ICONWARNING, {}, this);
                RefreshLabels();
                return;
            }
            // The parts join back in the order SplitOrdererCode cuts them.
            setControlText(1102, codes.join(QString()));
        }
        setNames(names);
    }
    RefreshLabels();
}

void COrdererContractorPage::OnCodeButton()
{
    if (!m_maffCodes) {
        runOrdererChoice(true);
        return;
    }
    const QString code = controlText(1102);
    QStringList parts;
    if (!code.isEmpty()) {
        // These codes are split in two: "12345" becomes "12" and "345", while "12" gives one part
        // only.
        parts << code.left(2);
        if (code.size() > 2) parts << code.mid(2);
    }
    CCodeSelectDlg dlg(this);
    dlg.SetSelectionList(parts);
    dlg.SetSourceKind(8);
    dlg.SetTitles(StringTable::text(IDS_ORDERER_SELECT_TITLE), StringTable::text(IDS_ORDERER_SELECT_PROMPT));
    dlg.SetStandardFolder(m_context ? m_context->standardFolder : QString());
    dlg.SetCodeSystem(m_referenceDataKind);
    if (dlg.DoModal() == CCodeSelectDlg::kResultChosen) {
        // Starting from the old parts keeps the present code if the dialog fills in nothing.
        QStringList codes = parts;
        dlg.GetSelectionList(&codes);
        setControlText(1102, codes.join(QString()));
        RefreshLabels();
    }
}

void COrdererContractorPage::OnOrdererButton() { runOrdererChoice(false); }

void COrdererContractorPage::OnCodeFieldEntered() { m_codeAtFocus = controlText(1102); }

// Acts only on a changed text, so merely passing through the field does not overwrite names typed
// by hand.
void COrdererContractorPage::OnCodeFieldLeft()
{
    if (m_noPurchaserLink) return;
    const QString code = controlText(1102);
    if (code == m_codeAtFocus) return;
    // Remembered at once, so a further loss of focus with the same text starts no second lookup.
    m_codeAtFocus = code;
    if (code.isEmpty() || !isDigits(code)) {
        // An orderer code is digits: anything else names no orderer.
        setNames({});
    } else {
        CCodeSelectDlg dlg(this);
        dlg.SetSourceKind(3);
        dlg.SetCodeSystem(m_referenceDataKind);
        dlg.SetSelectionList(SplitOrdererCode(code));
        QStringList names;
        // The dialog object serves here only for its table lookup and is not shown.
        if (dlg.LookupCodes() == 0) dlg.GetResultList(&names);
        // A code the shipped table does not hold (most orderers outside its first set) keeps
        // the names the user typed.
        if (!names.join(QString()).isEmpty()) setNames(names);
    }
    RefreshLabels();
}

// Watches the focus of the code edit without consuming the event, which goes on to the base class.
bool COrdererContractorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == item(1102)) {
        if (event->type() == QEvent::FocusIn) OnCodeFieldEntered();
        else if (event->type() == QEvent::FocusOut) OnCodeFieldLeft();
    }
    return CItemBoundPage::eventFilter(watched, event);
}

// Each value goes, without trailing blanks, into the first control of every entry that holds its
// item. An empty text for control 1109 also clears 1105 and 1107, so the upper names do not stay
// behind without the lowest one.
int COrdererContractorPage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    return applyMediaValues(media, [this](qint32 id, const QString& text) {
        for (const ItemControlEntry& e : m_entries) {
            if (!e.items.contains(id)) continue;
            const QString cut = TrimRight(text);
            setControlText(e.controls.first(), cut);
            if (e.controls.first() == 1109 && cut.isEmpty()) {
                setControlText(1105, QString());
                setControlText(1107, QString());
            }
        }
    });
}

#include "moc_orderercontractorpage.cpp"
