#pragma once
// CFrameTextEditor: the text of one text box of an album frame, edited line by line in memory
// and kept in the box's rich-text file (CRtfText). A line is a paragraph: it ends at a line
// break, and text that only wraps stays one line. The work photo store's copy of photo
// information into album text rows uses it; it stands in for the main frame's hidden text
// editor. UI thread (QTextDocument).
#include <QString>
#include <QStringList>
#include <QFont>
#include <QTextCharFormat>
#include <memory>
#include <optional>

class CPhotoSaveAsideStore;
class QTextDocument;

class CFrameTextEditor {
public:
    CFrameTextEditor();
    ~CFrameTextEditor();

    // Loads the file; false when it is missing or no rich text: the editor is then empty with
    // the default formatting. The path is kept for Save.
    // With a store: a file its open run found missing and has not written since is not opened.
    bool Load(const QString& path, const CPhotoSaveAsideStore* store = nullptr);
    QString Path() const { return m_path; }
    // Line n (from 0) becomes text in the format (lines are added up to it); a text with line
    // feeds becomes several lines.
    void SetLine(int n, const QString& text, const QTextCharFormat& format);
    // The default character format of inserted text: the box's default size, no bold, italic or
    // underline; pointSize > 0 sets the size.
    QTextCharFormat PlainFormat(double pointSize = 0) const;
    // Writes the file (its saved state handed to the store first, when there is one); false
    // when it could not be written (the old file stays).
    bool Save(CPhotoSaveAsideStore* store);
    QStringList Lines() const;
    QTextDocument* document() const { return m_doc.get(); }

private:
    std::unique_ptr<QTextDocument> m_doc;
    QString m_path;
    // The last PlainFormat made, with what it was made from: a run of boxes asks for the same.
    struct Made {
        QFont font;
        double pointSize = -1;
        QTextCharFormat format;
    };
    mutable std::optional<Made> m_lastFormat;
};
