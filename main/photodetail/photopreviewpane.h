#pragma once
// CPhotoPreviewPane: the picture of the photo detail screen - the photo or reference drawing the
// screen selected, large, with its file type and pixel count, zoom in five steps (100, 125, 150,
// 200, 400 %), the check box "提出する", and the commands that change the picture file: quarter
// turns, brightness / contrast / gamma, and editing (the photo edit window for raster photos,
// the desktop's program for the other picture kinds it knows).
//
// Every change of the file is recorded in the screen's undo log (codes 0 / 1, the zoom 14) with a
// copy of the file in the undo folder, and the pane replays such entries. Adjustments chosen in
// the brightness dialog are shown at once and written into the file (burnt in) when the photo or
// the slot changes and when the screen closes. Every save keeps the photo's EXIF
// (CPhotoImageEdit); a save that fails leaves the file and the undo log as they were and says so.
//
// UI thread. The busy flag brackets every command; commands arriving meanwhile return at once.
#include "photodetaildlg.h"

#include <QHash>
#include <QWidget>
#include <memory>

class CLead;
class QLabel;
class CImageTypeLabel;
class CPixelCountLabel;
class CBrightnessDlg;
class CPhotoEditDlg;
class COleObjectItem;
class QTimer;
class QFileSystemWatcher;
class QCheckBox;
class QGroupBox;
class QFrame;
class QPushButton;

class CPhotoPreviewPane : public QWidget {
    Q_OBJECT
signals:
    // An outside edit of a watched file was taken (its undo step, small image and marks).
    void shellEditTaken();

public:
    enum : int {
        IDC_SUBMIT = 1150, IDC_EDIT = 1162, IDC_ROTATE_LEFT = 1158, IDC_BRIGHTNESS = 1153, IDC_ROTATE_RIGHT = 1160,
        IDC_ZOOM_OUT = 1156, IDC_ZOOM_IN = 1154,
    };
    enum : int { kUndoFileMain = 0, kUndoFileDrawing = 1, kUndoZoom = 14, kUndoSubmit = 6 };
    // The width the strip under the photo needs (labels, check box and the six buttons up to
    // 編集): the screen gives the pane at least this much.
    enum : int { kControlsWidth = 12 + 120 + 100 + 1 + 6 * 45 + 12 + 4 };

    CPhotoPreviewPane(CPhotoDetailDlg* screen, QWidget* parent = nullptr);
    ~CPhotoPreviewPane() override;

    // --- What the screen calls when it shows a photo, in this order ---
    void SetPhotoId(quint32 photo);
    void SetImageKind(int slot);
    void SetPhotoPath(const QString& path);  // empty: no file
    void SetSubmitFlag(int flag);
    void ShowPhoto();
    int GetSubmitFlag() const;

    // The screen's menu commands (1153, 1154, 1156, 1158, 1160, 1162): run when the button is on.
    void RunCommandIfEnabled(int id);
    void OnIdleUpdate();
    // Undo replay; true when the entry was the pane's.
    bool UndoZoomEntry(const PhotoUndoEntry& e);
    bool UndoSubmitEntry(const PhotoUndoEntry& e);
    bool UndoFileEntry(const PhotoUndoEntry& e);
    // At close: pending adjustments written into the file (and a file still watched after an
    // outside edit taken as it is now), then the change sets handed over.
    void SaveAdjustedPhoto();
    void FlushChanges();

    // Commands.
    void ZoomIn();
    void ZoomOut();
    void Rotate(long angle);  // hundredths of a degree: -9000 left, 9000 right
    void AdjustBrightness();
    void EditPhoto();
    void OnSubmitClicked();
    // Timer 100 while an embedded object is open in its program: once the program has ended
    // the object is taken back (see FinishOleEdit).
    void OnOleEditPoll();
    // A file handed to the desktop's program is watched until the screen closes or another
    // file is handed out: each time it has been written and has settled (kShellSettleMs
    // without a further change) the change is taken as one undo step with a new small image.
    // TakeShellEdit does that step at once; EndShellEdit takes a change still pending and stops.
    void TakeShellEdit();
    void EndShellEdit();
    bool isWatchingShellEdit() const { return m_shell.active; }
    static constexpr int kShellSettleMs = 300;

