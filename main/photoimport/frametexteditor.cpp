/*
 * Edits an RTF text file as numbered lines held in a QTextDocument. Load remembers the path and
 * fills the document, SetLine replaces single blocks, and Save writes the result back to the
 * remembered path, so Load has to come first.
 */
#include "frametexteditor.h"

#include "photosaveasidestore.h"
#include "rtftext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

CFrameTextEditor::CFrameTextEditor() : m_doc(std::make_unique<QTextDocument>()) {}

CFrameTextEditor::~CFrameTextEditor() = default;

bool CFrameTextEditor::Load(const QString& path, const CPhotoSaveAsideStore* store)
{
    m_path = path;
    const bool knownMissing = store && store->IsMissingInRun(path);
    if (!path.isEmpty() && !knownMissing && CRtfText::LoadFile(path, m_doc.get())) return true;
    // The path stays set after a failed load, so lines can be set on the empty document and saved
    // there.
    m_doc->clear();
    return false;
}

QTextCharFormat CFrameTextEditor::PlainFormat(double pointSize) const
{
    const QFont font = m_doc->defaultFont();
    // Reuses the last format while size and default font are unchanged.
    if (m_lastFormat && m_lastFormat->pointSize == pointSize && m_lastFormat->font == font) return m_lastFormat->format;
    QTextCharFormat format;
    format.setFont(font);
    // A size of zero or less keeps the default font's own size.
    if (pointSize > 0) format.setFontPointSize(pointSize);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    m_lastFormat = Made{font, pointSize, format};
    return format;
}

void CFrameTextEditor::SetLine(int n, const QString& text, const QTextCharFormat& format)
{
    if (n < 0) return;
    QTextCursor c(m_doc.get());
    c.movePosition(QTextCursor::End);
    while (m_doc->blockCount() <= n) c.insertBlock();
    const QTextBlock block = m_doc->findBlockByNumber(n);
    c.setPosition(block.position());
    // A block's length counts its separator; leaving that out keeps the next line from merging
    // into this one.
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    c.insertText(lines, format);
}

bool CFrameTextEditor::Save(CPhotoSaveAsideStore* store)
{
    if (m_path.isEmpty()) return false;
    // Must precede the write, while the file still has its old content.
    if (store) store->PreUpdateFile(m_path);
    // Inside a run of writes the store syncs once at the run's end.
    return CRtfText::SaveFile(m_path, *m_doc, !(store && store->IsFileRunOpen()));
}

QStringList CFrameTextEditor::Lines() const
{
    QStringList lines;
    if (m_doc->isEmpty()) return lines;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        text.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines << text;
    }
    return lines;
}
