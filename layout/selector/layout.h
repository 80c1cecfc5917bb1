#pragma once
// The layout program's one object over its layout databases: the user layout library
// "User/Layout2.pho" (component database 0, tables 0-8) and the template library
// "Template/Template.PHO" (database 3, tables 52-60), reached through the program's one
// database component (LayoutQuorlan).
//
// Lifecycle: OpenLayoutDB (download from the server through ZaVE, bring an older file up to date,
// open both databases and the eighteen tables) ... CloseLayoutDB (close, then upload when
// something was saved and release the cross-user lock). SetLayoutDBLock asks for the lock once a
// run, before anything is changed.
//
// Several programs and users: beside the library, "Layout2.pho.base" names the server copy it
// came from (or was last sent as) and "Layout2.pho.unsent" marks a save not yet on the server
// (written before the save's commit). The lock is given only on the copy last read, and nothing
// is sent over a server copy another user saved since: an unsent save is then kept aside in
// "User/未送信/<time>" at the next start and the user told. A second program started on the same
// program folder reads a private copy of the library and changes nothing.
//
// Between these: the list of layouts (templates, then user layouts), the current layout and its
// loaded records (paper, punch holes, literals, frames with picture slots, text boxes and rows)
// read through cursors in twips scaled by Rate, and the writers and the delete of user layouts.
//
// Messages go through MessageBoxEx. Main thread only.
#include "clsquorlan.h"
#include "layouttables.h"
#include "picturestates.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLockFile;
class QThread;
struct KeptSetCache;
namespace layoutkept::testing {
// Called as the read of each kept set begins, off the window thread, with the flag that gives the
// read up.
std::function<void(const std::atomic<bool>&)>& setReadHook();
}
class QTemporaryDir;

class Layout {
public:
    struct Corners {  // upper left, lower left, lower right, upper right; X before Y
        double ulx = 0, uly = 0, dlx = 0, dly = 0, drx = 0, dry = 0, urx = 0, ury = 0;
    };
    struct ListEntry {
        qint32 LayoutCD = 0;
        qint16 LRType = 0;
        qint16 GroupCD = 0;
        qint16 SizeCD = 0;
        QString LayoutNM;
        qint16 FrameNum = 0;
        double CenterX = 0, CenterY = 0;  // twips
    };

    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // --- lifecycle --------------------------------------------------------------------------
    bool OpenLayoutDB();
    void CloseLayoutDB();
    bool SetLayoutDBLock();
    void DownLoadLayoutFile();
    void UpLoadLayoutFile();
    bool SaveFlg() const { return m_saveFlg; }
    void setSaveFlg(bool value) { m_saveFlg = value; }
    // Commits what was written to the user library so far and goes on in a new transaction, so
    // that a saved layout or header is in "Layout2.pho" even when the program is killed later;
    // with SaveFlg and the lock held the library and the picture folder also go to the server,
    // which the next start takes (the lock stays held until the close). False when the commit
    // failed (said, naming the file; what was written since the last commit is taken back and the
    // tables read again) or the upload failed (said; the close tries it again).
    // `committed`: whether what was written is now in the local library (also when the upload failed).
    bool KeepSaved(bool* committed = nullptr);
    bool lockHeld() const { return m_lockTried && !m_lockNotHeld; }
    // Whether the last SetLayoutDBLock read the library anew (a server away at the start brought
    // its copy then): what the chooser lists is read again. Asked once.
    bool takeLibraryReread() { return std::exchange(m_libraryReread, false); }
    bool isOpen() const { return m_open; }
    // What an entry of the user library is apart from its key: a digest of its rows in every
    // table keyed by it; empty when the library holds none. A choice made on one copy of the
    // library is carried out on another only where the entry there is the same.
    QByteArray EntryPrint(qint32 code, bool header = false) const;
    // Whether the entry is this computer's own save not yet on the server (the library as it came
    // from the server held it otherwise, or not at all); also when that is not known.
    bool EntryUnsent(qint32 code, bool header = false) const;
    // The entry's identity (NoteEntryIds) where the note describes the library as it stands;
    // empty when it is not known.
    QString EntryId(qint32 code, bool header = false) const;
    // The "未送信" set the last reading of the server's copy kept this computer's unsent save in
    // (its folder's name); empty when it kept none.
    const QString& keptAsideNow() const { return m_keptAsideNow; }
    // Notes beside `library` ("<library>.ids") the identity of each of its layouts and header
    // entries, as the file stands: one whose rows are as the note had them (or as `serverNote`,
    // the server's note, had them) keeps its identity, any other gets a new one. False when it
    // could not be noted.
    static bool NoteEntryIds(const QString& library, const QByteArray& serverNote = {});

