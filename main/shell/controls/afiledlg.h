#pragma once
// The photo import's file dialog: opens at the size and place the previous one of the document
// was left at (600 x 600 centred on the desktop the first time), and hands its rectangle back
// to the document when it closes. The document keeps the rectangle in memory only; the dialog
// reaches it through the two functions given (empty functions: nothing is kept). The file list
// opens in list view (this platform's dialog has no thumbnail view). UI thread only.
#include <QFileDialog>
#include <functional>

class CAFileDlg : public QFileDialog {
    Q_OBJECT
public:
    using RectGetter = std::function<void(int*, int*, int*, int*)>;  // left, top, right, bottom
    using RectSetter = std::function<void(int, int, int, int)>;

    // open: an open dialog (else save); filter as "text (*.jpg)|..." or Qt's form.
    CAFileDlg(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter,
              QWidget* parent = nullptr, RectGetter getRect = {}, RectSetter setRect = {});

    // IDOK (1) or IDCANCEL (2).
    int DoModal();
    QRect placedRect() const { return m_placed; }

    static constexpr int kUnset = -99999;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    RectGetter m_getRect;
    RectSetter m_setRect;
    int m_width = 600;
    int m_height = 600;
    int m_left = kUnset;
    int m_top = kUnset;
    QRect m_placed;
};
