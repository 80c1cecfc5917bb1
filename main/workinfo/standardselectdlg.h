#pragma once
// CStandardSelectDlg, "基準の選択": the catalogue of delivery standards ("StandardList.mdb" in the
// program's XML/Tree/Template folder) as a tree of publisher classes, publishers and standards,
// with the work's current standard shown; choosing a standard applies it to the document.
//
// DoModal: 0 a standard other than the current one was chosen and applied (the document's id is
// the new one); 1 the current standard was chosen again, or cancelled; 2 the catalogue could
// not be read (nothing shown).
//
// ApplyStandard needs no window: it looks the standard up and sets the document's folders, date
// format and database name; 0 done, 2 no standard, catalogue unreadable or id not listed (the
// document is then unchanged). The document must outlive the dialog. UI thread.
#include <QDialog>
#include <QString>

class CStandardDocument;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct StandardRecord;

class CStandardSelectDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kChanged = 0, kUnchanged = 1, kFailed = 2 };
    // Item data role of a standard's id in the tree.
    static constexpr int kStandardIdRole = Qt::UserRole + 1;

    explicit CStandardSelectDlg(CStandardDocument* document, QWidget* parent = nullptr);
    ~CStandardSelectDlg() override;

    int DoModal();
    // Fills the tree and the current-standard labels; 0, or 2 when the catalogue cannot be read.
    int InitDialog();
    // flag 0: the document's standard id (which becomes the chosen one); else the chosen id.
    int ApplyStandard(int flag);

    // The select button 1244.
    void OnSelect();
    void reject() override;  // "ｷｬﾝｾﾙ" and Esc: 1

    qint32 chosenId() const { return m_chosenId; }
    QString xmlFolder() const { return m_xmlFolder; }
    QString dbFolder() const { return m_dbFolder; }
    QTreeWidget* tree() const { return m_tree; }
    QPushButton* selectButton() const { return m_select; }
    // Labels 1263 (発行元), 1264 (基準名称), 1265 (発行年度).
    QLabel* currentLabel(int index) const { return m_current[index]; }

    // Folders of a standard: XML folder and item database folder under the program folder.
    // false (nothing set) when a name is not a plain folder name.
    static bool StandardFolders(const StandardRecord& r, QString* xmlFolder, QString* dbFolder);

private:
    void onSelectionChanged();

    CStandardDocument* m_document;
    QPushButton* m_select;
    QTreeWidget* m_tree;
    QLabel* m_current[3];
    QTreeWidgetItem* m_lastStandardItem = nullptr;
    qint16 m_lastClassId = 0;
    qint32 m_lastPublisherId = 0;
    qint32 m_chosenId = 0;
    QString m_xmlFolder;
    QString m_dbFolder;
};
