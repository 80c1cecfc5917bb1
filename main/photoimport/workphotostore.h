#pragma once
// CWorkPhotoStore: the main frame's one store of the active standard's item definitions and the
// work's photo item values. The main frame keys it to the open document before every use.
//
// This is the least the main frame needs until photo import and the data links are built: the
// definitions (inherited) and the item values as texts over the album's "Photo.mdb" and
// "Construction.mdb" (from the application's pool, through the photo row store).
#include "frameplacement.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "photoitemrowstore.h"

#include <functional>
#include <memory>

class CPhotoSaveAsideStore;
class CTextItemEditDlg;
class CVidavuDoc;
class CWaitProgressDlg;

// One run of linked text rows of a frame's layout: the text box (from 1), its first and last
// row (from 1) and the link number as text.
struct FrameRowLink {
    int textBox = 0;
    int firstRow = 0;
    int lastRow = 0;
    QString link;
};

// What copying photo information into a frame's texts needs of the album.
class IFrameTextTarget {
public:
    virtual ~IFrameTextTarget() = default;
    // The photo placed in the frame (its picture 1); 0 when none.
    virtual qint32 FramePhotoId(qint32 frame) = 0;
    virtual QList<FrameRowLink> FrameRowLinks(qint32 frame) = 0;
    // Row `row` (from 1) of text box `textBox` takes the text.
    virtual void SetTextRow(qint32 frame, int textBox, int row, const QString& text) = 0;
};

// The options of a copy into album text rows (profile "XmlToAlbum", see CCopyToAlbumDataDlg).
struct AlbumLinkOptions {
    int inPhoto = 0;    // only frames whose picture 1 holds a file
    int withTitle = 0;  // each value preceded by its item name and ":"
    int leaveData = 0;  // the text boxes are not emptied first
    int sekoKanri = 0;  // construction values get their title line
};

class CWorkPhotoStore : public CItemDefinitionTable, public IFramePictureServices {
public:
    CWorkPhotoStore();
    ~CWorkPhotoStore() override;

    // The open album's data folder; empty while no album is open.
    void SetDataFolder(const QString& folder)
    {
        CItemDefinitionTable::SetDataFolder(folder);
        m_values.SetDataFolder(folder);
    }

    // Item values as texts over this store's definitions and data folder.
    CItemValueText* ItemValues() { return &m_values; }

    // A picture file as a new photo: the next PhotoID, the file name as item 1017, filed at the
    // end of the unsorted folders and then hidden until a later move files it. The PhotoID as
    // text; "-1" without the photo database.
    QString CreatePhotoRow(const QString& pictureFileName);
    // Link number n of the photo items album text rows can take (the n-th item, from 1, of
    // category 1 with a photo-information category and changeable): 1 or 2 by that category,
    // -1 past the last. A category-2 item is repeated repeatCount times (ids id, id+1, ...,
    // names N, N2, N3, ...): the caller passes the same counter to every call of one walk.
    int ResolveTextLinkValue(qint16& n, QString* itemName, QString* itemIdText, int* multiInput, int repeatCount, int& counter) const;
    // The item's name followed by ":", or empty when no link number gives the id.
    QString FindItemTitle(const QString& itemIdText, int repeatCount = 0) const;

    // Copies the photo information of the frame's photo into the frame's linked text rows: a
    // run of n rows takes the item's values 1 to n, one per row (an item with one value fills
    // the first row); a row whose value is empty keeps its text. Link numbers are read as the
    // album copy reads them (ItemValues). Non-zero when the frame was handled; 0 without a
    // target or without definitions.
    int CopyPhotoInfoToFrame(qint32 frame, IFrameTextTarget* target);

