#pragma once
// CExternalMediaConfirmDlg, "外部メディア 読み込みデータ確認画面": reads a registration file
// (externalmediareader.h) and lists its values in a grid with a check box each; OK takes the
// checked ones. A file that cannot be read whole shows 62672 and ends with 2: nothing is taken.
//
// The work-information sheet hands the chosen values to its pages through ReadExternalMedia
// (one call: the dialog shown, the checked values returned as plain ExternalMediaEntry values).
// UI thread.
#include "externalmediareader.h"

#include <QDialog>
#include <functional>

class CSpreadSheet;
class QLabel;

class CExternalMediaConfirmDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExternalMediaConfirmDlg(QWidget* parent = nullptr);
    ~CExternalMediaConfirmDlg() override;

    int SetFilePath(const QString& path);  // 0; 2 for a null text (cut to 259 characters)
    int SetFileKind(qint16 kind);          // 0 for 0, 1, 11; 2 otherwise (kept)
    int SetCodeSystem(qint32 value);       // 0; the low 16 bits are the orderer lookup's code system
    // The name the active standard gives a work-information item; false when it does not define
    // it. Without one no item is shown.
    using ItemNames = std::function<bool(qint32 itemId, QString* name)>;
    void SetItemNames(ItemNames names) { m_itemNames = std::move(names); }
    // Orderer code lookup; default: the orderer table through CCodeSelectDlg::LookupCodes.
    void SetOrdererLookup(ExternalMedia::OrdererLookup lookup) { m_lookup = std::move(lookup); }

    // 11 when the file is a CORINS XML file of "CTVer.0120", else -1.
    qint16 CheckCorinsXmlVersion() const;

    // Reads the file and fills the grid: 0; 2 after 62672 (nothing read).
    int InitDialog();
    // IDOK confirmed, IDCANCEL cancelled, 2 the file could not be read.
    int DoModal();
    void accept() override;

    int GetEntryCount() const { return int(m_entries.size()); }
    // n from 1: the item and, when it is to be taken, its text (else empty). 0; 2 out of range or
    // an output missing.
    int GetEntry(int n, qint32* itemId, QString* text) const;
    const QList<ExternalMediaEntry>& entries() const { return m_entries; }

    CSpreadSheet* grid() const { return m_grid; }
    QLabel* fileInfoLabel(int id) const;  // 1240 .. 1243

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpGrid();
    // Check box 3 %, item name 30 %, value the rest of the grid's width; the index hidden.
    void layoutColumns();
    void fillGrid();
    void showFileInfo();

    CSpreadSheet* m_grid;
    QLabel* m_info[4];
    QString m_path;
    qint16 m_kind = 0;
    qint16 m_codeSystem = 0;
    QList<ExternalMediaEntry> m_entries;
    ItemNames m_itemNames;
    ExternalMedia::OrdererLookup m_lookup;
};

// The sheet's one call: path and kind as the sheet chose them (".CFD" 0, ".FD" 1, ".XML" 11),
// the standard's reference-data kind, and its item names. Shows the dialog; the values to take
// (take 1, kind 0) in reading order. IDOK; IDCANCEL; 2 the file could not be read (after 62672).
int ReadExternalMedia(const QString& path, qint16 kind, qint32 codeSystem, const CExternalMediaConfirmDlg::ItemNames& names,
                      QList<ExternalMediaEntry>* taken, QWidget* parent = nullptr);
