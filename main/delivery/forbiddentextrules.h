#pragma once
// The forbidden strings of "CheckNG.csv" and their replacements, read once: the same lists and
// the same order as CInputChecker::ReplaceForbiddenCharsInPlace (the user copy first, then the
// program's copy; a user copy that exists but cannot be read stops the replacing there), which
// reads both files again for every text. The delivery writer replaces in every element text of
// a run, so it keeps the lists for the run.
// TODO(joining): a cached form belongs to CInputChecker itself; this goes when it has one.
#include "inputchecker.h"

#include <QList>
#include <QString>

class CForbiddenTextRules {
public:
    // Reads both lists now.
    CForbiddenTextRules();
    // The text with every forbidden string replaced.
    QString Replace(const QString& text) const;

private:
    QList<CInputChecker::Rule> m_rules;
};