    // ---- Photo information into the linked text rows of album frames (workphotostore_link.cpp)
    // Rows of a frame's text boxes carry link numbers (the layout's "ＸＭＬ連携"); the copies write
    // the item values of the frame's photo into them through the text box's rich-text file: the
    // line of the row is replaced, the file saved, and the box's rows written from its lines (a
    // value of several lines pushes the rows below it down). Both copies first check 1 MiB of
    // free space on the album's drive (message 62574) and ask dialog 1120; the options are read
    // from the profile after it. The copy cannot be undone: a discard of the album takes it back.
    //
    // Command 33002 over the album view's selected frames (in that order). Batch link numbers: 9
    // to 17 are item 9's values n - 8, 100 to 999 item (n / 10) x 10's value (n mod 10) + 1, any
    // other number item n's value 1. 1 when it ran; 0 when the free-space check or the dialog
    // stopped it.
    int CopyLinkedItemsToFrames(CVidavuDoc& doc, const QList<qint32>& frames);
    // Command 33004 of the detail screen for one frame. Link numbers: the item n itself, 100 to
    // 999 the item with n's last digit 0, its values 1 to the run's row count. 1 when the frame
    // was handled; 0 when stopped, or when InPhoto excluded the frame.
    int CopyLinkedItemsToFrame(CVidavuDoc& doc, qint32 frame);
    // A picture file placed into a frame: its date (by the document's date source: 0 the file's
    // time, 1 its EXIF shooting date else the file's time, 2 none) goes into the rows linked to
    // "6" when datePaste is on and into the photo's item 6 when xmlCopy is on. Nothing when the
    // frame's layout has no linked rows or the file cannot be read.
    void PasteShootingDate(CVidavuDoc& doc, qint32 frame, const QString& pictureFile, int datePaste, int xmlCopy);
    // Every picture of the open album registered as a photo: picture 1 of each frame becomes a
    // new hidden photo, the frame's further pictures its reference figures, and the frame's
    // links name it. 1 (also without an album folder); 0 at the first picture that got no
    // PhotoID (frames before it keep theirs).
    int RegisterAlbumPictures(CVidavuDoc& doc);

    // The dialog-1120 question; replaceable for tools. True when the copy may run.
    std::function<bool()> confirmCopy;
    static AlbumLinkOptions ReadLinkOptions();

    // Construction management values ("幅 設計値 500 実測値 498") as a table: one line per name,
    // the name in 12 columns, the design value right-aligned in 11, the measured value in 12
    // (a missing one is "0"), each line ended by a line feed; with titleLine a header line first
    // and the last line feed dropped. Columns count code page 932 bytes.
    static QString FormatConstructionValues(const QString& text, bool titleLine);
    // The first n code page 932 bytes, never half a character.
    static QString TruncateBytes(const QString& text, int n);
    // The token from position on (separators: half- and full-width blanks, line breaks, tabs,
    // commas, semicolons), without trailing blanks; position moves to the separator after it.
    static QString NextToken(const QString& text, int& position);

    // The runs of linked rows of the frame's layout, read into the store; true when it has one.
    bool LoadFrameRowLinks(CVidavuDoc& doc, qint32 frame);
    const QList<FrameRowLink>& RowLinks() const { return m_rowLinks; }
    // Index of the first run with the link text, or -1.
    int FindRowLink(const QString& link) const;
    // The modeless progress window of a link (dialog 181); StepLinkProgress advances it.
    void ShowLinkProgress(int range);
    void StepLinkProgress();
    void CloseLinkProgress();
    CWaitProgressDlg* LinkProgress() const { return m_progress.get(); }

    // IFramePictureServices
    int RegisterSlotPicture(CVidavuDoc& doc, const QString& stored, const QString& linkText, int slot, const QString& source,
                            const QString& givenName, int sourceKnown, QStringList* importedNames) override;
    void RebuildTextRows(CVidavuDoc& doc, qint32 frame, int textBox) override;

private:
    bool confirmed();
    // Every text box file of a frame deleted (kept for a discard).
    void ClearFrameTextFiles(CVidavuDoc& doc, qint32 frame);
    // The editor's text saved to its file and written into the box's rows.
    void StoreEditorRows(CVidavuDoc& doc, qint32 frame, int textBox);
    // One run's value written into the loaded text box (fields split at tabs in the single copy).
    void WriteLinkedRows(const QString& value, const FrameRowLink& run, const QString& title, int sekoKanri, bool splitFields);
    // The item value of a single-frame link for the photo.
    QString SingleLinkValue(const QString& link, const QString& photoId, int rows);
    int FrameRepeatCount(CVidavuDoc& doc, qint32 frame) const;
    // Points the text engine at a text box's file and loads it; a file that cannot be loaded
    // leaves an empty text in the default font. True when loaded.
    bool LoadTextItem(const QString& path, const CPhotoSaveAsideStore* files = nullptr);

    CPhotoItemRowStore m_rows;
    CItemValueText m_values;
    QList<FrameRowLink> m_rowLinks;
    std::unique_ptr<CWaitProgressDlg> m_progress;
    std::unique_ptr<CTextItemEditDlg> m_editor;
    int m_framesWritten = 0;
};
