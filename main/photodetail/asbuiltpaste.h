#pragma once
// The as-built paste: when the as-built photo control reports a paste, the inspection data goes
// into the photo on the detail screen - the small drawing (豆図) as one of its pictures, a table
// of the inspection values as its text rows (its album frame's text 1, or its own text file when
// it is placed in no frame) and a summary as its item 7 (施工管理値).
//
// CAsBuiltPasteSite is what the paste needs of the screen and the album; the detail screen's
// site answers it from CPhotoDetailDlg. UI thread only.
#include <QString>
#include <memory>

class C_Korbeth;
class CPhotoDetailDlg;
class QTextDocument;
class QWidget;

class CAsBuiltPasteSite {
public:
    virtual ~CAsBuiltPasteSite() = default;
    // Usable free bytes of the album folder's drive.
    virtual qint64 FreeSpace() = 0;
    virtual quint32 PhotoId() = 0;
    // Main image plus reference drawings of the photo.
    virtual int PictureCount(quint32 photo) = 0;
    virtual bool ShowsReferenceDrawings() = 0;
    virtual int CurrentSlot() = 0;
    // The album frame holding the photo (0 = none), its picture slots, the lines of its text 1.
    virtual qint32 FindFrame(quint32 photo) = 0;
    virtual int FramePictureSlots(qint32 frame) = 0;
    virtual int FrameTextLines(qint32 frame) = 0;
    virtual void SetFrameTextLine(qint32 frame, int line, const QString& text) = 0;
    // The rows a text takes in the frame's text 1 as the album draws it (a row per wrapped line);
    // *cut: a line is wider than the area. -1 when the frame's area is not known: a paragraph
    // is then counted as one row.
    virtual int FrameRowsTaken(qint32 /*frame*/, const QTextDocument& /*text*/, bool* /*cut*/) { return -1; }
    // The full path of the photo's (or frame's) text 1 file.
    virtual QString TextFilePath(quint32 photo) = 0;
    // Before a file of the album folder (full path) is written: the album keeps its saved state.
    virtual void PreUpdateFile(const QString& path) = 0;
    virtual void BeginUndoGroup(quint32 photo, int slot, const QString& label) = 0;
    virtual void EndUndoGroup(quint32 photo, int slot, const QString& label) = 0;
    // Adds the drawing file as a picture of the photo, or replaces the drawing the screen shows;
    // title: the drawing's title (empty: its file's name).
    virtual void StoreDrawing(quint32 photo, const QString& drawingPath, const QString& title) = 0;
    // Records the photo's pictures, text and item 7 for undo before they change.
    virtual void RecordForUndo(quint32 photo, int pictureCount) = 0;
    // The longest item 7 value in bytes; -1 when the item is not defined.
    virtual int SummaryLimit() = 0;
    virtual void SetSummary(quint32 photo, const QString& summary) = 0;
    // Posts UM_DETAILRELOAD to the screen (it reloads the text it shows).
    virtual void PostReload() = 0;
    virtual QWidget* Window() = 0;
};

class CAsBuiltPaste {
public:
    // Neither is owned; both outlive the paste.
    CAsBuiltPaste(CAsBuiltPasteSite* site, C_Korbeth* control) : m_site(site), m_control(control) {}
    // The whole paste (event 1 of the control).
    void Run();
    // Rows the paste needs for the current settings and points (0 when the count fails).
    int RowsNeeded() const;

    // The site of a detail screen.
    static std::unique_ptr<CAsBuiltPasteSite> MakeScreenSite(CPhotoDetailDlg* screen);

    // What a paste writes, read from the control before anything is written.
    struct PasteRows;

private:
    PasteRows readRows() const;
    // The rows the paste takes in the frame, its columns chosen so that each row stays one line
    // where it can (INT_MAX when a row cannot be drawn whole).
    int fitRows(qint32 frame, PasteRows* rows) const;
    void writeText(quint32 photo, qint32 frame, const PasteRows& rows);

    CAsBuiltPasteSite* m_site;
    C_Korbeth* m_control;
};
