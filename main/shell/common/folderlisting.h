#pragma once
// The names of a folder read once for a run of checks that each list it.

// While one lives (an opening lists the work's folder, which holds every photo, for each of its
// checks), each folder is read once and its names kept for as long as the folder's entries stay
// as they were; a folder changed since (by anyone) is read again.
class FolderListingReading {
public:
    FolderListingReading();
    ~FolderListingReading();
    FolderListingReading(const FolderListingReading&) = delete;
    FolderListingReading& operator=(const FolderListingReading&) = delete;
};
