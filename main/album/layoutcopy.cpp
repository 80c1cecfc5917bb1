// CLayoutInserter, the copy: a layout's rows read from the layout library or a page holder and
// written into the album's layout tables under a new album code.
#include "layoutinsert.h"

#include "albumdatabase.h"
#include "layoutcache.h"
#include "layouttableset.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint32 kFirstAlbumCode = 101;
constexpr qint32 kLastTemplateCode = 100;

// The loop variable is a copy, so the caller's list keeps its own layout codes while the written
// rows carry the album's. An empty list returns 1. The first failed AddNew or Update returns 0 and
// leaves the rows before it in the table; removeCopy takes them out later.
template <class Table, class Record>
int writeRows(Table& table, const QList<Record>& records, qint32 code)
{
    for (Record r : records) {
        r.layoutCode = code;
        if (!table.AddNew()) return 0;
        table.WriteRecord(r);
        if (!table.Update()) return 0;
    }
    return 1;
}

// A stored file name is used only below its folder: the layout program names a header picture
// like "\STPIC\SPL10101.png" below its user folder. Empty for a name that would lead out of the folder
// (".." parts, absolute or drive paths, NULs).
QString fileBelow(const QString& folder, const QString& name)
{
    // A colon is refused wherever it stands, which covers drive prefixes such as "C:".
    if (folder.isEmpty() || name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char(':'))) return {};
    QString rel = name;
    // Leading separators are dropped rather than refused, so "\STPIC\SPL10101.png" turns into
    // "STPIC/SPL10101.png" and is looked for below the folder.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    if (rel.isEmpty()) return {};
    // A doubled separator gives an empty part, so "a//b.png" is turned down just like
    // "a/../b.png".
    for (const QString& part : rel.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return {};
    return QDir::cleanPath(folder + QLatin1Char('/') + rel);
}
}  // namespace

// The two page lambdas hold the raw page index pointer, so the returned value must not be used
// after the document's page index is gone.
CLayoutAlbumSide AlbumSideOf(CVidavuDoc& doc)
{
    CLayoutAlbumSide side;
    side.albumFolder = doc.GetAlbumFolder();
    side.itemPrefix = doc.GetAlbumItemPath();
    side.albumCreated = doc.IsAlbumCreated();
    side.libraryPictureFolder = WritableProgramSubfolder(QStringLiteral("User"));
    CAlbumPageIndex* pages = doc.GetPageIndex();
    side.pageCount = [pages] { return pages->GetPageCount(); };
    side.pageLayout = [pages](int page) { return pages->GetPageLayout(page); };
    side.fileStore = doc.GetPhotoFileStore();
    return side;
}

CLayoutInserter::CLayoutInserter(CVidavuDoc& doc) : CLayoutInserter(*doc.GetLayoutCache(), AlbumSideOf(doc)) {}

CLayoutInserter::CLayoutInserter(CLayoutCache& cache, CLayoutAlbumSide side) : m_cache(cache), m_side(std::move(side)) {}

CLayoutInserter::~CLayoutInserter() = default;

// For the insert calls, where -1 is the failure result; failed() records the same reason for the
// calls that report failure as 0.
qint32 CLayoutInserter::fail(Failure failure)
{
    m_failure = failure;
    return -1;
}

int CLayoutInserter::failed(Failure failure)
{
    m_failure = failure;
    return 0;
}

// Tells whether a layout can be read, without writing to the album: the rows go into a local
// record that is dropped. Codes up to 100 are looked up in the template tables, 101 and above in
// the user tables.
int CLayoutInserter::CheckLibraryLayout(qint32 libraryCode)
{
    m_failure = NoFailure;
    std::unique_ptr<CLayoutTableSet> set;
    if (libraryCode <= kLastTemplateCode) set = std::make_unique<CTemplateLayoutTableSet>(m_cache.database());
    else set = std::make_unique<CUserLayoutTableSet>(m_cache.database());
    if (!set->Open()) return failed(LibraryNotOpened);
    CLayoutAllInfo info;
    const int read = readLibrary(*set, libraryCode, info);
    set->Close();
    return read ? 1 : failed(LayoutNotInLibrary);
}

