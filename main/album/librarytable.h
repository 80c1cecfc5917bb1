#pragma once
// A layout table of the user layout library or of the template library: the album's table class
// for that kind of row, opened on the library's table number instead. It reads and writes the
// same columns, so a layout's rows are read from a library and written into the album by the
// same record classes. The library must be open on the connection (OpenUserLibrary,
// OpenTemplateLibrary) before Open.
#include "cellinfotable.h"
#include "clsquorlan.h"
#include "framecellinfotable.h"
#include "framecrdinfotable.h"
#include "framesheetcrdinfotable.h"
#include "headerliteralinfotable.h"
#include "headersetinfotable.h"
#include "layoutinfotable.h"
#include "literaltextinfotable.h"
#include "picframelineinfotable.h"
#include "picturecrdinfotable.h"
#include "punchtable.h"
#include "rowcrdinfotable.h"
#include "sheetcrdinfotable.h"
#include "sizeinfotable.h"
#include "staticpicinfotable.h"
#include "textcrdinfotable.h"

template <class Table, int Library>
class CLibraryTable : public Table {
    static_assert(Library == quorlan::UserLibrary || Library == quorlan::TemplateLibrary, "a layout library");

public:
    explicit CLibraryTable(CAlbumDatabase* database) : Table(database)
    {
        this->m_tableNo = Library == quorlan::UserLibrary ? Table::kUserTable : Table::kTemplateTable;
    }
    ~CLibraryTable() override = default;
};

// The user library ("User/Layout2.pho", database 0).
using CUserSizeInfoTable = CLibraryTable<CSizeInfoTable, quorlan::UserLibrary>;
using CUserLayoutInfoTable = CLibraryTable<CLayoutInfoTable, quorlan::UserLibrary>;
using CUserFrameCrdInfoTable = CLibraryTable<CFrameCrdInfoTable, quorlan::UserLibrary>;
using CUserPunchTable = CLibraryTable<CPunchTable, quorlan::UserLibrary>;
using CUserLiteralTextInfoTable = CLibraryTable<CLiteralTextInfoTable, quorlan::UserLibrary>;
using CUserTextCrdInfoTable = CLibraryTable<CTextCrdInfoTable, quorlan::UserLibrary>;
using CUserPictureCrdInfoTable = CLibraryTable<CPictureCrdInfoTable, quorlan::UserLibrary>;
using CUserRowCrdInfoTable = CLibraryTable<CRowCrdInfoTable, quorlan::UserLibrary>;
using CUserHeaderSetInfoTable = CLibraryTable<CHeaderSetInfoTable, quorlan::UserLibrary>;
using CUserSheetCrdInfoTable = CLibraryTable<CSheetCrdInfoTable, quorlan::UserLibrary>;
using CUserCellInfoTable = CLibraryTable<CCellInfoTable, quorlan::UserLibrary>;
using CUserStaticPicInfoTable = CLibraryTable<CStaticPicInfoTable, quorlan::UserLibrary>;
using CUserFrameSheetCrdInfoTable = CLibraryTable<CFrameSheetCrdInfoTable, quorlan::UserLibrary>;
using CUserFrameCellInfoTable = CLibraryTable<CFrameCellInfoTable, quorlan::UserLibrary>;
using CUserPicFrameLineInfoTable = CLibraryTable<CPicFrameLineInfoTable, quorlan::UserLibrary>;
using CUserHeaderLiteralInfoTable = CLibraryTable<CHeaderLiteralInfoTable, quorlan::UserLibrary>;

// The template library ("Template/Template.PHO", database 3, read only).
using CTemplateSizeInfoTable = CLibraryTable<CSizeInfoTable, quorlan::TemplateLibrary>;
using CTemplateLayoutInfoTable = CLibraryTable<CLayoutInfoTable, quorlan::TemplateLibrary>;
using CTemplateFrameCrdInfoTable = CLibraryTable<CFrameCrdInfoTable, quorlan::TemplateLibrary>;
using CTemplatePunchTable = CLibraryTable<CPunchTable, quorlan::TemplateLibrary>;
using CTemplateLiteralTextInfoTable = CLibraryTable<CLiteralTextInfoTable, quorlan::TemplateLibrary>;
using CTemplateTextCrdInfoTable = CLibraryTable<CTextCrdInfoTable, quorlan::TemplateLibrary>;
using CTemplatePictureCrdInfoTable = CLibraryTable<CPictureCrdInfoTable, quorlan::TemplateLibrary>;
using CTemplateRowCrdInfoTable = CLibraryTable<CRowCrdInfoTable, quorlan::TemplateLibrary>;
using CTemplateHeaderSetInfoTable = CLibraryTable<CHeaderSetInfoTable, quorlan::TemplateLibrary>;
using CTemplateSheetCrdInfoTable = CLibraryTable<CSheetCrdInfoTable, quorlan::TemplateLibrary>;
using CTemplateCellInfoTable = CLibraryTable<CCellInfoTable, quorlan::TemplateLibrary>;
using CTemplateStaticPicInfoTable = CLibraryTable<CStaticPicInfoTable, quorlan::TemplateLibrary>;
using CTemplateFrameSheetCrdInfoTable = CLibraryTable<CFrameSheetCrdInfoTable, quorlan::TemplateLibrary>;
using CTemplateFrameCellInfoTable = CLibraryTable<CFrameCellInfoTable, quorlan::TemplateLibrary>;
using CTemplatePicFrameLineInfoTable = CLibraryTable<CPicFrameLineInfoTable, quorlan::TemplateLibrary>;
using CTemplateHeaderLiteralInfoTable = CLibraryTable<CHeaderLiteralInfoTable, quorlan::TemplateLibrary>;
