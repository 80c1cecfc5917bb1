#pragma once
// CCodeSelectDlg: picks one entry of a hierarchical code list from a tree and gives back, level
// by level from the top, the codes (selection list) and the names (result list) of the entry.
// Sources by kind: 1 work-type categories ("Category.mdb"), 2 addresses ("Address.mdb"),
// 3 orderers ("OrderFrom.mdb"), 4 the national estimation system tree (the names are its codes),
// 7 facility codes ("FacilityCode.ini"), 8 agriculture-ministry orderer codes
// ("OrderCodeMAFF.ini"); all read only from the program's "XML/Tree/Template" folder (an INI
// file of the standard folder wins). Kinds 2, 3, 5 and 6 also answer code-to-name lookups
// without the dialog (LookupCodes).
//
// DoModal: 0 chosen with "選択", 1 cancelled, 2 when the source cannot be read (a message says
// why) or the kind has no tree. Callers take only 0 as a choice. UI thread.
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CCodeSelectDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kResultChosen = 0, kResultCancelled = 1, kResultFailed = 2 };

    explicit CCodeSelectDlg(QWidget* parent = nullptr);
    ~CCodeSelectDlg() override;

    int SetSourceKind(int kind);                 // 0; 2 outside 1..8 (kept)
    int SetStandardFolder(const QString& folder);  // 0; 2 for a null text
    // A null text leaves that text as it was; an empty one keeps the dialog's own.
    int SetTitles(const QString& caption, const QString& prompt);
    int SetInitialName(const QString& name);
    int SetSelectionList(const QStringList& codes);
    int SetCodeSystem(qint16 system);  // 0; 2 outside 0..3
    // Out lists: left untouched when the dialog's list is empty; 2 for null.
    int GetSelectionList(QStringList* out) const;
    int GetResultList(QStringList* out) const;
    // Names of the selection list's codes by kind (2, 3, 5, 6) without showing the dialog.
    int LookupCodes();

    // Fills the tree; 0, or the result DoModal ends with at once.
    int InitDialog();
    int DoModal();
    // "選択": the chosen entry into both lists, then the dialog ends with 0.
    void accept() override;
    void reject() override;

    QTreeWidget* tree() const { return m_tree; }
    QLabel* prompt() const { return m_prompt; }

    // Tests answer the dialog instead of a modal run (called after a successful fill).
    using Runner = std::function<void(CCodeSelectDlg&)>;
    static void SetRunnerForTesting(Runner runner);

private:
    int fillFromTable();
    int fillFromIni();
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text, qint32 data);

    int m_kind = 0;
    QString m_standardFolder;
    QString m_caption;
    QString m_promptText;
    QString m_initialName;
    QString m_openError;  // why the source could not be read, for the message
    QStringList m_selection;
    QStringList m_result;
    qint16 m_codeSystem = 0;
    QHash<qint32, QString> m_codes;
    QHash<qint32, QString> m_parentCodes;
    QTreeWidget* m_tree;
    QLabel* m_prompt;
};
