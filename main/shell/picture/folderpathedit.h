#pragma once
// CFolderPathEdit: an edit field for a folder path. Whatever was typed becomes a full,
// canonical path when the field loses the focus. UI thread.
#include <QLineEdit>

class CFolderPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFolderPathEdit(QWidget* parent = nullptr);

    // 1 when path is an existing folder. Otherwise asks 62450 (Yes/No); Yes creates it with its
    // parents and returns 1, or shows 62460 and returns 0; No returns 0.
    static int EnsureFolderExists(const QString& path, QWidget* parent = nullptr);

    // What losing the focus does (the text made a full path).
    void MakeTextFullPath();

protected:
    void focusOutEvent(QFocusEvent* e) override;
};
