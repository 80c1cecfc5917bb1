#pragma once
// CInputChecker: the text rules of the main program's input fields: the character kinds an item
// allows, the forbidden strings of "CheckNG.csv" and their replacements, the characters a file
// name cannot hold, and character counts (a double-byte character counts once).
//
// The rules are those of code page 932 texts: a character is double-byte when it encodes to two
// code page 932 bytes; a character code page 932 cannot hold belongs to no kind.
//
// "CheckNG.csv" has two copies, both applied, the user copy first: the User folder's
// (WritableProgramSubfolder("User")) and the program's Template folder's. Each line is a
// forbidden string, a comma and its replacement; lines apply in file order. A line whose
// forbidden string is empty is skipped (it would match everywhere).
//
// This is the part of the work-information checker the photo screens need; the extended
// full-width rule (standards of "SpecialStandardID.ini") takes its extra ranges from the caller.
// Constructed on the stack around a check; any thread (it only reads files).
#include <QList>
#include <QPair>
#include <QString>

class CInputChecker {
public:
    enum Kind : unsigned {
        kDigits = 0x01,
        kLower = 0x02,
        kUpper = 0x04,
        kWide = 0x08,
        kSignedDecimal = 0x10,
        kDate = 0x20,
    };
    static constexpr int kRefused = -100;

    // standardId: the work's standard; when "SpecialStandardID.ini" lists it, the extended rule
    // holds: kanji plus extraRanges (pairs of code page 932 codes, both inclusive).
    explicit CInputChecker(int standardId = 0, const QList<QPair<quint16, quint16>>& extraRanges = {});
    virtual ~CInputChecker() = default;

    bool IsExtendedRule() const { return m_extended; }

    // 0 when every character is of an allowed kind, kRefused otherwise. An empty text passes
    // every combination except kDate.
    int CheckCharKind(unsigned kinds, const QString& text) const;
    // The kinds' names joined by ","; false and an error text when no kind applies.
    static bool GetCharKindNames(unsigned kinds, QString* names);
    static int CountChars(const QString& text) { return int(text.toUcs4().size()); }

    // 1 when the text holds a forbidden string of either copy.
    int HasForbiddenChars(const QString& text) const;
    // Every forbidden string replaced (user copy, then the fixed copy). 1 when the fixed copy
    // was applied; 0 when it cannot be read (the user copy's replacements stay applied).
    int ReplaceForbiddenCharsInPlace(QString* text) const;

    static bool HasFileNameChars(const QString& text);
    // The nine characters replaced by their full-width forms; always 1.
    static int ReplaceFileNameChars(QString* text);

    // The paths of the two copies of "CheckNG.csv".
    static QString UserListPath();
    static QString FixedListPath();

private:
    struct Rule {
        QString from;
        QString to;
    };
    // false when the file exists but cannot be read, or (fixed copy) does not exist.
    static bool readRules(const QString& path, QList<Rule>* rules, bool* exists);
    bool acceptsWide(quint16 code) const;

    bool m_extended = false;
    QList<QPair<quint16, quint16>> m_extraRanges;
};
