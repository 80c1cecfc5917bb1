/*
 * Opens and closes one layout library and its tables as a single unit. The base class holds the
 * tables, walks them through one list and leaves opening and closing the library itself to two
 * virtual calls. Each derived class fills the table members in its constructor, so that list holds
 * usable pointers only after construction is complete. m_open records that the library was opened,
 * which makes a repeated Open or Close return 1 without further work.
 */
#include "layouttableset.h"

#include "albumdatabase.h"
#include "programfolder.h"

#include <QDir>

CLayoutTableSet::CLayoutTableSet(CAlbumDatabase* database) : m_database(database) {}

CLayoutTableSet::~CLayoutTableSet() = default;

QList<CLayoutRecordset*> CLayoutTableSet::tables() const
{
    return {m_layouts.get(),        m_sizes.get(),        m_headers.get(),      m_fixedTexts.get(),
            m_punches.get(),        m_frames.get(),       m_headerTables.get(), m_headerCells.get(),
            m_headerPictures.get(), m_pictureSlots.get(), m_pictureLines.get(), m_textSlots.get(),
            m_textRows.get(),       m_tableSlots.get(),   m_tableSlotCells.get(), m_headerLabels.get()};
}

int CLayoutTableSet::Open()
{
    if (m_open) return 1;
    if (!openLibrary()) return 0;
    // Set before the tables are opened, because Close returns at once while it is false and a
    // failing table would then leave the library open.
    m_open = true;
    for (CLayoutRecordset* t : tables()) {
        // A library without one of the tables would give an incomplete copy.
        if (!t->Open()) {
            Close();
            return 0;
        }
    }
    return 1;
}

int CLayoutTableSet::Close()
{
    if (!m_open) return 1;
    // The tables go first, while the library they belong to is still open.
    for (CLayoutRecordset* t : tables()) t->Close();
    closeLibrary();
    m_open = false;
    return 1;
}

namespace {
// The library number is a template argument because CLibraryTable picks its table number from it
// at compile time.
template <class Set, template <class, int> class Lib, int Number>
void makeTables(Set& s, CAlbumDatabase* db)
{
    s.m_layouts = std::make_unique<Lib<CLayoutInfoTable, Number>>(db);
    s.m_sizes = std::make_unique<Lib<CSizeInfoTable, Number>>(db);
    s.m_headers = std::make_unique<Lib<CHeaderSetInfoTable, Number>>(db);
    s.m_fixedTexts = std::make_unique<Lib<CLiteralTextInfoTable, Number>>(db);
    s.m_punches = std::make_unique<Lib<CPunchTable, Number>>(db);
    s.m_frames = std::make_unique<Lib<CFrameCrdInfoTable, Number>>(db);
    s.m_headerTables = std::make_unique<Lib<CSheetCrdInfoTable, Number>>(db);
    s.m_headerCells = std::make_unique<Lib<CCellInfoTable, Number>>(db);
    s.m_headerPictures = std::make_unique<Lib<CStaticPicInfoTable, Number>>(db);
    s.m_pictureSlots = std::make_unique<Lib<CPictureCrdInfoTable, Number>>(db);
    s.m_pictureLines = std::make_unique<Lib<CPicFrameLineInfoTable, Number>>(db);
    s.m_textSlots = std::make_unique<Lib<CTextCrdInfoTable, Number>>(db);
    s.m_textRows = std::make_unique<Lib<CRowCrdInfoTable, Number>>(db);
    s.m_tableSlots = std::make_unique<Lib<CFrameSheetCrdInfoTable, Number>>(db);
    s.m_tableSlotCells = std::make_unique<Lib<CFrameCellInfoTable, Number>>(db);
    s.m_headerLabels = std::make_unique<Lib<CHeaderLiteralInfoTable, Number>>(db);
}
}  // namespace

CUserLayoutTableSet::CUserLayoutTableSet(CAlbumDatabase* database) : CLayoutTableSet(database)
{
    makeTables<CLayoutTableSet, CLibraryTable, quorlan::UserLibrary>(*this, database);
}

// Close must run here: in the base destructor closeLibrary would no longer reach this class's
// override.
CUserLayoutTableSet::~CUserLayoutTableSet() { Close(); }

bool CUserLayoutTableSet::openLibrary()
{
    // A null connection ends here as false, so m_open stays false and closeLibrary is not reached
    // with a null pointer.
    return m_database &&
           m_database->OpenUserLibrary(WritableProgramSubfolder(QStringLiteral("User")), QStringLiteral("Layout2.pho"), 0);
}

void CUserLayoutTableSet::closeLibrary() { m_database->CloseUserLibrary(false); }

CTemplateLayoutTableSet::CTemplateLayoutTableSet(CAlbumDatabase* database) : CLayoutTableSet(database)
{
    makeTables<CLayoutTableSet, CLibraryTable, quorlan::TemplateLibrary>(*this, database);
}

CTemplateLayoutTableSet::~CTemplateLayoutTableSet() { Close(); }

bool CTemplateLayoutTableSet::openLibrary()
{
    return m_database && m_database->OpenTemplateLibrary(QDir(ProgramFolder()).filePath(QStringLiteral("Template")), 0);
}

void CTemplateLayoutTableSet::closeLibrary() { m_database->CloseTemplateLibrary(false); }
