#pragma once
// The one XML wrapper of the main program (libxml2): one document, one node list selected by an
// XPath expression and one current node taken from that list; every node operation works on the
// current node.
//
// Reading is closed to the outside: no network, no external entities (general or parameter);
// the only other file a document may make us read is its DTD, and only from the document's own
// folder (the file name matched without regard to case). A document that declares a DTD is validated against it; a DTD that
// cannot be read (missing, or outside that folder) fails the load. Internal entities stay as
// references and are written back as such.
//
// Encodings: a document declared as Shift_JIS (or one of its other names) is read as code page
// 932, so "①", "髙" and "～" are read. It is written as code page 932 bytes, except that a
// character its declared name does not hold is written as a character reference: one that code
// page 932 lacks, and, for a file declared "Shift_JIS" (not "windows-31j"), one that a strict
// Shift_JIS reader refuses ("①", "∑", "㈱", "髙"), so that any standard XML reader reads the file.
// Other encodings go through libxml2. Save keeps the encoding (and its spelling) that the loaded
// document declares. LoadStrict reads as such a strict reader does: libxml2 decodes the declared
// encoding itself.
//
// Result codes of the node operations (XmlResult): see the enum. Current-node rule: without a
// node list the code is 2; a held current node is used; else a list of exactly one node gives
// that node; a longer list gives 3, an empty one 2.
// Without a document: Save gives 0, SelectNodes 0, the node operations the codes of "no list".
// UI thread; one instance per operation.
#include <QString>

#include <memory>

namespace XmlResult {
enum : int {
    Ok = 0,
    NoBuffer = -1,           // node text: no output buffer
    NoCurrentNode = 2,       // no list, or no node in it; copy: the reference XPath found nothing
    AmbiguousNode = 3,       // no current node and the list holds more than one
    NoSuchAttribute = 4,
    NextNoList = 8,          // next node: no list, or an empty one
    NoAttributes = 9,
    EndOfList = 10,
    AttributeArguments = 12, // attribute: no name or no buffer
    RemoveFailed = 15,
    CopyFailed = 21,
    InsertFailed = 22,
};
}

// The first character of text that a strict Shift_JIS reader cannot read back from the code page
// 932 bytes written for it (libxml2's own "Shift_JIS" converter: JIS X 0208 without the code
// page 932 extensions); 0 when there is none.
char32_t FirstNonShiftJisChar(const QString& text);

// The first character of text that no delivered set may hold: one XML itself does not allow (a
// control character such as U+0001 or ESC) or one a strict Shift_JIS reader refuses (RLO
// U+202E among them); 0 when there is none. The one judgement of the delivery and of where
// such text comes in (typed, pasted, imported).
char32_t FirstUndeliverableChar(const QString& text);
// That character named for a message: "「x」(U+xxxx)", the character itself only when printable.
QString UndeliverableCharText(char32_t ch);

class CXmlDocument {
public:
    CXmlDocument();
    virtual ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // -1 for an empty path or while a document is held (it stays). Otherwise 0 when the file was
    // read, parsed and, if it declares a DTD, found valid; else a positive libxml2 error code (a
    // missing or unreadable file included) with nothing held and LastErrorText() saying why.
    int Load(const QString& path);
    // As Load, with the bytes of the document and its DTD decoded by libxml2's own converter of
    // the declared encoding (no code page 932 extensions): what a strict standard reader accepts.
    int LoadStrict(const QString& path);
    // Whether the file reads as a well-formed document, read as Load reads it but without its DTD
    // (neither read nor checked: a document cut short or damaged is told from one that only
    // lacks its DTD). Nothing is held. 0, -1 for an empty path or while a document is held, else a
    // positive libxml2 error code with LastErrorText() saying why.
    int CheckWellFormed(const QString& path);
    // 0 for an empty path or no document; 1 when the file was written whole (the old file is
    // replaced only then).
    int Save(const QString& path);
    void Close();
    bool HasDocument() const;

    // 0 while a list is held (it stays), for an empty expression, no document or an invalid
    // expression; 1 when a list was obtained, possibly empty.
    int SelectNodes(const QString& xpath);
    void ReleaseSelection();
    int GetNodeCount() const;  // -1 without a list
    // The nodes xpath selects, kept under name until the document closes (a list of that name
    // before is replaced): their number, or -1 for no document or an invalid expression. With
    // BindNode an expression reaches node n of a long list at once ("$node/child"), where
    // "(list)[n]" walks the list for every read.
    int KeepNodes(const QString& name, const QString& xpath);
    // Binds "$variable" in later expressions to node n (1-based) of the kept list name; false
    // (and the variable unbound) when there is no such node.
    bool BindNode(const QString& variable, const QString& name, int n);
    // 8 without a list or with an empty one; else takes the next node: 0, or 10 at the end.
    int NextNode();

    // Text content of the current node (all its descendant text), cut to bufferSize - 1 code page
    // 932 bytes as the callers' buffers (260, 520) hold it. -1 when text is null or bufferSize < 1.
    int GetNodeText(int bufferSize, QString* text);
    // Replaces the content of the current node by the text (taken literally, no markup).
    int SetNodeText(const QString& text);
    // The named attribute of the current node, cut to bufferSize - 1 bytes (callers use 514). An
    // attribute the DTD gives a default or fixed value reads as present where the document
    // leaves it out.
    int GetAttribute(const QString& name, int bufferSize, QString* value);
    // Unlinks the current node from its parent; there is no current node afterwards.
    int RemoveCurrentNode();
    // Deep copy of the current node, inserted before the first node that xpath selects (under
    // that node's parent), or, for an empty xpath, appended as the last child of the current
    // node's parent. The current node stays.
    int InsertNodeCopy(const QString& xpath);

    // What went wrong in the last Load or Save (file, line, libxml2's message); empty after a
    // success.
    QString LastErrorText() const;
    // The encoding name the loaded document declares, as written ("Shift_JIS"); empty when none.
    QString DeclaredEncoding() const;

private:
    int LoadWith(const QString& path, bool strict, bool withDtd = true);
    struct Impl;
    std::unique_ptr<Impl> d;
};