    // What is kept aside in "User/未送信" (the sets of saves that could not go to the server) that
    // this computer changed (against the library as it came from the server before that save) and
    // the library does not hold as it is: layouts, header entries, pictures replaced or added, and
    // deletions of layouts and headers the library still holds as they were; oldest set first.
    struct KeptLayout {
        enum Kind { Layout, Header, Picture, LayoutDeletion, HeaderDeletion };
        QString library;  // the kept set's Layout2.pho
        QString set;      // the set's folder name (its date and time)
        qint32 code = 0;  // the layout's code or the header's group number
        QString name;     // the layout's or header's name, or the picture's file name
        // The set does not hold the library as it came from the server before its save (kept by
        // an earlier build): whether this computer changed it is not known.
        bool originUnknown = false;
        // Other sets holding the very same change (their Layout2.pho and the answer's key there):
        // one question answers them all.
        std::vector<std::pair<QString, QString>> same;
        Kind kind = Layout;
        QByteArray print;  // what the layout or header is, apart from its key
        // What another user did to it on the server since the set was kept: a take-back never
        // goes over it (a changed one stays beside what comes back).
        // A deletion's: ChangedSince, or RemadeSince (deleted and made again), says it was not
        // applied; yes then deletes the entry as it is now.
        enum Since { NotSince, ChangedSince, DeletedSince, RemadeSince };
        Since since = NotSince;
        // The set notes no answer (kept by an earlier build): this computer may have taken it back
        // once and deleted it since, which nothing left tells.
        bool answersUnknown = false;
        // A picture the library holds another of under its name: taken back, it comes beside it
        // under a name of its own where it may be another user's.
        bool libraryHasIt = false;
        // A deletion's: the identity of the entry it deletes (empty: not known).
        QString id;
        // A deletion's: the pictures of the entry another user replaced or deleted since it was
        // kept (file names).
        QStringList picturesSince;
        QString answerKey() const;
    };
    // A change once taken back or refused is not offered again from its set (the set notes it,
    // "Layout2.pho.answered"); the same change kept in several sets is offered once, from the
    // newest. A set left with nothing to offer is removed (unless the library holds a save not yet
    // sent). The sets are read off the window thread, which handles its events meanwhile.
    std::vector<KeptLayout> KeptLayouts();
    // Notes that the user answered the question about a kept change (refused it; TakeBackKept notes
    // one taken back itself).
    void AnswerKept(const KeptLayout& kept);
    // Takes a kept change back into the library and saves it (KeepSaved). A layout or header comes
    // with its rows, paper size and pictures, under its key, or a free one when the library uses
    // that key (nothing of the library is replaced); a picture replaces the library's of its name
    // unless that one may be another user's (then it comes beside, under a name of its own); a
    // deletion deletes the very entry under its key, as it was, or nothing. The lock must be held. The key it got
    // (0 for a picture or a deletion), also when the send failed after the commit (said as at any
    // save: kept here, sent by the next start); nullopt (and `why`) when it could not be written:
    // nothing of it is left in the library.
    std::optional<qint32> TakeBackKept(const KeptLayout& kept, QString* why = nullptr);
    // Notes in a set kept aside (its folder) what the library it was kept from (`origin`) held.
    // With `pictures`: the pictures it keeps as the library had them (their noted states).
    static bool NoteKeptOrigin(const QString& origin, const QString& set, const std::optional<PictureStates>& pictures);

    // --- conversion -------------------------------------------------------------------------
    void ConvertLayoutFile97To2000();
    void UpLoadLayoutFile2();
    // 2 when the row table got its XML link column, 3 when nothing was done, -1 on failure.
    int CheckLayoutDb_Ver();

    // --- list and current layout ------------------------------------------------------------
    int GetLayoutNM(QStringList& names, int version = 1);
    bool SetLayout(int index);
    qint32 LayoutCD() const { return m_layoutCD; }
    void setLayoutCD(qint32 v) { m_layoutCD = v; }
    qint16 LRType() const { return m_lrType; }
    void setLRType(qint16 v) { m_lrType = v; }
    int ListIndex() const { return m_listIndex; }
    const std::vector<ListEntry>& entries() const { return m_list; }
    qint16 GroupCD() const { return entry().GroupCD; }
    QString LayoutNM() const { return entry().LayoutNM; }
    double CenterX() const { return entry().CenterX; }
    double CenterY() const { return entry().CenterY; }
    double Layout_EndCnt() const { return m_endCnt; }
    double Layout_EndCD() const { return m_endCD; }
    int Layout_Free() const { return m_free; }
    int Layout_CD_Cnt(qint32 code, int version = 1);

