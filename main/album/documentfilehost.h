#pragma once
// What the album document's file commands (new album, import, conversion, close, save, save as,
// the recent albums) need of the program around the document: the application object supplies
// it once (CVidavuDoc::SetFileCommandHost), tests supply their own. A member left empty answers
// "nothing there": no shared folder, no other copy running, the program not started, a file
// dialog cancelled. UI thread only.
#include <QString>
#include <QStringList>
#include <functional>

struct DocumentFileHost {
    std::function<QString()> sharedFolder;                   // the book's shared folder
    std::function<bool(const QString&)> openDocumentFile;    // the application's opening; true opened
    std::function<bool()> anotherInstanceRunning;            // another copy of the program runs
    std::function<void()> closeMainWindow;                   // the program ends (SC_CLOSE posted)
    std::function<void()> clearStartFlags;                   // the application's two start flags
    std::function<bool()> converting;                        // the old-data conversion runs
    std::function<qint32()> oldDataStandardId;               // the standard of the old input data
    std::function<int()> loadPhotoIds;                       // the main frame's photo ids; 0 failed
    std::function<void()> activateAlbumView;
    std::function<void(int)> showPage;                       // the album view's top page
    // The file dialogs: the album file to import (start folder given) and the save-as target
    // (proposed name given); empty when cancelled.
    std::function<QString(const QString&)> chooseAlbumToImport;
    std::function<QString(const QString&)> chooseSaveAsPath;
    // Starts a program on its own, the program and every argument handed over as they are
    // (no shell); true when it started.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
};
