/*
 * Answers what the text rows ask of the album from the page store, and does the text and file
 * steps between a row and its frame. A row's document passes through SplitTextParagraphs and
 * FrameLinesOf, and the caller then hands the lines one by one to SetTextRow. Without a store the
 * album answers zero, false or an empty list, while RowFileName still builds a name.
 */
#include "phototextrows.h"
#include "regularfile.h"
#include "argtext.h"

#include "albumpagestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

qint32 CAlbumPhotoTextAlbum::FindFrame(quint32 xmlId)
{
    qint32 frame = 0;
    if (!m_store || !m_store->FindXmlLink(qint32(xmlId), frame)) return 0;
    return frame;
}

quint32 CAlbumPhotoTextAlbum::XmlIdOfFrame(qint32 frame)
{
    qint32 id = 0;
    if (m_store) m_store->GetXmlId(frame, id);
    return quint32(id);
}

int CAlbumPhotoTextAlbum::TextAreaCount(qint32 frame) { return m_store ? m_store->GetItemTextCount(frame) : 0; }

int CAlbumPhotoTextAlbum::TextAreaLineCount(qint32 frame, int text) { return m_store ? m_store->GetTextRowCount(frame, text) : 0; }

bool CAlbumPhotoTextAlbum::GetTextRowFlags(qint32 frame, int text, int* ul, int* rl, int* fl)
{
    // Read into locals, so the caller's three values stay as they were when the call fails. Only
    // UL is cut to its lowest bit: 3 gives 1, 2 gives 0.
    qint32 u = 0, r = 0, f = 0;
    if (!m_store || !m_store->GetTextFlags(frame, text, u, r, f)) return false;
    *ul = u & 1;
    *rl = r;
    *fl = f;
    return true;
}

bool CAlbumPhotoTextAlbum::SetTextRowFlags(qint32 frame, int text, int ul, int rl, int fl)
{
    return m_store && m_store->SetTextFlags(frame, text, ul, rl, fl);
}

bool CAlbumPhotoTextAlbum::SetTextRow(qint32 frame, int text, int line, const QString& value)
{
    return m_store && m_store->SetTextRow(frame, text, line, value);
}

QList<qint32> CAlbumPhotoTextAlbum::FramesWithLayoutOf(qint32 frame)
{
    QList<qint32> frames;
    if (!m_store) return frames;
    const qint32 layout = m_store->GetItemLayout(frame);
    for (int i = 0; i < m_store->GetItemCount(); ++i) {
        const qint32 f = m_store->GetItem(i);
        // Items of 0 are skipped. The given frame gets into the list through this scan too, not by
        // a separate step.
        if (f && m_store->GetItemLayout(f) == layout) frames.push_back(f);
    }
    return frames;
}

QString CAlbumPhotoTextAlbum::RowFileName(quint32 xmlId, int row)
{
    QString name = m_store ? QFileInfo(m_store->GetItemFilePath(qint32(xmlId), row, 1)).fileName()
                           : QStringLiteral("%1_%2").arg(rz::argText(xmlId), rz::argText(row));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes, and a name that merely starts with a dot is kept whole.
    if (dot > 0) name.truncate(dot);
    // The album side names the extension with its dot (".RTF", ".RT002").
    QString extension = m_extension.startsWith(QLatin1Char('.')) ? m_extension.mid(1) : m_extension;
    return name + QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("rtf") : extension);
}

QStringList SplitTextParagraphs(const QTextDocument& document)
{
    QStringList paragraphs;
    // A QTextDocument has at least one block even when empty, so without this an empty text would
    // yield one "\r\n" paragraph instead of none.
    if (document.isEmpty()) return paragraphs;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        // A line separator breaks the line inside a block; as a space it keeps the paragraph on
        // one frame line.
        text.replace(QChar::LineSeparator, QLatin1Char(' '));
        paragraphs.push_back(text + QStringLiteral("\r\n"));
    }
    return paragraphs;
}

QStringList FrameLinesOf(const QStringList& paragraphs, int lineCount)
{
    QStringList lines;
    // Exactly lineCount lines come out, so text left in the frame from before is overwritten. With
    // 3 paragraphs and 5 lines the last two become " "; with 2 lines the third paragraph is
    // dropped.
    for (int j = 0; j < lineCount; ++j) {
        if (j < paragraphs.size()) {
            QString p = paragraphs[j];
            if (p.endsWith(QStringLiteral("\r\n"))) p.chop(2);
            lines.push_back(p);
        } else {
            lines.push_back(QStringLiteral(" "));
        }
    }
    return lines;
}

QString LineFlagsText(int ul, int rl, int fl) { return QStringLiteral("UL=%1,RL=%2,FL=%3").arg(rz::argText(ul), rz::argText(rl), rz::argText(fl)); }

bool ParseLineFlags(const QStringList& values, int first, int* ul, int* rl, int* fl)
{
    // With first = 1 at least 4 items are needed. Each item must be a bare number, since toInt
    // gives 0 for anything else.
    if (values.size() < first + 3) return false;
    *ul = values[first].toInt() & 1;
    *rl = values[first + 1].toInt();
    *fl = values[first + 2].toInt();
    return true;
}

int MakeTextDrawFile(const QString& albumFolder, const QString& rowFile)
{
    const QString folder = QDir(albumFolder).filePath(QStringLiteral("textDraw"));
    if (!MakeWorkFolder(folder)) return 0;
    const QString target = QDir(folder).filePath(QFileInfo(rowFile).fileName());
    if (QFileInfo::exists(target)) return 1;
    const QString source = QDir(albumFolder).filePath(rowFile);
    // Each takes the mode and group of the work's folder, whoever of a group sharing it made it.
    if (QFileInfo::exists(source)) {
        if (!QFile::copy(source, target)) return 0;
        TakeWorkFolderModeAndGroup(target);
        return 1;
    }
    return CreateRegularFile(target) ? 1 : 0;
}