    // --- loading ----------------------------------------------------------------------------
    void LoadLayoutData();
    void GetLiteralRec();
    // False when the paper height is 0 (Rate unchanged).
    bool CalcRate(double realHeight);
    void setLoad_Size(qint16 sizeCD);
    void setSizeHV_Chk(int style);
    // Whether the paper of the current layout was found in the size table by the last load.
    bool paperFound() const { return m_paperFound; }

    double Rate() const { return m_rate; }
    void setRate(double v) { m_rate = v; }
    qint16 SizeCD() const { return m_sizeCD; }
    QString SizeNM() const { return m_sizeNM; }
    qint16 PaperStyle() const { return m_paperStyle; }
    qint32 PaperSizeV() const { return m_paperV; }
    qint32 PaperSizeH() const { return m_paperH; }
    void setPaperSizeV(qint32 v) { m_paperV = v; }
    void setPaperSizeH(qint32 v) { m_paperH = v; }
    qint32 PaperHeightMm() const { return m_heightMm; }
    qint32 PaperWidthMm() const { return m_widthMm; }
    qint32 MarginU() const { return m_marginU; }
    qint32 MarginD() const { return m_marginD; }
    qint32 MarginL() const { return m_marginL; }
    qint32 MarginR() const { return m_marginR; }

    int FrameNum() const { return m_frameNum; }
    int PunchNum() const { return m_punchNum; }
    int PicNum() const { return m_picNum; }
    int TextNum() const { return m_textNum == 100 ? 0 : m_textNum; }
    int LiteralNum() const { return int(m_literals.size()) - 1; }
    int RowNum() const;
    int RowLimit() const { return m_rowLimit; }
    int Text_Text_End() const { return m_textTextEnd; }

    // Cursors: a value above its count is refused with a message and the cursor kept.
    int FrameCD() const { return m_frameCD; }
    bool setFrameCD(int v);
    int PicNo() const { return m_picNo; }
    bool setPicNo(int v);
    int TextNo() const { return m_textNo; }
    bool setTextNo(int v);
    int RowNo() const { return m_rowNo; }
    bool setRowNo(int v);
    int PunchNo() const { return m_punchNo; }
    bool setPunchNo(int v);
    int LiteralNo() const { return m_literalNo; }
    bool setLiteralNo(int v);

    // Coordinates in twips scaled by Rate. A cursor outside the loaded records reads 0.
    double PunchX() const;
    double PunchY() const;
    Corners FrameCorners() const;      // FrameUL_X ... FrameUR_Y
    Corners PicCorners() const;        // PicUL_X ... PicUR_Y
    Corners TextCorners() const;       // TextUL_X ... TextUR_Y
    double TextIndex() const;
    double Row_SX() const;
    double Row_SY() const;
    double Row_EX() const;
    double Row_EY() const;
    int RowLineType() const { return 0; }
    QString RowTitle() const { return QString(); }
    int Row_XML() const;

    QString LiteralStr() const { return literal().text; }
    QString LiteralFormat() const { return literal().format; }
    QString LiteralFontNM() const { return literal().fontName; }
    int LiteralFontSize() const { return literal().fontSize; }
    bool LiteralFontBold() const { return literal().bold; }
    bool LiteralFontItalic() const { return literal().italic; }
    qint32 LiteralFontColor() const { return literal().color; }
    qint32 LiteralAlign() const { return literal().align; }
    int LiteralNo_CD() const { return literal().index; }
    Corners LiteralCorners() const;    // LiteralUL_X ... LiteralUR_Y, twips, not scaled
    Corners LiteralCorners2() const;   // the same, scaled (LiteralUL_X2 ...)
    double Literal_Head() const { return m_litHead; }
    double Literal_Foot() const { return m_litFoot; }
    double Literal_Out() const { return m_litOut; }
    double Literal_In() const { return m_litIn; }