// Returns the code of the layout to use: the new copy's, or that of an equal layout the album
// already had. It is -1 on failure, with the reason in m_failure, and 2 when the user declines the
// XML link question. The caller's asked flag is passed through to that question.
int CLayoutInserter::InsertFromLibrary(qint32 libraryCode, int& asked)
{
    CWaitCursor wait;
    m_failure = NoFailure;
    CLayoutAllInfo info;
    {
        std::unique_ptr<CLayoutTableSet> set;
        if (libraryCode <= kLastTemplateCode) set = std::make_unique<CTemplateLayoutTableSet>(m_cache.database());
        else set = std::make_unique<CUserLayoutTableSet>(m_cache.database());
        if (!set->Open()) return fail(LibraryNotOpened);
        const int read = readLibrary(*set, libraryCode, info);
        set->Close();
        if (!read) return fail(LayoutNotInLibrary);
    }
    // The template library ships without paper sizes: like the layout program, take the paper
    // of a template layout from the user library then.
    if (libraryCode <= kLastTemplateCode && info.paper.sizeCode != info.layout.sizeCode) {
        CAlbumDatabase* db = m_cache.database();
        // readLibrary sets the paper only when its code equals the layout's, so differing codes
        // here mean that none was found. If the user library cannot be opened or lacks the size
        // too, the insert goes on without a paper.
        if (db->OpenUserLibrary(WritableProgramSubfolder(QStringLiteral("User")), QStringLiteral("Layout2.pho"), 0)) {
            CUserSizeInfoTable sizes(db);
            CSizeInfo paper;
            if (sizes.Open() && sizes.FindSize(info.layout.sizeCode, paper) && paper.sizeCode == info.layout.sizeCode) info.paper = paper;
            sizes.Close();
            db->CloseUserLibrary(false);
        }
    }
    // writeLayout has already recorded why it failed, so -1 is returned directly and m_failure
    // stays as it is.
    const qint32 code = writeLayout(info, m_side.libraryPictureFolder);
    if (!code) return -1;
    return decide(code, asked, true);
}

// Unlike a library insert, this one is checked against page 1 only when the album has already been
// created; the search for an equal layout runs in both cases, provided the album has pages.
int CLayoutInserter::InsertFromHolder(const CLayoutAllInfo& info, int& asked)
{
    CWaitCursor wait;
    m_failure = NoFailure;
    const qint32 code = writeLayout(info, m_side.holderPictureFolder);
    if (!code) return -1;
    return decide(code, asked, m_side.albumCreated);
}

int CLayoutInserter::readLibrary(CLayoutTableSet& set, qint32 code, CLayoutAllInfo& info)
{
    // Only the code's own row: the next layout in key order is another layout.
    CLayoutInfoTable& layouts = *set.m_layouts;
    // SeekNotLess may stop on a greater code: with 57 absent and 60 present, a search for 57 lands
    // on 60, and IsLayoutCode then rejects it.
    if (!layouts.SeekNotLess({code}) || !layouts.IsLayoutCode(code)) return 0;
    layouts.ReadRecord(info.layout);
    // A paper the library does not hold leaves the album without it.
    CSizeInfo paper;
    if (set.m_sizes->FindSize(info.layout.sizeCode, paper) && paper.sizeCode == info.layout.sizeCode) info.paper = paper;
    // The results of these loads are not checked: once the layout row is found, the read counts as
    // successful whatever the detail tables hold.
    set.m_frames->LoadByLayout(code, info.frames);
    set.m_fixedTexts->LoadByLayout(code, info.fixedTexts);
    set.m_pictureSlots->LoadByLayout(code, info.pictureSlots);
    set.m_textSlots->LoadByLayout(code, info.textSlots);
    set.m_textRows->LoadByLayout(code, info.textRows);
    set.m_pictureLines->LoadByLayout(code, info.pictureLines);
    set.m_tableSlots->LoadByLayout(code, info.tableSlots);
    set.m_tableSlotCells->LoadByLayout(code, info.tableSlotCells);
    set.m_headers->LoadByLayout(code, info.headers);
    set.m_headerTables->LoadByLayout(code, info.headerTables);
    set.m_headerCells->LoadByLayout(code, info.headerCells);
    set.m_headerPictures->LoadByLayout(code, info.headerPictures);
    set.m_headerLabels->LoadByLayout(code, info.headerLabels);
    return 1;
}

