#pragma once
// The data-link import of old photo data that the album document's takeover runs
// (OldDataHost::importOldData): kind 1 through CDataLinkImporter, every other kind through
// CXmlDataLinkImporter, from the old-data folder into the shared folder, with the conversion
// flag. The importer's result: non-zero on success, 0 on failure (the importers are stand-ins
// for now and always fail, leaving everything as it was). UI thread.
#include <QString>

int RunOldDataImport(int kind, const QString& oldFolder, const QString& sharedFolder);
