#pragma once
// CDataLinkImporter: the data link from another program's saved work data (its album and its
// input data) into the open album; the album document runs it to take over old photo data of
// kind 1.
//
// A stand-in until the data link is built: Run touches nothing, neither the source folder nor the
// album, says so through the message-box function and answers 0 (failure), so that a caller
// follows its failure path (the old-data takeover leaves the old data in "OldPhotoData").
// One importer serves one run: construct, Run once, destroy. UI thread.
class CFilePath;
class CVidavuDoc;
class CWorkPhotoStore;
class QWidget;

class CDataLinkImporter {
public:
    CDataLinkImporter(CVidavuDoc*, CWorkPhotoStore*, QWidget* = nullptr) {}
    virtual ~CDataLinkImporter() = default;
    CDataLinkImporter(const CDataLinkImporter&) = delete;
    CDataLinkImporter& operator=(const CDataLinkImporter&) = delete;

    // The link from the source folder (the old data's folder) into the target folder (the
    // book's shared folder); conversion non-zero for the takeover of old data. Non-zero on
    // success; the stand-in always answers 0.
    int Run(const CFilePath& sourceFolder, const CFilePath& targetFolder, int conversion);
};
