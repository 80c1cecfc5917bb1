#pragma once
// CLead: the image view of the photo dialogs (preview pane, photo edit window, brightness
// dialog). It holds one picture and shows it fitted, at a zoom or at a display rectangle the
// caller sets, with display-only brightness, contrast and gamma; it changes the picture itself
// by rotation, brightness, contrast, gamma and crop; it draws a rubber band and reports the
// mouse. The calls keep the names the dialogs use (GetProp01, SetProp9A ...); each is also
// described by what it does. Drawing is QPainter only. UI thread.
//
// Picture handles: a held picture has a non-zero handle (GetProp01); 0 = none. The second
// picture (GetProp6A) is what the crop sequence works through: setting it to the held picture's
// handle while a region is set copies the region; setting the held picture to the second's
// handle makes that copy the picture.
#include <QImage>
#include <QRectF>
#include <QWidget>

class CDecodeShare;

class CLead : public QWidget {
    Q_OBJECT
public:
    enum PaintSizeMode : short { kPaintNormal = 0, kPaintFit = 3, kPaintZoom = 4 };

    explicit CLead(QWidget* parent = nullptr);
    ~CLead() override;

    // --- Picture ---
    long GetProp01() const { return m_image.isNull() ? 0 : m_handle; }
    void SetProp01(long handle);  // 0 clears; the second picture's handle takes that picture
    long GetProp6A() const { return m_second.isNull() ? 0 : m_secondHandle; }
    void SetProp6A(long handle);  // 0 clears; the held picture's handle copies it (its region)
    void SetProp69(short) {}
    void SetProp6B(bool) {}
    // Picture-sized copies (a turn, an adjustment burnt in, a region copied) are made only while
    // the process's memory budget (decodebudget.h) has room for them; a change refused leaves the
    // picture as it was and says why (ChangeFailure), and its call returns a negative code.
    // Loads a file in its viewing orientation; bits 0 keeps the stored depth, otherwise the
    // picture is converted (24: colour). 0 on success, a negative code when it cannot be read.
    short Load(const QString& file, short bits = 0, long page = 0, long pages = 1);
    // Takes a picture given by the caller (a rendered drawing, the brightness dialog's preview).
    void SetPicture(const QImage& image, int formatCode = 0, int bits = 24);
    const QImage& Picture() const { return m_image; }
    // The picture was loaded reduced (a photo above kMaxEditablePixels, picturefile.h): it is
    // shown, never saved; the size of the photo it stands for, else invalid.
    QSize ReducedFrom() const { return m_reducedFrom; }
    // Why the last Load of a file failed (PictureFailureText, picturefile.h); empty after one that
    // did not.
    QString LoadFailure() const { return m_loadFailure; }
    // It was loaded reduced because the memory limit had no room for it whole now (not for its
    // size): it may be loaded whole later.
    bool ReducedForRoom() const { return m_reducedForRoom; }
    // Why the last change of the picture (a turn, an adjustment burnt in, a region copied) was
    // refused, the picture left as it was: the memory limit has no room for the new picture beside
    // it (CDecodeBudget::RefusalText). Empty after one that was made.
    QString ChangeFailure() const { return m_changeFailure; }
    // The longest side such a picture is shown at.
    static constexpr int kReducedPictureSide = 4096;
    // Saves in the format code (98 JPEG, 6 BMP, ...) with the bits and quality factor; 0 on
    // success, a negative code otherwise.
    short Save(const QString& file, short format, short bits, short quality, short flag = 0);
    float GetBitmapWidth() const { return float(m_image.width()); }
    float GetBitmapHeight() const { return float(m_image.height()); }
    float GetProp28() const { return float(m_fileSize.width()); }   // size of the loaded file
    float GetProp29() const { return float(m_fileSize.height()); }
    short GetProp2A() const { return short(m_fileBits); }           // bits of the loaded file
    short GetProp2B() const { return short(m_fileFormat); }         // format code of the file

