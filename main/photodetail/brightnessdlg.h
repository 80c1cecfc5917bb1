#pragma once
// CBrightnessDlg: "明るさ" - brightness, contrast and gamma of a picture, previewed at once on a
// small copy of it. The dialog changes no file: the preview shows the values as display
// adjustments of its image view, and the caller reads the three values back after OK.
//
// Values: brightness and contrast -100..100 (0 neutral); gamma 0.01..5.00, kept as text with two
// decimals and as gamma x 100 (1..500, 100 neutral) on the bar and in the preview. Typed values
// out of range are corrected in the field at once (gamma once its text is complete).
//
// OK asks "明るさを変更します。よろしいですか？"; a gamma of exactly "0" is refused. Then
// ApplyToOwner gets the preview's picture (the picture itself; the values act as adjustments)
// and the dialog ends with OK. UI thread.
#include <QDialog>
#include <QImage>

class CLead;
class CNumEdit;
class QScrollBar;

class CBrightnessDlg : public QDialog {
    Q_OBJECT
public:
    // Scroll codes of OnHScroll.
    enum ScrollCode { SB_LINELEFT = 0, SB_LINERIGHT = 1, SB_PAGELEFT = 2, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
                      SB_THUMBTRACK = 5, SB_LEFT = 6, SB_RIGHT = 7, SB_ENDSCROLL = 8 };

    // source: the caller's picture (copied for the preview).
    CBrightnessDlg(const QImage& source, QWidget* owner);
    ~CBrightnessDlg() override;

    // Before exec: values out of range are ignored (the field keeps its value).
    void SetValues(int brightness, int contrast, int gamma100);
    // After exec: brightness, contrast, round(gamma text x 100).
    void GetValues(int* brightness, int* contrast, int* gamma100) const;

    // The handlers, callable by tests as the controls call them.
    void OnBrightnessChanged();
    void OnContrastChanged();
    void OnGammaChanged();
    void OnHScroll(int code, int trackPosition, QScrollBar* bar);

    CNumEdit* brightnessEdit() const { return m_brightnessEdit; }  // 1165
    CNumEdit* contrastEdit() const { return m_contrastEdit; }      // 1166
    CNumEdit* gammaEdit() const { return m_gammaEdit; }            // 1167
    QScrollBar* brightnessBar() const { return m_brightnessBar; }  // 1174
    QScrollBar* contrastBar() const { return m_contrastBar; }      // 1175
    QScrollBar* gammaBar() const { return m_gammaBar; }            // 1176
    CLead* preview() const { return m_preview; }                   // 1173

    void accept() override;

protected:
    // Gives the adjusted picture to the owner; the pane's subclass does nothing here.
    virtual void ApplyToOwner(const QImage& picture);
    void showEvent(QShowEvent* e) override;

signals:
    void pictureApplied(const QImage& picture);

private:
    void FitPreview();
    void FillControls();
    void ApplyPreview();
    void ChangeValueEdit(CNumEdit* edit, QScrollBar* bar, int* value);

    CNumEdit* m_gammaEdit;
    CNumEdit* m_contrastEdit;
    CNumEdit* m_brightnessEdit;
    QScrollBar* m_gammaBar;
    QScrollBar* m_contrastBar;
    QScrollBar* m_brightnessBar;
    CLead* m_preview;
    QString m_gammaText;
    QWidget* m_frame;
    int m_brightness = 0;
    int m_contrast = 0;
    QImage m_source;
    bool m_filling = false;
    bool m_initialised = false;
};

// The preview pane's form: the pane keeps its own picture and applies the values itself.
class CPreviewBrightnessDlg : public CBrightnessDlg {
    Q_OBJECT
public:
    using CBrightnessDlg::CBrightnessDlg;

protected:
    void ApplyToOwner(const QImage&) override {}
};
