/*
 * Normalises a typed folder path and, on request, creates a missing folder after asking the user.
 */
#include "folderpathedit.h"

#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "picturestrings.h"

CFolderPathEdit::CFolderPathEdit(QWidget* parent) : QLineEdit(parent) {}

void CFolderPathEdit::MakeTextFullPath()
{
    CFilePath path(text());
    path.MakeFullPath();
    setText(path.text());
}

void CFolderPathEdit::focusOutEvent(QFocusEvent* e)
{
    // Done before the base handler, which emits editingFinished, so that its receivers already
    // read the full path.
    MakeTextFullPath();
    QLineEdit::focusOutEvent(e);
}

int CFolderPathEdit::EnsureFolderExists(const QString& path, QWidget* parent)
{
    if (CFilePath(path).IsDirectory()) return 1;
    RegisterPictureStrings();
    if (MessageBoxId(IDS_FOLDER_NOT_FOUND_CREATE, MB_YESNO | MB_ICONQUESTION, {}, parent) != IDYES) return 0;
    if (CreateFolderPath(CFilePath(path))) return 1;
    // The caller gets the same 0 as after No, so the failure is told to the user here.
    MessageBoxId(IDS_FOLDER_CREATE_FAILED, MB_OK | MB_ICONERROR, {}, parent);
    return 0;
}

#include "moc_folderpathedit.cpp"
