#pragma once
// Dialog 246 "デジタルペルシモデータリンク" (command 32997): the data sets of the older products
// registered for the open book, saved work data first, then XML data sets, each in the order
// the launcher gives them; the chosen one is linked into the open work by its importer. The
// dialog stays open after a link. UI thread.
#include <QDialog>
#include <functional>

class CSpreadSheetEx;
class CVidavuDoc;
class CWorkPhotoStore;
class QPushButton;
class CFilePath;

class DataLinkDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 246, IDC_GRID = 1268, IDC_LINK = 1270, IDC_CLOSE = 2 };
    static constexpr const char* kSavedWork = "土木ペルシモ";
    static constexpr const char* kXmlData = "ペルシモXML";

    // sharedFolder: the book's shared folder, where the link's target album lives.
    DataLinkDlg(CVidavuDoc* doc, CWorkPhotoStore* store, const QString& sharedFolder, QWidget* parent = nullptr);
    ~DataLinkDlg() override;

    void OnInitDialog();
    int DoModal();
    void FillEntryList();
    void OnDataLink();
    // The folder of the active row's entry (empty when the launcher refuses it); the release.
    int GetSelectedEntryFolder(QString* folder);
    int ReleaseSelectedEntry();

    CSpreadSheetEx* grid() const { return m_grid; }
    QPushButton* linkButton() const { return m_link; }
    QPushButton* closeButton() const { return m_close; }
    int FilledRows() const { return m_rows; }

    // The importer of a kind ("土木ペルシモ" or the other); by default the program's own.
    std::function<int(bool savedWork, const CFilePath& source, const CFilePath& target)> runImporter;
    // The application's conversion of an old album folder, for saved work data of the older form.
    std::function<int(const QString& folder, const QString& name)> convertOldAlbum;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addRow(const QString& kind, const QString& name, qint32 number);
    qint32 activeNumber() const;

    CVidavuDoc* m_doc;
    CWorkPhotoStore* m_store;
    QString m_shared;
    CSpreadSheetEx* m_grid;
    QPushButton* m_link;
    QPushButton* m_close;
    int m_rows = 0;
    bool m_initialised = false;
};
