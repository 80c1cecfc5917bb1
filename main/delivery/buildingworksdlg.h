#pragma once
// CSubmissionOutputDlg (dialog 1129 "提出データの作成"): the output of a work whose standard is a
// building-works standard. The destination block of dialog 171, the sorting tree that gives the
// folder structure, the explanation options, volume splitting and the viewer; OK checks the
// destination, stores the settings, clears old output and runs CBuildingDelivWriter, which
// reports the outcome itself. No creation order and no data check in this variant.
//
// COutputErrorListDlg (dialog 321 "データ出力エラー結果一覧"): the writer's error rows in a grid
// (項目, フォルダパス, 内容). Modal, UI thread.
#include <QDialog>
#include <QList>

class CDeliveryDestination;
class CItemDefinitionTable;
class CNumComboBox;
class CVidavuDoc;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
struct OutputErrorRow;

class CSubmissionOutputDlg : public QDialog {
    Q_OBJECT
public:
    CSubmissionOutputDlg(CVidavuDoc* doc, CItemDefinitionTable* definitions, QWidget* parent = nullptr);
    explicit CSubmissionOutputDlg(QWidget* parent = nullptr) : CSubmissionOutputDlg(nullptr, nullptr, parent) {}
    ~CSubmissionOutputDlg() override;

    CDeliveryDestination* destination() const { return m_destination; }
    QRadioButton* categoryTree() const { return m_categoryTree; }  // 1016
    QRadioButton* customTree() const { return m_customTree; }      // 1017
    QCheckBox* folderNames() const { return m_folderNames; }       // 1344
    QCheckBox* itemNames() const { return m_itemNames; }           // 1345
    QCheckBox* split() const { return m_split; }                   // 1341
    CNumComboBox* mediaSize() const { return m_mediaSize; }        // 1342
    QCheckBox* viewer() const { return m_viewer; }                 // 1343
    QPushButton* okButton() const { return m_ok; }
    QString outputFolderName() const { return m_outputFolderName; }
    // The writer's outcome of the last OK (CBuildingDelivWriter::Result as int); -1 before.
    int lastResult() const { return m_lastResult; }

public slots:
    void accept() override;

private:
    void OnInitDialog();
    qint64 NeededBytes(bool withViewer) const;

    CVidavuDoc* m_doc;
    CItemDefinitionTable* m_definitions;
    QString m_outputFolderName;
    int m_lastResult = -1;
    CDeliveryDestination* m_destination = nullptr;
    QRadioButton* m_categoryTree = nullptr;
    QRadioButton* m_customTree = nullptr;
    QCheckBox* m_folderNames = nullptr;
    QCheckBox* m_itemNames = nullptr;
    QCheckBox* m_split = nullptr;
    CNumComboBox* m_mediaSize = nullptr;
    QCheckBox* m_viewer = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class COutputErrorListDlg : public QDialog {
    Q_OBJECT
public:
    explicit COutputErrorListDlg(QWidget* parent = nullptr);
    // The rows are borrowed (not copied) and shown when the dialog opens.
    void SetErrorRows(const QList<OutputErrorRow>* rows);
    QTableWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    const QList<OutputErrorRow>* m_rows = nullptr;
    QTableWidget* m_grid;
};
