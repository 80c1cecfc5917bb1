#pragma once
// CXmlDataLinkImporter: the data link from another program's XML data set (its photo database,
// its input data and the photo files named there) into the open work; the album document runs
// it to take over old photo data of the kinds other than 1.
//
// A stand-in until the data link is built: Run touches nothing, neither the source folder nor the
// work, says so through the message-box function and answers 0 (failure), so that a caller
// follows its failure path (the old-data takeover leaves the old data in "OldPhotoData").
// One importer serves one run: construct, Run once, destroy. UI thread.
class CFilePath;

class CXmlDataLinkImporter {
public:
    CXmlDataLinkImporter() = default;
    virtual ~CXmlDataLinkImporter() = default;
    CXmlDataLinkImporter(const CXmlDataLinkImporter&) = delete;
    CXmlDataLinkImporter& operator=(const CXmlDataLinkImporter&) = delete;

    // As CDataLinkImporter::Run. Non-zero on success; the stand-in always answers 0.
    int Run(const CFilePath& sourceFolder, const CFilePath& targetFolder, int conversion);
};
