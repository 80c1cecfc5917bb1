#pragma once
// A file dialog with a fixed caption, used to pick a delivered data set by its index file; the
// file-name and file-type fields can be switched off. When it is gone the current folder is the
// program's folder again. UI thread only.
#include <QFileDialog>

class CADirDlg : public QFileDialog {
    Q_OBJECT
public:
    CADirDlg(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter, QWidget* parent = nullptr);
    ~CADirDlg() override;

    void EnableNameField(bool on) { m_nameField = on; }
    void EnableTypeField(bool on) { m_typeField = on; }
    // A non-empty caption of up to 259 characters.
    void SetCaption(const QString& caption);
    int DoModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_nameField = true;
    bool m_typeField = true;
    QString m_caption;
};