    // State for the screen and the tests.
    int zoomStep() const { return m_zoomStep; }
    int fileKind() const;
    void GetAdjustments(int* intensity, int* contrast, int* gamma) const;
    QString photoPath() const { return m_path; }
    quint32 photoId() const { return m_photoId; }
    int imageSlot() const { return m_slot; }
    bool isBusy() const { return m_busy != 0; }
    CLead* imageView() const { return m_image; }
    // Why the photo's file is not shown (visible only then).
    QLabel* failureLabel() const { return m_failure; }
    QPushButton* button(int id) const { return m_buttons.value(id); }
    QCheckBox* submitBox() const { return m_submit; }
    CImageTypeLabel* typeLabel() const { return m_typeLabel; }
    CPixelCountLabel* pixelLabel() const { return m_pixelLabel; }
    const QHash<quint32, int>& imageChangedSet() const { return m_imageChangedSet; }
    const QHash<quint32, int>& submitChangedSet() const { return m_submitChangedSet; }

    // The edit window's "参考図として保存": the picture becomes the photo's first drawing without a
    // file, or a new last drawing (one undo group). The screen's result.
    int AddDrawingFromEditor(const QString& file);

    // Small image of a file that is no raster photo: "small/S_<title>.jpg" beside it.
    static QString GetSmallImagePath(const QString& path);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Seams for the tests: the modal dialogs and the desktop's program.
    virtual int RunBrightnessDialog(CBrightnessDlg& dlg);
    virtual int RunEditDialog(CPhotoEditDlg& dlg);
    // Starts the desktop's program for the file; false when none could be started. Only the
    // launcher is waited for (bounded): the program itself runs on, and the pane watches the
    // file (TakeShellEdit).
    virtual bool RunExternalEditor(const QString& file);
    // The embedded object of an ".ole" file (tests hand in one whose program they play).
    virtual std::unique_ptr<COleObjectItem> CreateOleItem();

private:
    bool ConfirmPhotoChange();
    struct PendingEntry {
        bool valid = false;
        PhotoUndoEntry entry;
        QString copy;
        QString file;
    };

    void LayoutControls();
    void CenterImage();
    void ResetImagePosition();
    void FitPicture();
    void ApplyZoom();
    void RecordZoomChange();
    void UpdateLabels();
    void UpdateButtons(bool active);
    void DisableAll();
    void ResetAdjustments();
    void ApplyAdjustmentDisplay();
    void BurnInAdjustments();
    void MarkChanged();
    void RebuildSmallImage();
    void LoadFile();
    QString FileName() const;
    bool BuildFileEntry(PendingEntry* pending);
    // The same for a file that need not be the one shown (album-relative name), with the view
    // values of a fresh picture.
    bool BuildFileEntryFor(PendingEntry* pending, int code, quint32 photo, int slot, const QString& name, int zoom, int intensity,
                           int contrast, int gamma);
    void CommitEntry(PendingEntry* pending);
    void CommitIfChanged(PendingEntry* pending, bool withSmall);
    void DiscardEntry(PendingEntry* pending);
    void ReportSaveFailure();
    // A photo shown reduced (too large to edit) is not changed: said, and true.
    bool RefuseReducedPicture();
    // Embedded objects: the ".ole" file goes to its program; when that has ended a changed
    // object is written back with its picture and small image, as one undo step.
    void OpenOleItem();
    void FinishOleEdit();
    struct OleEdit {
        std::unique_ptr<COleObjectItem> item;
        quint32 photo = 0;
        int slot = 1;
        int code = 0;
        QString path;
    };
    OleEdit m_ole;
    QTimer* m_oleTimer = nullptr;
    struct ShellEdit {
        bool active = false;
        PendingEntry pending;
        quint32 photo = 0;
        int slot = 1;
        bool mainImage = true;
        QString path;  // absolute
        QString name;  // album-relative
    };
    void WatchShellEdit();
    void OnShellEditSettled();
    ShellEdit m_shell;
    QFileSystemWatcher* m_shellWatcher = nullptr;
    QTimer* m_shellSettle = nullptr;
    // The album's photo file store keeps the file, its small image and its ".ole" companion.
    void KeepCopyBeforeChange();

    CPhotoDetailDlg* m_screen;
    QFrame* m_strip;
    QCheckBox* m_submit;
    CImageTypeLabel* m_typeLabel;
    QGroupBox* m_group;
    QHash<int, QPushButton*> m_buttons;
    CPixelCountLabel* m_pixelLabel;
    QWidget* m_frame;
    CLead* m_image;
    QLabel* m_failure;

    QString m_path;
    quint32 m_photoId = 0;
    int m_zoomStep = 0;
    int m_slot = 1;
    int m_intensity = 0;
    int m_contrast = 0;
    int m_gamma = 100;
    int m_imageChanged = 0;
    int m_submitChanged = 0;
    QHash<quint32, int> m_imageChangedSet;
    QHash<quint32, int> m_submitChangedSet;
    int m_busy = 0;
};
