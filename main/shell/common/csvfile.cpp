/*
 * Reads and writes lines through one QFile, converting between code page 932 bytes and QString.
 * ReadRecord decodes a line and hands it to the splitter, whose fields stay until the next line is
 * read; WriteLine encodes and sets the line ends itself, as the file is opened without Qt's text
 * mode. Open must come first, and the mode it picks decides which of the two works.
 */
#include "csvfile.h"

#include "cp932.h"

CCsvFile::~CCsvFile()
{
    Close();
}

bool CCsvFile::Open(const QString& path, unsigned flags)
{
    Close();
    m_path = path;
    // Cleared after Close, so a flush error of the previous file is dropped here; otherwise an
    // error outlasts Close.
    m_error.clear();
    m_file.setFileName(path);
    QIODevice::OpenMode mode;
    if (flags & modeWrite) {
        mode = QIODevice::WriteOnly;
        if (flags & modeCreate) {
            if (flags & modeNoTruncate) mode |= QIODevice::Append;
            else mode |= QIODevice::Truncate;
        } else {
            // Without modeCreate the file must exist; writing starts over its old content.
            if (!QFile::exists(path)) {
                setError(QStringLiteral("%1: the file does not exist").arg(path));
                return false;
            }
            mode |= QIODevice::ExistingOnly;
        }
    } else {
        mode = QIODevice::ReadOnly;
    }
    if (!m_file.open(mode)) {
        setError(QStringLiteral("%1: %2").arg(path, m_file.errorString()));
        return false;
    }
    return true;
}

void CCsvFile::Close()
{
    if (m_file.isOpen()) {
        if (m_file.openMode() & QIODevice::WriteOnly) {
            if (!m_file.flush()) setError(QStringLiteral("%1: %2").arg(m_path, m_file.errorString()));
        }
        m_file.close();
    }
}

void CCsvFile::setError(const QString& text)
{
    // The first error is kept; later ones do not replace it.
    if (m_error.isEmpty()) m_error = text;
}

int CCsvFile::ReadRecord(int quoteFlag)
{
    if (!m_file.isOpen() || !(m_file.openMode() & QIODevice::ReadOnly)) return 0;
    if (m_file.atEnd()) return 0;
    // readLine without a limit: a line of any length comes back whole.
    QByteArray bytes = m_file.readLine();
    if (bytes.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError) setError(QStringLiteral("%1: %2").arg(m_path, m_file.errorString()));
        return 0;
    }
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
        if (bytes.endsWith('\r')) bytes.chop(1);  // CR LF is one line end in a text file
    }
    bool ok = true;
    // Decoded before splitting, so that separators are compared with whole characters and not with
    // the second byte of a double-byte one.
    m_lastLine = cp932::decode(bytes, &ok);
    m_lastLineBad = !ok;
    m_splitter.Split(m_lastLine, quoteFlag);
    return 1;
}

int CCsvFile::WriteLine(const QString& text)
{
    if (text.isEmpty()) return 1;
    if (!m_file.isOpen() || !(m_file.openMode() & QIODevice::WriteOnly)) return 0;
    QString line = text;
    if (!line.endsWith(QLatin1Char('\n'))) line += QLatin1Char('\n');
    bool ok = true;
    char32_t bad = 0;
    QByteArray bytes = cp932::encode(line, &ok, &bad);
    if (!ok) setError(QStringLiteral("%1: U+%2 cannot be written in code page 932").arg(m_path, QStringLiteral("%1").arg(quint32(bad), 4, 16, QLatin1Char('0'))));
    // A lone LF becomes CR LF; a CR LF already there is kept as it is.
    QByteArray out;
    out.reserve(bytes.size() + 8);
    // Looking for LF in the encoded bytes works because the second byte of a double-byte character
    // is never below 0x40. "a\nb" is written as a, CR LF, b, CR LF.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r')) out.append('\r');
        out.append(bytes.at(i));
    }
    if (m_file.write(out) != out.size()) {
        setError(QStringLiteral("%1: %2").arg(m_path, m_file.errorString()));
        return 0;
    }
    return ok ? 1 : 0;
}
