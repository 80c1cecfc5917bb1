#pragma once
// CRtfText: rich text files (RTF) read into and written from a QTextDocument. The formats the
// programs use are kept: font face, size, colour, bold, italic and underline of characters,
// left / centred / right alignment of paragraphs, line breaks and tabs. Everything else of a file
// written by another program (pictures, tables, styles, document information) is skipped.
//
// Files written here are plain RTF 1 with code page 932 ("\ansicpg932", fonts with
// "\fcharset128"): characters of code page 932 go out as "\'xx" escapes of their bytes, any
// other character as "\uN" with "?" for readers without Unicode. Other RTF readers open them.
// Reading decodes "\'xx" by the code page of the run's font charset (128 code page 932, 0 and
// others Windows-1252), or of "\ansicpg" when the font names none.
//
// Font faces keep their stored names ("ＭＳ ゴシック"); the document gets the installed stand-in as
// second family, so it draws with it. Sizes are points in the document and half-points
// ("\fsN") in the file. UI thread (QTextDocument).
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;

class CRtfText {
public:
    // Replaces the document's contents by the RTF. False, with the document unchanged and a
    // reason in error, when the bytes are not RTF or its groups do not close.
    static bool Read(const QByteArray& rtf, QTextDocument* document, QString* error = nullptr);
    static QByteArray Write(const QTextDocument& document);

    // File forms. LoadFile: false when the file cannot be read or is not RTF (document
    // unchanged). SaveFile writes beside the file and swaps it in, so a failed write leaves the
    // old file; false then.
    static bool LoadFile(const QString& path, QTextDocument* document, QString* error = nullptr);
    // Without sync the file is not flushed to the disk (a run of writes syncs once at its end)
    // and is written beside itself as path + ".part".
    static bool SaveFile(const QString& path, const QTextDocument& document, bool sync = true);

    // A text of left-aligned paragraphs, each in at most one character format (a new text filled
    // line by line): format indexes formats, -1 for an empty paragraph; text holds no paragraph
    // break. WriteLines gives the bytes Write gives for the document of those paragraphs with
    // that default font; SaveLinesFile writes them as SaveFile does.
    struct Line {
        QString text;
        int format = -1;
    };
    static QByteArray WriteLines(const QList<Line>& lines, const QList<QTextCharFormat>& formats, const QFont& defaultFont);
    static bool SaveLinesFile(const QString& path, const QList<Line>& lines, const QList<QTextCharFormat>& formats,
                              const QFont& defaultFont, bool sync = true);

    // The plain text of RTF bytes (paragraphs joined by "\n"); empty when not RTF.
    static QString PlainText(const QByteArray& rtf);
};
