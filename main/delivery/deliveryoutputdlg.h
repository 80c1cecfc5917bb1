#pragma once
// CXmlOutputDlg (dialog 171 "提出データ作成"): where the user starts the electronic-delivery
// data set of a work whose standard is not a building-works standard. It takes the destination
// folder (with the destination's media type, usable free space and the space the output
// needs), the output options and, in CCreateOrderDlg, the creation order; OK checks the
// destination, stores the settings, optionally runs the data check, clears old output in the
// output root (the destination and "写真納品物_[<index name>]") and runs the delivery writer.
// Only a complete set is reported as "納品物の作成が完了しました。" and closes the dialog; a
// failed run leaves it open, a cancelled one says that it was cancelled.
//
// The destination block, FormatByteSize and DeleteOldOutput serve the building-works
// submission dialog too. Modal, UI thread.
#include "checkresultlist.h"
#include <QDialog>
#include <QString>
#include <functional>

class CItemDefinitionTable;
class CNumComboBox;
class CVidavuDoc;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "1.5 KB" (one decimal, truncated; units バイト, KB, MB, GB, TB).
// The dialogs' OK (object name "1", default) and cancel ("2") row at the foot of layout.
void AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, QPushButton** ok, QPushButton** cancel);

// Enter in a control other than OK and cancel moves the focus on to the next control instead of
// pressing the default button; Return on OK or cancel presses that button.
void EnterMovesOn(QDialog* dialog, const QWidget* ok, const QWidget* cancel);

QString FormatByteSize(qint64 bytes);
// 1234567 -> "1,234,567".
QString GroupDigits(qint64 value);
// The kind of drive a volume is, in the words the user knows: "ローカル ディスク",
// "リムーバブル ディスク", "CD/DVD ドライブ", "ネットワーク ドライブ", or "不明" when the file
// system's type is not known. device: the volume's device ("/dev/sdb1", "//server/share").
QString DriveTypeName(const QByteArray& fileSystemType, const QByteArray& device, bool removable);
// "写真納品物_[<name>]" with the launcher value "NewIndexName", file-name characters replaced;
// "写真納品物" when there is no name.
QString DeliveryOutputFolderName();
// Where the delivery dialogs point when nothing was saved: the user's documents folder (home
// without one).
QString DefaultDeliveryDestination();
// Clears the output root's contents after asking: 1 go on, 2 the user cancelled, 7 the user
// declined to go on after a failed deletion.
int DeleteOldOutput(const QString& root, QWidget* parent);
// The question of DeleteOldOutput alone: 1 go on (earlier: the entries the root holds now), 2
// the user cancelled. Nothing is deleted.
int ConfirmOldOutput(const QString& root, QWidget* parent, QStringList* earlier);
// Deletes the named entries of the root that are still there; false at the first that stays.
bool DeleteOutputEntries(const QString& root, const QStringList& names);
// True when the output root lies in the album folder or the album folder in the root: the
// output would be written into the work, or clearing old output would delete the work.
bool OverlapsAlbumFolder(const QString& root, const QString& albumFolder);

// The destination block of both output dialogs: the folder edit, "参照" and the three
// information labels (media type, usable free space, needed space).
class CDeliveryDestination : public QObject {
    Q_OBJECT
public:
    // ids: the edit, browse button and three labels take these object names.
    CDeliveryDestination(QWidget* dialog, const QString& browseTitle, const int ids[5]);

    QLineEdit* edit() const { return m_edit; }
    QPushButton* browseButton() const { return m_browse; }
    QLabel* typeLabel() const { return m_type; }
    QLabel* spaceLabel() const { return m_space; }
    QLabel* sizeLabel() const { return m_size; }
    // The "保存先" group both output dialogs show: the edit with its browse button over the
    // medium's type, free and needed space.
    QWidget* MakePlaceGroup(QWidget* parent);

    // The needed bytes, computed anew at every refresh.
    std::function<qint64()> neededBytes;
    // Dialog 1129 compares the remembered text without regard to case and asks the free space
    // of the destination itself.
    bool caseInsensitive = false;
    bool spaceOfDestination = false;

    void SetText(const QString& text);
    // Clears and fills the three labels from the edit's text.
    void RefreshDriveInfo();
    void RefreshNeededSpace();
    void Browse();

