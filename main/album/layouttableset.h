#pragma once
// The sixteen tables of one layout library (the user library "User/Layout2.pho" or the template
// library "Template/Template.PHO"), opened on the album database connection for one layout copy.
// Members in the order of the copy. The tables are owned; the connection is not.
//
// Open opens the library, then every table: 1 when the library and every table opened, else 0
// (what did open is closed again). Close closes the tables and the library without keeping
// anything (the copy only reads). The destructor closes. Main thread only.
#include "librarytable.h"

#include <QList>
#include <memory>

class CAlbumDatabase;

class CLayoutTableSet {
public:
    explicit CLayoutTableSet(CAlbumDatabase* database);
    virtual ~CLayoutTableSet();
    CLayoutTableSet(const CLayoutTableSet&) = delete;
    CLayoutTableSet& operator=(const CLayoutTableSet&) = delete;

    virtual int Open();
    virtual int Close();

    std::unique_ptr<CLayoutInfoTable> m_layouts;            // 1
    std::unique_ptr<CSizeInfoTable> m_sizes;                // 2
    std::unique_ptr<CHeaderSetInfoTable> m_headers;         // 3
    std::unique_ptr<CLiteralTextInfoTable> m_fixedTexts;    // 4
    std::unique_ptr<CPunchTable> m_punches;                 // 5 (opened, never copied)
    std::unique_ptr<CFrameCrdInfoTable> m_frames;           // 6
    std::unique_ptr<CSheetCrdInfoTable> m_headerTables;     // 7
    std::unique_ptr<CCellInfoTable> m_headerCells;          // 8
    std::unique_ptr<CStaticPicInfoTable> m_headerPictures;  // 9
    std::unique_ptr<CPictureCrdInfoTable> m_pictureSlots;   // 10
    std::unique_ptr<CPicFrameLineInfoTable> m_pictureLines; // 11
    std::unique_ptr<CTextCrdInfoTable> m_textSlots;         // 12
    std::unique_ptr<CRowCrdInfoTable> m_textRows;           // 13
    std::unique_ptr<CFrameSheetCrdInfoTable> m_tableSlots;  // 14
    std::unique_ptr<CFrameCellInfoTable> m_tableSlotCells;  // 15
    std::unique_ptr<CHeaderLiteralInfoTable> m_headerLabels;// 16

protected:
    QList<CLayoutRecordset*> tables() const;
    // Opens and closes the library itself.
    virtual bool openLibrary() = 0;
    virtual void closeLibrary() = 0;

    CAlbumDatabase* m_database;  // not owned
    bool m_open = false;
};

class CUserLayoutTableSet : public CLayoutTableSet {
public:
    explicit CUserLayoutTableSet(CAlbumDatabase* database);
    ~CUserLayoutTableSet() override;

protected:
    bool openLibrary() override;
    void closeLibrary() override;
};

class CTemplateLayoutTableSet : public CLayoutTableSet {
public:
    explicit CTemplateLayoutTableSet(CAlbumDatabase* database);
    ~CTemplateLayoutTableSet() override;

protected:
    bool openLibrary() override;
    void closeLibrary() override;
};