// Writes the layout row first, because its new code goes into the detail rows that follow. Returns
// that code, or 0 after removing whatever had been written.
qint32 CLayoutInserter::writeLayout(const CLayoutAllInfo& info, const QString& pictureFolder)
{
    // Both members record what removeCopy has to undo. A kept copy leaves them filled, so without
    // this reset a later failed insert would delete the picture files and paper of the earlier
    // layout.
    m_copiedFiles.clear();
    m_addedPaper = 0;
    const qint32 code = WriteLayoutRow({info.layout});
    if (!code) return failed(WriteFailed);
    CLayoutCache& c = m_cache;
    // A record with size code 0 and no name stands for "no paper found" and must not become a row
    // in the size table.
    const bool noPaper = info.paper.sizeCode == 0 && info.paper.sizeName.isEmpty();
    // The && chain stops at the first table that fails, so no further rows are written for a copy
    // that is about to be removed.
    const bool written = (noPaper || WritePaperRow({info.paper})) && writeRows(c.m_frames, info.frames, code) &&
                         writeRows(c.m_literals, info.fixedTexts, code) && writeRows(c.m_pictures, info.pictureSlots, code) &&
                         writeRows(c.m_texts, info.textSlots, code) && writeRows(c.m_rows, info.textRows, code) &&
                         writeRows(c.m_pictureLines, info.pictureLines, code) &&
                         writeRows(c.m_frameTables, info.tableSlots, code) &&
                         writeRows(c.m_frameCells, info.tableSlotCells, code) && writeRows(c.m_headers, info.headers, code) &&
                         writeRows(c.m_headerTables, info.headerTables, code) &&
                         writeRows(c.m_headerCells, info.headerCells, code);
    if (!written) m_failure = WriteFailed;
    // The header pictures set their own failure.
    if (!written || !WriteHeaderPictures(info.headerPictures, code, pictureFolder) ||
        !(writeRows(c.m_headerLiterals, info.headerLabels, code) || failed(WriteFailed))) {
        removeCopy(code);
        return 0;
    }
    return code;
}

// Picks the code and writes one row from the first list entry. An empty table gives 101, a last
// code of 57 also gives 101, and a last code of 140 gives 141. Returns 0 on failure, which can
// never be a code given here.
qint32 CLayoutInserter::WriteLayoutRow(const QList<CLayoutInfo>& layouts)
{
    if (layouts.isEmpty()) return 0;
    CLayoutInfoTable& t = m_cache.m_layouts;
    qint32 code = kFirstAlbumCode;
    if (t.MoveLast()) {
        qint32 last = 0;
        if (!t.GetLong(QStringLiteral("レイアウトコード"), last)) return 0;
        code = std::max(kFirstAlbumCode, last + 1);
    }
    // Rows an older album left under the code without a layout row would meet the copy's keys.
    m_cache.RemoveLayoutRows(code);
    CLayoutInfo row = layouts.first();
    row.layoutCode = code;
    if (!t.AddNew()) return 0;
    t.WriteRecord(row);
    return t.Update() ? code : 0;
}