    // --- writing (user library) -------------------------------------------------------------
    // Each adds one row; false (and a message) when the database refuses. Corners 1 to 4 are
    // upper left, lower left, lower right, upper right, in millimetres.
    bool Output_Size(qint16 sizeCode, const QString& sizeName, bool portrait, qint32 sizeX, qint32 sizeY, qint32 marginTop,
                     qint32 marginUnder, qint32 marginLeft, qint32 marginRight);
    bool Output_Layout(qint32 layoutCode, qint16 lrType, qint16 groupCode, qint16 sizeCode, const QString& layoutName,
                       qint16 frameCnt, double x1, double y1);
    bool Output_Punch(qint32 layoutCode, qint16 lrType, qint16 punchNo, double x, double y);
    bool Output_Literal(qint32 layoutCode, qint16 lrType, qint16 index, const QString& text, const QString& formStyle,
                        const QString& fontName, qint16 fontSize, bool bold, bool italic, qint32 color, qint16 align,
                        const Corners& mm);
    bool Output_Frame(qint32 layoutCode, qint16 lrType, qint16 frameCode, const Corners& mm);
    bool Output_Pic(qint32 layoutCode, qint16 lrType, qint16 frameCode, qint16 index, const Corners& mm);
    bool Output_Text(qint32 layoutCode, qint16 lrType, qint16 frameCode, qint16 index, qint16 textLine, const Corners& mm);
    bool Output_TextLine(qint32 layoutCode, qint16 lrType, qint16 frameCode, qint16 index, qint16 textLine, double x1,
                         double y1, double x2, double y2, qint16 rowUnder, const QString& row, qint16 xml);
    // Deletes a user layout's rows (tables 2, 4, 3, 5, 7, 6, 8), with flag 0 also its size row.
    bool subDelete_Data(qint32 layoutCode, qint16 lrType, qint32 sizeCode, int flag);
    double SizeCnt();

    // The recordset of a table (user or template number) opened by OpenLayoutDB; null otherwise.
    QuorlanRecordset& recordset(int table);
    // The problems that keep a list entry from being drawn as it is stored (paper size missing,
    // a frame, picture slot or text box outside its paper or frame); empty when sound.
    QStringList CheckLayoutRecords(int index);

private:
    struct LiteralRec {
        qint32 layoutCD = 0;
        qint16 lrType = 0;
        int index = 0;
        QString text, format, fontName;
        int fontSize = 0;
        bool bold = false, italic = false;
        qint32 color = 0, align = 0;
        Corners c;  // twips
    };
    struct RowRec {
        double sx = 0, sy = 0, ex = 0, ey = 0;  // twips from the page
        int xml = 0;
    };
    struct TextBoxRec {
        int index = 0, rows = 0;
        Corners c;  // mm from the page
        std::vector<RowRec> row;
    };
    struct FrameRec {
        bool present = false;
        Corners c;  // mm from the page
        std::vector<Corners> pic;     // twips from the page
        std::vector<TextBoxRec> text;
    };

    const ListEntry& entry() const;
    const LiteralRec& literal() const;
    const FrameRec* frame() const;
    const TextBoxRec* textBox() const;
    const RowRec* row() const;
    int tableOf(int userTable) const { return layoutdb::tableFor(userTable, m_layoutCD); }
    bool refuseCursor(const char* kind, int value, int count);
    bool readSize(qint16 sizeCD);
    void readPictures(FrameRec& f, int frameCode);
    void readTexts(FrameRec& f, int frameCode);
    bool openTables(int offset, std::array<int, 9>& results);
    bool writeRow(int table, const std::function<void(QuorlanRecordset&)>& fill);
    void showCloseFailure(const char* marker, int result, const char* title);
    int sendLibrary();
    bool upLoadSaved();
    // After a commit of the library on the server: which copy it now holds, and nothing unsent.
    void noteSent();
    // Says that a save could not be written into the local library (a database error number).
    void tellNotKept(int error);
    // Whether the server's library is this computer's file byte for byte (the change set open).
    bool serverHoldsLocal();
    // Copies the unsent library and the pictures changed here into a folder of their own and says
    // where and why (reason: why it cannot be sent); false (nothing changed, `failure` says why)
    // when they could not be copied.
    bool setAside(int reason, QString* failure);
    // Says once a run that a saved library did not reach the server, why, and what comes next.
    void tellNotSent(int result);
    // Says, once a run, that a send went without the note of its entries' identities (and why).
    void tellIdsNotNoted();
    // Names what stands at a picture's name in "STPIC" and is no file (m_notPictures), and what
    // was not done with it (`what`); once a run for the same names.
    void tellNotPictures(const QString& what);
    // At a start: a library an earlier run saved but could not send goes up now, or is kept and
    // the user told: true, the local library stays. False when another user saved the server's
    // copy meanwhile: the unsent one was put aside (and the user told), the server's is to be taken.
    bool sendUnsent();
    // Takes the program folder's library for this run, or learns which other program holds it.
    void guardFolder();
    // The server's picture folder brought into "STPIC"; false when it did not come whole. Notes
    // which pictures this computer now has as the server's.
    bool downLoadPictures();

