#pragma once
// Dialog "工種名称変更" (name of a sorting folder): collects a name for a new folder, a new name,
// or the name of a branch pasted into its own parent. It writes nothing: on OK the name, as typed
// (inner blanks kept), goes to the caller's accept function (the active tree mode's add, rename
// or paste check); the dialog closes only when that returns 1 and stays open with the text
// otherwise. OK is enabled only while the name has something besides half- and full-width blanks.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class CFolderNameDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { ID_RENAME = 32899, ID_ADD = 32928, ID_PASTE = 33029 };
    // name: as typed; for a paste the function may replace it by the converted name. 1 accepts.
    using AcceptFunction = std::function<int(QString* name)>;

    explicit CFolderNameDlg(QWidget* parent = nullptr);

    // The command and the active pane's tree mode (0 classification, 1 location, 3 custom) set
    // caption and text. hasSelection false: no folder selected, caption and text stay as they are.
    // currentName: the selected folder's text (rename) or the copied folder's text (paste).
    void Setup(int command, int treeMode, bool hasSelection, const QString& currentName);
    void SetAcceptFunction(AcceptFunction f) { m_accept = std::move(f); }

    QString GetName() const;
    // In paste mode after Accepted: the accepted, converted name.
    QString GetPasteName() const { return m_pasteName; }

    void accept() override;

private:
    static bool isBlank(const QString& text);

    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    AcceptFunction m_accept;
    QString m_pasteName;
    int m_command = 0;
};
