#pragma once
// The bulk setting of the photos' EXIF shooting dates (tools menu). The least the main frame
// needs until the delivery output is built: construct, Run, destroy; it reports itself.
class CExifDateBulkSetter {
public:
    void Run() {}
};
