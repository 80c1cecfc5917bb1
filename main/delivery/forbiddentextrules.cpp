/*
 * Loads the user's list and then the program's into one rule list, which Replace applies in order.
 */
#include "forbiddentextrules.h"

CForbiddenTextRules::CForbiddenTextRules()
{
    bool userExists = false, fixedExists = false;
    QList<CInputChecker::Rule> user, fixed;
    const bool userOk = CInputChecker::readRules(CInputChecker::UserListPath(), &user, &userExists);
    if (userOk) m_rules += user;
    if (userExists && !userOk) return;
    if (CInputChecker::readRules(CInputChecker::FixedListPath(), &fixed, &fixedExists)) m_rules += fixed;
}

QString CForbiddenTextRules::Replace(const QString& text) const
{
    QString t = text;
    // Each rule works on the previous one's output: with A to B, then B to C, A ends as C.
    for (const CInputChecker::Rule& r : m_rules) t.replace(r.from, r.to);
    return t;
}
