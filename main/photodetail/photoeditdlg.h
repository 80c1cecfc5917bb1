#pragma once
// CPhotoEditDlg: "写真編集" - one raster photo, zoomed in nine steps about a point or fitted to the
// window, turned in quarter turns, cut to a rectangle drawn with the mouse (free, or in the
// 127 : 89 proportions of the L photo size), adjusted in brightness, contrast and gamma, and then
// written over the photo file or saved as a new reference drawing of the photo.
//
// The window works on its own copy of the picture; the file changes only when closing is
// answered Yes to "上書き保存します。よろしいですか？" (the result is then OK), or through the
// reference drawing handler. Saves keep the file's metadata (CPhotoImageEdit). A save that
// fails is reported, the file stays as it was and the window stays open. UI thread, modal.
#include <QDialog>
#include <QPointF>
#include <QRectF>
#include <functional>

class CLead;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;

class CPhotoEditDlg : public QDialog {
    Q_OBJECT
public:
    // Saves the picture file (the window's "SubFile.jpg") as a new reference drawing of the photo;
    // 1 done. The detail screen gives it; without one, 参考図 is disabled.
    using DrawingHandler = std::function<int(const QString& pictureFile)>;

    // drawingMode: the detail screen shows reference drawings (参考図 is then disabled).
    CPhotoEditDlg(const QString& photoPath, bool drawingMode, qint32 photoId, int photoCount, QWidget* parent = nullptr);
    ~CPhotoEditDlg() override;

    void SetDrawingHandler(DrawingHandler handler) { m_drawingHandler = std::move(handler); }
    // Each value only when in range (-100..100, -100..100, 1..500).
    void SetAdjustments(int intensity, int contrast, int gamma100);
    void GetAdjustments(int* intensity, int* contrast, int* gamma100) const;

    // Loads the photo and sets the window up; false (after the file-not-found message) when the
    // file is missing or unreadable.
    bool InitDialog();
    // InitDialog, then the window maximised and modal. QDialog::Accepted when the picture was
    // written over the photo file.
    int DoModal();

    static constexpr int kZoomSteps = 9;
    static const float kZoomTable[kZoomSteps];  // 0.1 ... 4.0
    // The factor the zoom moves to from factor, or from the fitted percentage p when fitted.
    static float NextZoomFactor(float factor, bool fitted, float p, bool in);
    // The L-size rectangle from the anchor towards the mouse (control or bitmap units alike):
    // 127 : 89, growing from the anchor, shrunk with the ratio to stay within bounds.
    static QRectF LSizeRect(QPointF anchor, QPointF mouse, const QRectF& bounds);

    // Commands (buttons, menu, mouse).
    void ZoomIn();
    void ZoomOut();
    void ZoomAt(bool in, QPointF point);
    void RotateLeft() { Rotate(-9000); }
    void RotateRight() { Rotate(9000); }
    void Cut();
    void AdjustBrightness();
    void SaveAsDrawing();
    void ToggleFit();
    void SetSelectionKind(bool lsize);
    void OnMouseDown(int button, float x, float y);
    void OnMouseMove(int buttons, float x, float y);
    void OnMouseUp(int button, float x, float y);

    // State for the owner and the tests.
    CLead* imageView() const { return m_image; }
    float zoomFactor() const { return m_factor; }
    int rotationAngle() const { return m_angle; }
    bool isModified() const { return m_modified != 0; }
    bool isFitted() const { return m_fit; }
    bool hasSelection() const { return m_selected; }
    QRectF selection() const { return m_sel; }  // bitmap pixels
    bool wasCut() const { return m_cut; }
    int photoCount() const { return m_photoCount; }
    QString statusText() const;
    QPushButton* button(int id) const;
    QAction* action(int id) const;

    // The picture written over path: the adjustments burnt in, metadata kept. 1 or 0.
    int SaveImage(const QString& path);

    // Ends the window as closing does: asks before overwriting a changed picture. False when it
    // stays open (a failed save).
    bool CloseWindow();

protected:
    // Runs the brightness dialog (tests answer it).
    virtual int RunBrightnessDialog(class CBrightnessDlg& dlg);
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rotate(long angle);
    void UpdateMenusAndButtons();
    void DropSelection();
    void ApplyAdjustmentDisplay();
    void LayoutImage();
    void CentreSmaller();
    void ShowZoomText();
    bool LoadPhoto();
    QPointF ToPicture(float x, float y) const;  // control -> picture-relative
    bool InsidePicture(QPointF p) const;

    QString m_path;
    bool m_drawingMode;
    qint32 m_photoId;
    int m_photoCount;
    DrawingHandler m_drawingHandler;

    QWidget* m_frame = nullptr;
    CLead* m_image = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_statusLabel = nullptr;
    QHash<int, QPushButton*> m_buttons;
    QHash<int, QAction*> m_actions;

    int m_angle = 0;
    QPointF m_clicked;  // bitmap pixels; (0,0) none
    bool m_hasClicked = false;
    int m_modified = 0;
    bool m_cut = false;
    bool m_loaded = false;
    bool m_fit = true;
    bool m_lsize = false;
    bool m_selected = false;
    QPointF m_down;
    QPointF m_anchor;
    bool m_dragging = false;
    float m_factor = 1.0f;
    QRectF m_sel;
    int m_intensity = 0;
    int m_contrast = 0;
    int m_gamma = 100;
};
