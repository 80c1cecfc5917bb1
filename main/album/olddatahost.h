#pragma once
// What the takeover of old photo data (CVidavuDoc::ConvertOldPhotoData) needs of the program
// around the document: the application supplies it once (CVidavuDoc::SetOldDataHost), tests
// supply their own. A member left empty answers "not there": no shared folder, nothing opened,
// no photo ids, no other copy running. UI thread only.
#include <QString>
#include <functional>

struct OldDataHost {
    std::function<QString()> sharedFolder;
    // The application's conversion of an old album folder (folder, name) into the current form
    // (kind 3); 1 converted.
    std::function<int(const QString& folder, const QString& name)> convertOldAlbumData;
    std::function<bool(const QString& infoFile)> openDocumentFile;  // true opened
    std::function<bool()> loadPhotoIds;  // the main frame is there and read the work's photo ids
    // The data-link import of the kind from the old-data folder into the shared folder (the
    // photo import's importers); non-zero on success. Empty: the import is not available.
    std::function<int(int kind, const QString& oldFolder, const QString& sharedFolder)> importOldData;
    std::function<bool()> anotherInstanceRunning;
    std::function<void()> closeMainWindow;
    std::function<void(int command)> postCommand;
};
