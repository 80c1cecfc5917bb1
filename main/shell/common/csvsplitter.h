#pragma once
// Splits one line at a set of separator characters. Double quotes have no meaning: a quote is
// an ordinary character of a field and a separator between quotes still splits (the
// forbidden-character table stores a lone double quote that way). A line with k separators gives
// k + 1 fields; nothing is trimmed; an empty line gives one empty field.
#include <QString>
#include <QStringList>

class CCsvSplitter {
public:
    CCsvSplitter() = default;  // separators ","
    virtual ~CCsvSplitter() = default;

    // Replaces the fields by those of line. The flag is kept for the callers' sake and changes
    // nothing. Always 1.
    virtual int Split(const QString& line, int quoteFlag = 1);

    // Field index (from 0); empty for a negative index or one past the last field.
    QString GetField(int index) const;
    int GetFieldCount() const { return int(m_fields.size()); }
    const QStringList& Fields() const { return m_fields; }

    // The set of separator characters ("," by default; "\t" and "/" are in use).
    void SetSeparators(const QString& separators) { m_separators = separators; }
    const QString& Separators() const { return m_separators; }

private:
    QString m_separators = QStringLiteral(",");
    QStringList m_fields;
};
