#pragma once
// CExifDateBulkSetter: the tools command "EXIF情報一括設定(&E)...": after a confirmation, the
// shooting date that the camera wrote into each photo file's EXIF information ("YYYY:MM:DD")
// becomes the photo information item 6 (撮影年月日) of every photo of the work, trash and
// unsorted photos included, overwriting what was entered; then it offers to make newly imported
// photos take the EXIF date as well. The photo files are only read.
//
// Photos whose file is missing, is not a JPEG file or holds no EXIF date keep their value. A
// date the photo database refuses is counted, and the end message says how many photos kept
// their old value instead of reporting completion. The photos are counted without a limit.
// Runs to its end on the UI thread with the wait window as its only feedback.
#include <QString>
#include <functional>

class CItemValueText;
class CVidavuDoc;
class CWorkPhotoStore;
class QWidget;

// What the setter takes of the open work.
struct ExifDateWork {
    QString albumFolder;
    CItemValueText* values = nullptr;  // writes item 6 (borrowed)
    // The import-date source (0 file date, 1 EXIF date, 2 none) and its change, which stores
    // the import preferences.
    std::function<int()> importDateSource;
    std::function<void(int)> setImportDateSource;
    QWidget* parent = nullptr;
};

class CExifDateBulkSetter {
public:
    explicit CExifDateBulkSetter(const ExifDateWork& work);
    // The open document and the main frame's store.
    CExifDateBulkSetter(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent);
    virtual ~CExifDateBulkSetter();

    // Confirmation, the pass and the offer; 1 (0 when the user said No).
    int Run();
    // The pass; the number of photos whose date could not be written (0 when all went in).
    int SetDatesFromExif();
    // The offer to take the EXIF date at import; 1.
    int OfferExifImportDate();

    // "year/month/day" without leading zeros.
    static QString DateText(int year, int month, int day);
    // The texts of the import-date sources as the preferences show them; empty for another value.
    static QString ImportDateSourceText(int source);

    // Photos read and written by the last pass (tests).
    int LastPhotoCount() const { return m_photoCount; }
    int LastWrittenCount() const { return m_written; }

private:
    ExifDateWork m_work;
    int m_photoCount = 0;
    int m_written = 0;
};