    // Says why this start kept the unsent save aside, and where: its folder only where the set
    // holds something the library read since lacks.
    void tellKeptAside();
    // Names, at every start, what the sets kept aside before this one still hold that is not in
    // the library (and why), until the user takes it back or lets it go.
    void tellKeptLeft();
    // Removes, off the window thread, the kept sets with nothing left to offer (a start's sweep).
    void sweepKept();
    void waitForKeptSweep();
    void stopKeptSweep();
    // Opens both databases and their tables (said when it fails).
    bool openLibrary();
    // What the start left undone for want of the server, done now that it is there: an unsent save
    // sent or kept aside, the server's copy and pictures taken, the library opened again.
    bool catchUpWithServer();
    void closeTables();
    // Finishes what a picture's take-back cut off left (its work, never sent).
    static void putBackUnfinishedTakeBack();
    // Whether the library holds a save not yet on the server.
    static bool unsentLibrary();

    std::unique_ptr<QThread> m_keptSweep;
    std::shared_ptr<KeptSetCache> m_keptCache;  // used by one judging thread at a time
    std::shared_ptr<std::atomic<bool>> m_keptStop;  // gives the judging thread's reads up
    bool m_open = false;
    bool m_saveFlg = false;
    bool m_lockTried = false;
    bool m_lockNotHeld = true;
    bool m_serverCopyDamaged = false;  // the start kept the local file over an unusable server copy
    bool m_serverUnreadAtStart = false;  // the start could not reach the server: its copy was not read
    bool m_libraryReread = false;
    bool m_catchingUp = false;  // catchUpWithServer is at work: the lock is asked once after it
    bool m_unsentTold = false;
    // Why the last send could not note its entries' identities (empty: it did), and whether that
    // was said this run.
    QString m_idsProblem;
    bool m_idsProblemSent = false;  // a send went without it: said once the server is let go
    bool m_idsProblemTold = false;
    QString m_keptAsideNow;
    QString m_keptAsideText;  // why it was kept aside, said by tellKeptAside
    // Why the lock is refused: the server's copy could neither be used nor kept aside (this start).
    QString m_serverCopyRefusal;
    // Why the server's copy could not be read at the start (empty: it was, or it is this computer's
    // own): nothing goes over it, and the lock is refused saying so.
    QString m_serverCopyUnread;
    // While the library is open: held, so that a second program started from the same folder
    // neither replaces nor converts the files under this one.
    std::unique_ptr<QLockFile> m_folderGuard;
    // While another program holds the folder: the private copy of the library this run reads.
    std::unique_ptr<QTemporaryDir> m_snapshot;
    struct OtherProgram {
        qint64 pid = 0;
        QString name;
    } m_otherProgram;  // the program of this computer that holds the folder, when another does
    static QString otherProgramRefusal(const OtherProgram& other, const QString& doing);
    // A refusal of the lock for another cause than another user's lock, shown again for the run.
    struct Refusal {
        QString text;
        unsigned type = 0;
        QString caption;
    } m_refusal;
    // The pictures (relative path to size and time) as the last send staged them.
    QMap<QString, QString> m_sentPictures;
    // The names in "STPIC" where a link, a folder or another non-file stands (the last send or
    // download), and the names said this run.
    QStringList m_notPictures, m_notPicturesTold;
    std::array<QuorlanRecordset, 9> m_user, m_template;

    std::vector<ListEntry> m_list;
    double m_endCnt = 0, m_endCD = 0;
    int m_free = 0;
    qint32 m_layoutCD = 0;
    qint16 m_lrType = 0;
    int m_listIndex = -1;

    bool m_paperFound = false;
    qint16 m_sizeCD = 0, m_paperStyle = 0;
    QString m_sizeNM;
    qint32 m_heightMm = 0, m_widthMm = 0, m_paperV = 0, m_paperH = 0;
    qint32 m_marginU = 0, m_marginD = 0, m_marginL = 0, m_marginR = 0;
    double m_rate = 0;

    std::vector<std::pair<double, double>> m_punch;  // twips; entry 0 empty
    std::vector<LiteralRec> m_literals;                  // entry 0 empty
    std::vector<FrameRec> m_frames;                      // by frame code; entry 0 empty
    double m_litHead = 0, m_litFoot = 0, m_litOut = 0, m_litIn = 0;
    int m_frameNum = 0, m_punchNum = 0, m_picNum = 0, m_textNum = 0, m_rowLimit = 0, m_textTextEnd = 0;
    int m_frameCD = 0, m_picNo = 0, m_textNo = 0, m_rowNo = 0, m_punchNo = 0, m_literalNo = 0;
};
