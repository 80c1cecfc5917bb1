#pragma once
// CPAFileDlg: the file dialog of the album open command with a preview pane on its left: while
// the user moves through the files, the pane shows the chosen album's first page drawn small
// (through the page preview the program installs), else the album's thumbnail picture
// ("thumb.jpg" in the folder of a ".pex"), and is cleared for anything else. UI thread only.
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <functional>

class CPAFileDlg : public QFileDialog {
    Q_OBJECT
public:
    // The preview static (control 1070): a picture fitted and centred, "プレビュー" without one.
    class PreviewPane : public QFrame {
    public:
        explicit PreviewPane(QWidget* parent = nullptr);
        void SetImage(const QImage& image);
        void ClearPicture() { SetImage(QImage()); }
        bool HasPicture() const { return !m_image.isNull(); }
        const QImage& Image() const { return m_image; }
        QSize sizeHint() const override { return {220, 300}; }

    protected:
        void paintEvent(QPaintEvent* e) override;

    private:
        QImage m_image;
    };

    // open: an open dialog (else save); flags: the open command's 0x1846 (path and file must
    // exist, read-only hidden, overwrite prompt); filter in the "name|*.ext|...||" form.
    CPAFileDlg(bool open, const QString& defaultExtension, const QString& fileName, unsigned flags, const QString& filter,
               QWidget* parent = nullptr);
    ~CPAFileDlg() override;

    // Draws an album's first page into a picture no larger than size; a null picture when the
    // path names no album that can be drawn. Installed once by the program (the album view draws
    // the pages); without it only thumbnails are shown.
    using PagePreview = std::function<QImage(const QString& albumFile, const QSize& size)>;
    static void SetPagePreview(PagePreview preview);

    // IDOK or IDCANCEL.
    int DoModal();
    QString GetPathName() const;
    PreviewPane* preview() const { return m_preview; }

    // The current path changed: the preview follows it.
    void OnFileNameChange(const QString& path);

private:
    PreviewPane* m_preview;
    QString m_current;
};
