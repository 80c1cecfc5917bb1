#pragma once
// The data-link import of old photo data that the album document's takeover runs
// (OldDataHost::importOldData): kind 1 through CDataLinkImporter, every other kind through
// CXmlDataLinkImporter, from the old-data folder into the shared folder, with the conversion
// flag, into the open document's work. Non-zero on success, 0 on failure (the old data is then
// kept). convertOldAlbum: the application's conversion of an old album folder. UI thread.
#include <QString>
#include <functional>

class CVidavuDoc;
class CWorkPhotoStore;
class QWidget;

int RunOldDataImport(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent, int kind, const QString& oldFolder,
                     const QString& sharedFolder,
                     const std::function<int(const QString& folder, const QString& name)>& convertOldAlbum = {});
