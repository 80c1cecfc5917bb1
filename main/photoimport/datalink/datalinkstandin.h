#pragma once
// What the data-link importers' stand-ins share until the data link is built.
class CFilePath;

namespace datalink {

// Tells the user that the data link cannot run yet and that the source data stays as it is
// (information box naming the folder).
void ShowNotAvailable(const CFilePath& sourceFolder);
// The same for the data link command, which has no source chosen yet.
void ShowNotAvailable();

}  // namespace datalink