// A paper the album already holds under a name is kept as it is, even if the incoming record
// differs, because other layouts may refer to the same size code.
int CLayoutInserter::WritePaperRow(const QList<CSizeInfo>& papers)
{
    if (papers.isEmpty()) return 1;
    const CSizeInfo& paper = papers.first();
    CSizeInfoTable& t = m_cache.m_sizes;
    if (t.SeekEqual({paper.sizeCode})) {
        QString name;
        t.GetString(QStringLiteral("サイズ名"), name);
        if (!name.isEmpty()) return 1;
        // A nameless row of the code is filled in rather than met by a second row of its key.
        if (!t.Edit()) return 0;
    } else if (!t.AddNew()) {
        return 0;
    } else {
        // Set only for a row that is new to the album. A row that was merely filled in was there
        // before the copy, so removeCopy must leave it.
        m_addedPaper = paper.sizeCode;
    }
    t.WriteRecord(paper);
    if (t.Update()) return 1;
    // Nothing was added after all, so removeCopy must not look for this paper.
    m_addedPaper = 0;
    return 0;
}

// Copies each picture file into the album folder under a name built from the row's key, then
// writes the row with that name. A picture whose source file is not found keeps its stored name
// and still gets its row.
int CLayoutInserter::WriteHeaderPictures(const QList<CStaticPicInfo>& pictures, qint32 code, const QString& sourceFolder)
{
    for (CStaticPicInfo r : pictures) {
        r.layoutCode = code;
        const QString source = fileBelow(sourceFolder, r.fileName);
        if (!source.isEmpty() && QFileInfo(source).isFile()) {
            const QString suffix = QFileInfo(r.fileName).suffix();
            // Code 101, left-right type 1, header 2, index 3 and a png source give the item prefix
            // followed by "_AH10110203.png". pictureKey rebuilds the part up to the layout code,
            // so both must change together.
            const QString name = m_side.itemPrefix + QStringLiteral("_AH") + QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')) +
                                 QString::number(r.leftRight) + QStringLiteral("%1").arg(r.headerNo, 2, 10, QLatin1Char('0')) +
                                 QStringLiteral("%1").arg(r.indexNo, 2, 10, QLatin1Char('0')) +
                                 (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            if (m_side.albumFolder.isEmpty()) return failed(PictureCopyFailed);
            const QString target = QDir(m_side.albumFolder).filePath(name);
            // The store is told before the target is touched; if it returns 0, the copy stops with
            // any existing file still in place.
            if (m_side.fileStore && !m_side.fileStore->PreUpdateFile(target)) return failed(PictureCopyFailed);
            // QFile::copy does not overwrite, so a file left under this name has to go first.
            if (QFileInfo::exists(target)) QFile::remove(target);
            if (!QFile::copy(source, target)) return failed(PictureCopyFailed);
            // Listed only after a successful copy, so that removeCopy deletes just the files this
            // copy has written.
            m_copiedFiles << target;
            r.fileName = name;
        }
        CStaticPicInfoTable& t = m_cache.m_headerPictures;
        if (!t.AddNew()) return failed(WriteFailed);
        t.WriteRecord(r);
        if (!t.Update()) return failed(WriteFailed);
    }
    return 1;
}

// Undoes a copy that failed, was refused or declined, or equals an older layout: its rows, its
// picture files and the paper row it added. It relies on the members filled since the last
// writeLayout, so it must run before another layout is written.
void CLayoutInserter::removeCopy(qint32 code)
{
    m_cache.RemoveLayoutRows(code);
    for (const QString& f : std::as_const(m_copiedFiles)) QFile::remove(f);
    // Emptied along with m_addedPaper, so a second call cannot delete the same things again.
    m_copiedFiles.clear();
    if (m_addedPaper && m_cache.m_sizes.SeekEqual({m_addedPaper})) m_cache.m_sizes.Delete();
    m_addedPaper = 0;
}
