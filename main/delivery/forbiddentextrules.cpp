#include "forbiddentextrules.h"

#include "cp932.h"
#include "inputchecker.h"

#include <QFile>
#include <QFileInfo>

CForbiddenTextRules::CForbiddenTextRules()
{
    bool userExists = false, fixedExists = false;
    QList<Rule> user, fixed;
    const bool userOk = read(CInputChecker::UserListPath(), &user, &userExists);
    if (userOk) m_rules += user;
    if (userExists && !userOk) return;
    if (read(CInputChecker::FixedListPath(), &fixed, &fixedExists)) m_rules += fixed;
}

bool CForbiddenTextRules::read(const QString& path, QList<Rule>* rules, bool* exists)
{
    *exists = QFileInfo::exists(path);
    if (!*exists) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = cp932::decode(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        if (line.isEmpty()) continue;
        const QStringList fields = CInputChecker::SplitRuleLine(line);
        if (fields.value(0).isEmpty()) continue;
        rules->append({fields.value(0), fields.value(1)});
    }
    return true;
}

QString CForbiddenTextRules::Replace(const QString& text) const
{
    QString t = text;
    for (const Rule& r : m_rules) t.replace(r.from, r.to);
    return t;
}