    // The destination check of OK; false after its message (the focus then goes to the edit).
    // iconForAll: dialog 171 shows every refusal with the warning icon.
    bool CheckOutputPath(bool iconForAll, QWidget* parent);
    // OK's whole destination check: first refuses an output root that overlaps the album folder
    // (none when albumFolder is empty), then CheckOutputPath.
    bool CheckOutputRoot(const QString& root, const QString& albumFolder, bool iconForAll, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dialog;
    QString m_browseTitle;
    QString m_last;  // the text of the last refresh from a focus change
    QLineEdit* m_edit;
    QPushButton* m_browse;
    QLabel* m_type;
    QLabel* m_space;
    QLabel* m_size;
};

// The seams of the data check until it is joined with the checker's photo check and the result
// dialog (see deliverydatacheck.h).
class CXmlOutputDlg : public QDialog {
    Q_OBJECT
public:
    CXmlOutputDlg(CVidavuDoc* doc, CItemDefinitionTable* definitions, QWidget* parent = nullptr);
    explicit CXmlOutputDlg(QWidget* parent = nullptr) : CXmlOutputDlg(nullptr, nullptr, parent) {}
    ~CXmlOutputDlg() override;

    // The launcher entry's registry path; "OutputDeliverFolder" is written under it.
    void SetLaunchPath(const QString& path) { m_launchPath = path; }

    // 1 to go on with writing, 0 to stop.
    int RunDataCheck(int order);
    // The writer's result (DeliveryRunResult as int); the photo XML folder of volume 1 into
    // *photoFolder.
    int RunWriter(const QString& root, int order, QString* photoFolder, QList<CheckResultRow>* changes);
    void ShowWriterChanges(const QList<CheckResultRow>& changes);

    // Controls, by id, for the tests and the main frame.
    CDeliveryDestination* destination() const { return m_destination; }
    QCheckBox* checkData() const { return m_checkData; }            // 1286
    QCheckBox* checkExifDate() const { return m_checkExif; }        // 1285
    QCheckBox* checkHash() const { return m_checkHash; }            // 1288
    QCheckBox* checkForbidden() const { return m_checkForbidden; }  // 1054
    QCheckBox* replaceForbidden() const { return m_replace; }       // 1055
    QCheckBox* split() const { return m_split; }                    // 1056
    CNumComboBox* mediaSize() const { return m_mediaSize; }         // 1102
    QLabel* mbLabel() const { return m_mbLabel; }                   // 1101
    QCheckBox* viewer() const { return m_viewer; }                  // 1053
    QPushButton* okButton() const { return m_ok; }
    QString outputFolderName() const { return m_outputFolderName; }

public slots:
    void accept() override;  // OnOK

private:
    void OnInitDialog();
    void UpdateCheckEnabling();
    void StoreSettings();
    qint64 NeededBytes() const;

    CVidavuDoc* m_doc;
    CItemDefinitionTable* m_definitions;
    QString m_launchPath;
    bool m_hashLibrary = false;
    QString m_outputFolderName;

    CDeliveryDestination* m_destination = nullptr;
    QCheckBox* m_checkData = nullptr;
    QCheckBox* m_checkExif = nullptr;
    QCheckBox* m_checkHash = nullptr;
    QCheckBox* m_checkForbidden = nullptr;
    QCheckBox* m_replace = nullptr;
    QCheckBox* m_split = nullptr;
    CNumComboBox* m_mediaSize = nullptr;
    QLabel* m_mbLabel = nullptr;
    QCheckBox* m_viewer = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The volume size of a size box: empty text -> 62595, below 50 -> the minimum message; false
// after the message (focus on the box). iconWarning: dialog 171 shows the minimum with the
// warning icon, dialog 1129 without.
bool CheckVolumeSize(QComboBox* box, bool iconWarning, QWidget* parent);
// Fills a size box: the default sizes, then the saved capacity selected (first entry beginning
// with it) or typed into the edit part.
void FillVolumeSizes(QComboBox* box, const QString& capacity);

// The two groups both output dialogs end their options with: "データ分割" (the split box, the size
// box for whole MB of six digits at most, the "MB" label) and "出力情報" (the viewer box with
// viewerText). The controls are children of the groups, which go into optionsLayout.
struct SplitAndViewerControls {
    QCheckBox* split;
    CNumComboBox* mediaSize;
    QLabel* mbLabel;
    QCheckBox* viewer;
};
SplitAndViewerControls AddSplitAndViewerGroups(QWidget* options, QBoxLayout* optionsLayout, const QString& viewerText);
// Shows the saved split, capacity and viewer choice; the size box is enabled with the split box
// (the MB label is left to the dialog). The viewer box is set without its signal (the needed
// space was computed before); it is offered only when the viewer to copy is there
// (viewerThere), as no viewer is shipped.
void ShowSplitAndViewer(const SplitAndViewerControls& c, bool split, const QString& capacity, bool viewer, bool viewerThere);
// The capacity to keep on OK: while splitting, the size box's text, remembered in the profile's
// list and put at the head of the box when it is new; otherwise the profile's capacity as it is.
QString StoreVolumeSize(QComboBox* box, bool split);
