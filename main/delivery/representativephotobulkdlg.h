#pragma once
// CRepresentativePhotoBulkDlg: dialog 331 "代表写真一括設定": which of the photo items 1085
// (代表写真) and 1412 (提出頻度写真) gets which value (0, 1, or -1 for blank) on every photo of the
// work. Only an item the active standard defines can be chosen; the radio buttons carry the
// standard's names of the items. OK asks for confirmation: Yes ends the dialog, No keeps it
// open with the choice unchanged. UI thread.
//
// SetPhotoItemForAllPhotos writes the choice into the item's column of every photo.
#include "itemdefinition.h"

#include <QDialog>
#include <functional>

namespace db { class Database; }
using CDaoDatabase = db::Database;
class CItemDefinitionTable;
class QRadioButton;

class CRepresentativePhotoBulkDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 331, IDC_REPRESENTATIVE = 1393, IDC_FREQUENCY = 1394, IDC_ZERO = 1395, IDC_ONE = 1396, IDC_BLANK = 1397 };
    static constexpr qint32 kRepresentativeItem = 1085;
    static constexpr qint32 kFrequencyItem = 1412;

    // definitions: the standard's loaded definitions (borrowed).
    explicit CRepresentativePhotoBulkDlg(const CItemDefinitionTable* definitions, QWidget* parent = nullptr);
    ~CRepresentativePhotoBulkDlg() override;

    void OnInitDialog();
    int DoModal();  // OnInitDialog, then the modal run
    void accept() override;  // OnOK: the confirmation

    // Read after the dialog ended with OK.
    int GetTargetItemId() const { return m_itemId; }
    int GetValue() const { return m_value; }

    QRadioButton* radio(int id) const;

private:
    const CItemDefinitionTable* m_definitions;
    QRadioButton* m_representative;
    QRadioButton* m_frequency;
    QRadioButton* m_zero;
    QRadioButton* m_one;
    QRadioButton* m_blank;
    bool m_initialised = false;
    int m_itemId = kRepresentativeItem;
    int m_value = 0;
};

// Gives the item's column of every row of its table in "Photo.mdb" the value (0, 1, or -1 for
// blank, which is stored as Null). The table is taken only when the standard names a plain table
// and the item is a photo item of it. 0 written; 2 the item or its table is refused; otherwise
// the database's code (nothing written).
int SetPhotoItemForAllPhotos(CDaoDatabase* photoDatabase, const ItemDefinition& item, int value);

// The tools command "代表写真一括設定(&R)...": refuses with a message when the standard defines
// neither item, runs the dialog (runDialog: the modal run, tests put theirs) and writes the choice
// into "Photo.mdb" of the album folder. Completion is reported only when the write went in; a
// refused write says so and changes nothing. 0 written; 1 refused; 2 cancelled; 3 write failed.
int RunRepresentativePhotoSetting(const CItemDefinitionTable* definitions, const QString& albumFolder, QWidget* parent,
                                  const std::function<int(CRepresentativePhotoBulkDlg&)>& runDialog = {});
