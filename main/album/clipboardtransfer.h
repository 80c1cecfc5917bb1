#pragma once
// The four album clipboard formats: each carries one holder (the page format a list of them) in
// the album stream form (CAlbumArchive), under a MIME type of its own, so that another running
// instance of the program reads what this one put.
//
// The MIME types are ASCII on purpose: the X11 clipboard names a format by a Latin-1 atom, and
// a Japanese name would reach the other program as question marks. FormatName gives the
// format's own name for the user.
//
// Put writes the holder into the given data object, or, without one, into a new QMimeData that
// it hands to the system clipboard (which then owns it; every format already there is gone).
// A caller that passes a data object (drag and drop) keeps it. Result 1, or 0 when the stream
// could not be written.
//
// Get reads from the given data object or, without one, from the system clipboard. It reads
// from the start of the data and stops at the end of the holder (bytes after it are ignored).
// True only when the format is there and the whole holder was read; otherwise (format missing,
// content truncated or not of this format) false and the holder is exactly as it was.
//
// GUI thread only (the system clipboard); with an explicit data object any thread.
#include "frameallinfo.h"
#include "framesheetinfo.h"
#include "frametextinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;

class CClipboardTransfer {
public:
    virtual ~CClipboardTransfer() = default;

    const QString& MimeType() const { return m_format; }  // empty until a subclass registers
    virtual QString FormatName() const = 0;

protected:
    CClipboardTransfer() = default;
    void Register(const QString& mimeType) { m_format = mimeType; }

    int PutBytes(const QByteArray& bytes, QMimeData* source) const;
    // The format's bytes from the data object or the clipboard; false when the format is absent.
    bool GetBytes(QByteArray& bytes, const QMimeData* data) const;

private:
    QString m_format;
};

// Pages in the order of the album view's selection. An entry whose layout code equals the
// entry's before it is written with an empty layout whose code is -1; Get gives such an entry
// the layout of the entry before it again (and refuses a first entry of code -1).
class CPageClipboardFormat : public CClipboardTransfer {
public:
    CPageClipboardFormat();
    QString FormatName() const override;
    int Put(const QList<CFrameAllInfo>& pages, QMimeData* source = nullptr) const;
    bool Get(QList<CFrameAllInfo>& pages, const QMimeData* data = nullptr) const;
};

// The layout of the first selected frame's page with the selected frames.
class CFrameClipboardFormat : public CClipboardTransfer {
public:
    CFrameClipboardFormat();
    QString FormatName() const override;
    int Put(const CFrameAllInfo& frames, QMimeData* source = nullptr) const;
    bool Get(CFrameAllInfo& frames, const QMimeData* data = nullptr) const;
};

class CFrameTextClipboardFormat : public CClipboardTransfer {
public:
    CFrameTextClipboardFormat();
    QString FormatName() const override;
    int Put(const CFrameTextInfo& text, QMimeData* source = nullptr) const;
    bool Get(CFrameTextInfo& text, const QMimeData* data = nullptr) const;
};

class CFrameSheetClipboardFormat : public CClipboardTransfer {
public:
    CFrameSheetClipboardFormat();
    QString FormatName() const override;
    int Put(const CFrameSheetInfo& sheet, QMimeData* source = nullptr) const;
    bool Get(CFrameSheetInfo& sheet, const QMimeData* data = nullptr) const;
};
