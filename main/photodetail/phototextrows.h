#pragma once
// The text rows of a photo ("説明文 1", "説明文 2", ...): each row is a rich text file in the album
// folder and, when the photo is placed in the album, also the text of one text area of its
// frame, with the area's number of lines and three line flags (上線 UL, 罫線 RL, 枠線 FL).
//
// CPhotoTextAlbum is what the rows need of the album; CAlbumPhotoTextAlbum answers it from the
// album page store. The free functions are the rows' file steps. UI thread.
#include <QList>
#include <QString>
#include <QStringList>

class CAlbumPageStore;
class QTextDocument;

struct PhotoTextRow {
    QString file;   // relative to the album folder
    int lines = 10;
    int UL = 0;
    int RL = 1;
    int FL = 0;
};

class CPhotoTextAlbum {
public:
    virtual ~CPhotoTextAlbum() = default;
    // The frame holding the photo (its XMLID is the photo id); 0 when the photo is not placed.
    virtual qint32 FindFrame(quint32 xmlId) = 0;
    virtual quint32 XmlIdOfFrame(qint32 frame) = 0;
    virtual int TextAreaCount(qint32 frame) = 0;
    virtual int TextAreaLineCount(qint32 frame, int text) = 0;
    virtual bool GetTextRowFlags(qint32 frame, int text, int* ul, int* rl, int* fl) = 0;
    virtual bool SetTextRowFlags(qint32 frame, int text, int ul, int rl, int fl) = 0;
    virtual bool SetTextRow(qint32 frame, int text, int line, const QString& value) = 0;
    // Every frame of the album whose layout is that of frame (frame itself included).
    virtual QList<qint32> FramesWithLayoutOf(qint32 frame) = 0;
    // The row file of photo (or frame XMLID) and row, relative to the album folder.
    virtual QString RowFileName(quint32 xmlId, int row) = 0;
};

class CAlbumPhotoTextAlbum : public CPhotoTextAlbum {
public:
    // extension: the album's name, the row files' extension.
    CAlbumPhotoTextAlbum(CAlbumPageStore* store, const QString& extension) : m_store(store), m_extension(extension) {}
    qint32 FindFrame(quint32 xmlId) override;
    quint32 XmlIdOfFrame(qint32 frame) override;
    int TextAreaCount(qint32 frame) override;
    int TextAreaLineCount(qint32 frame, int text) override;
    bool GetTextRowFlags(qint32 frame, int text, int* ul, int* rl, int* fl) override;
    bool SetTextRowFlags(qint32 frame, int text, int ul, int rl, int fl) override;
    bool SetTextRow(qint32 frame, int text, int line, const QString& value) override;
    QList<qint32> FramesWithLayoutOf(qint32 frame) override;
    QString RowFileName(quint32 xmlId, int row) override;

private:
    CAlbumPageStore* m_store;
    QString m_extension;
};

// The paragraphs of a text, each with its line break ("\r\n"), as the frame's lines take them.
QStringList SplitTextParagraphs(const QTextDocument& document);
// The frame's lines from the paragraphs: line j gets paragraph j without its line break, or " "
// when there are fewer paragraphs.
QStringList FrameLinesOf(const QStringList& paragraphs, int lineCount);
// "UL=%d,RL=%d,FL=%d".
QString LineFlagsText(int ul, int rl, int fl);
// The three flags of "UL=..,RL=..,FL=.." items from position first on; false when missing.
bool ParseLineFlags(const QStringList& values, int first, int* ul, int* rl, int* fl);
// The copy of a row file for the drawing of the album: albumFolder/textDraw/<file name>.
// Made only when missing: from the row file, or empty when that is missing too. 1 or 0.
int MakeTextDrawFile(const QString& albumFolder, const QString& rowFile);
