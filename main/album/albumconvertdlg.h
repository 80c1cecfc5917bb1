#pragma once
// COldAlbumConvertDlg (dialog 165 "旧バージョンアルバム変換"): an album of the older program
// version, listed in "RURIRA/PHOTIDX.ini" of an old data folder, copied to a destination and
// turned into the current form by the other maker's converter program ("Morvane" in the program
// folder), its embedded objects written anew, with its marker files and an empty album settings
// file ("<album>.zaz").
//
// The old data is never changed. Before anything is made the converter must be there (else the
// dialog says so and changes nothing); a conversion that fails after the copy takes the copy
// away again. The converter gets the album path, the old album file's name and
// "Control_Velmora.xml" as three separate arguments, and counts as successful only when its
// result file "Morvok.ini" was written after it was started. UI thread only; every message goes
// through the message-box function.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class HistoryComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class COldAlbumConvertDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of the template, kept as the widgets' object names ("c1088" ...).
    enum : int { IDC_SOURCE = 1088, IDC_SOURCE_BROWSE = 1089, IDC_TREE = 1090, IDC_DEST = 1091, IDC_DEST_BROWSE = 1092,
                 IDC_ALBUM_NAME = 1110 };

    explicit COldAlbumConvertDlg(QWidget* parent = nullptr);
    ~COldAlbumConvertDlg() override;

    // The destination shown in combo 1091 (set before the dialog is shown).
    void SetDestinationFolder(const QString& path) { m_presetDestination = path; }
    // The new album's settings file ("<destination>/<album>.zaz"), set when the conversion
    // succeeded (the dialog then ends accepted).
    QString GetResultPath() const { return m_resultPath; }
    int DoModal();

    // Fills the tree from the source combo's folder ("RURIRA/PHOTIDX.ini"): one group item per
    // group, the albums below in file order.
    void RefreshAlbumTree();
    // The checks of the input in their order; false after the failing one's message (focus on
    // its control).
    bool ValidateInput();
    // Removes "<album>.zaz", the album folder and its "$BA$" copy; 0 after 62516.
    int RemoveTarget(const QString& destination, const QString& albumName);
    // The old album folder copied to the album path (after RemoveTarget); 0 after its message.
    int CopyOldAlbum(const QString& destination, const QString& albumName, const QString& source);
    // Runs the converter on the copied album and finishes it; 0 after its message.
    int ConvertAlbum(const QString& destination, const QString& albumName);
    // Every embedded object (".ole") of the album folder written anew in the current form, with
    // its ".JPG" picture beside it; an object that cannot be taken in is left as it is. False
    // when the work broke off.
    static bool ResaveEmbeddedObjects(const QString& albumFolder);

    // The converter program and its result file (program folder).
    static QString ConverterPath();
    static QString ConverterResultPath();

    // Folder browsing (buttons 1089, 1092): replaceable for tests; empty when cancelled.
    using FolderBrowser = std::function<QString(QWidget* owner, int titleId, const QString& start)>;
    static void SetFolderBrowser(FolderBrowser browser);

    HistoryComboBox* sourceCombo() const { return m_source; }
    HistoryComboBox* destinationCombo() const { return m_destination; }
    QTreeWidget* albumTree() const { return m_tree; }
    QLineEdit* albumNameEdit() const { return m_albumName; }

public slots:
    void accept() override;  // IDOK "変換"

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();
    void OnBrowseSource();
    void OnBrowseDestination();
    void OnTreeSelChanged();
    QString BrowseFrom(int titleId, HistoryComboBox* combo);

    HistoryComboBox* m_source;
    HistoryComboBox* m_destination;
    QTreeWidget* m_tree;
    QLineEdit* m_albumName;
    QPushButton* m_convert;
    QString m_resultPath;
    QString m_presetDestination;
    QStringList m_folderNames;  // the albums' folder names; each album item holds its index + 1
    int m_damagedIndexLines = 0;
    bool m_initialised = false;
    // Set by ValidateInput for OnOK.
    QString m_sourceFolder, m_destinationFolder, m_albumPath;
};