    // --- Display ---
    void SetProp9A(short mode);  // 3 fit, 4 zoom by GetProp9B, 0 the display rectangle as set
    short GetProp9A() const { return m_mode; }
    float GetProp9B() const { return m_zoom; }
    void SetProp9B(float percent);
    float GetDstLeft() const { return float(m_dst.left()); }
    float GetDstTop() const { return float(m_dst.top()); }
    float GetDstWidth() const { return float(m_dst.width()); }
    float GetDstHeight() const { return float(m_dst.height()); }
    void SetDstLeft(float v);
    void SetDstTop(float v);
    void SetDstWidth(float v);
    void SetDstHeight(float v);
    // The clip rectangle the display is painted through (in the view's pixels).
    void SetProp19(float v);
    void SetProp1A(float v);
    void SetProp1B(float v);
    void SetProp1C(float v);
    float GetProp3C() const { return float(width()); }  // client width and height
    float GetProp3D() const { return float(height()); }
    float GetPropE2() const { return 0.0f; }           // no border of its own
    void SetPropA6(long) {}
    void SetPropA7(short) {}
    // Display-only adjustments: brightness and contrast as the dialog value x 10 (-1000 to
    // 1000), gamma in hundredths (100 = unchanged; 1 to 500).
    void SetPropAE(short brightness);
    void SetPropAC(short contrast);
    void SetPropAD(short gamma);
    short GetPropAE() const { return m_brightness; }
    short GetPropAC() const { return m_contrast; }
    short GetPropAD() const { return m_gamma; }
    void SetProp11F(bool autoRepaint);
    short ForceRepaint();

    // --- Changes of the picture ---
    short Invoke12C(short contrast);    // contrast x 10
    short Invoke132(short brightness);  // brightness x 10
    short Invoke148(short gamma);       // gamma in hundredths
    // Rotates by angle in hundredths of a degree; quarter turns exactly, others on a canvas
    // grown to hold the whole picture (flag 1) or of the old size, filled with fill (0xBBGGRR).
    short Invoke141(long angle, short flag, long fill);
    // Sets the crop region in picture pixels; Invoke185 drops it.
    short Invoke18D(double left, double top, double width, double height, short flag = 1);
    short Invoke185();
    QRectF Region() const { return m_region; }
    // Takes a device-dependent bitmap: here a picture the caller made.
    short Invoke155(const QImage& image);
    // Draws the rubber band at the rectangle (view pixels) until the next repaint of the picture.
    short Invoke1AE(float left, float top, float width, float height);

    // The display brightness, contrast and gamma applied to one value 0..255.
    static int AdjustedValue(int value, int brightness, int contrast, int gamma);

signals:
    // Mouse over the view: button (Qt::MouseButton), keyboard modifiers, position in view pixels.
    void MouseDown(int button, int modifiers, float x, float y);
    void MouseMove(int button, int modifiers, float x, float y);
    void MouseUp(int button, int modifiers, float x, float y);
    void DblClick();
    void Wheel(int delta, float x, float y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void layoutPicture();
    void changed();
    void drawAdjusted(QPainter& p) const;
    short applyToPicture(int brightness, int contrast, int gamma);
    bool roomFor(CDecodeShare& share, qint64 bytes);

    QImage m_image;
    QImage m_second;
    long m_handle = 0;
    long m_secondHandle = 0;
    QSize m_fileSize;
    QSize m_reducedFrom;
    QString m_loadFailure;
    QString m_changeFailure;
    bool m_reducedForRoom = false;
    int m_fileBits = 0;
    int m_fileFormat = 0;
    short m_mode = kPaintFit;
    float m_zoom = 100.0f;
    QRectF m_dst;
    QRectF m_clip;
    bool m_clipSet = false;
    short m_brightness = 0;
    short m_contrast = 0;
    short m_gamma = 100;
    bool m_autoRepaint = true;
    QRectF m_region;
    QRectF m_band;
    // The display adjustments applied to the part in view at the size it is drawn (never a copy
    // of the whole picture), and the part of the picture it was made from.
    mutable QImage m_adjusted;
    mutable QRect m_adjustedFrom;
    mutable bool m_adjustedValid = false;
};
