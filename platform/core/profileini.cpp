/*
 * Parses a whole INI file into ordered lists of sections and entries, answers lookups from memory
 * and writes those lists back as the complete file. Only sections and entries are held, so
 * comments, blank lines and lines before the first section do not come back on save. Changes stay
 * in memory until save is called. The free functions at the end build a fresh object for a single
 * call, so a write there reads, changes and saves the file in one go.
 */
#include "profileini.h"

#include "cp932.h"

#include <QFile>
#include <QSaveFile>

ProfileIni::ProfileIni(const QString& path) : m_path(path)
{
    QFile f(path);
    // A file that cannot be opened leaves m_utf8 false, so a later save writes code page 932.
    if (!f.open(QIODevice::ReadOnly)) return;
    m_exists = true;
    QByteArray bytes = f.readAll();
    QString text;
    m_utf8 = bytes.startsWith("\xEF\xBB\xBF");
    if (m_utf8) text = QString::fromUtf8(bytes.mid(3));
    else text = cp932::decode(bytes);
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('['))) {
            const int close = t.indexOf(QLatin1Char(']'));
            // Without a closing bracket the length -1 takes the rest of the line, so "[Main" and
            // "[Main]" both give "Main".
            const QString name = t.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A header that comes twice, in whatever case, goes on filling the first section of
            // that name.
            current = find(name);
            if (!current) {
                m_sections.append({name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current) continue;
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = t.left(eq).trimmed();
        // Only the first "=" splits the line: "a=b=c" is key "a" with value "b=c".
        QString value = t.mid(eq + 1).trimmed();
        bool seen = false;
        for (const Entry& e : current->entries) seen = seen || e.key.compare(key, Qt::CaseInsensitive) == 0;
        if (!seen) current->entries.append({key, value});  // the first of duplicate keys counts
    }
}

// The pointer leads into m_sections and holds only until that list changes.
ProfileIni::Section* ProfileIni::find(const QString& section)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const ProfileIni::Section* ProfileIni::find(const QString& section) const
{
    return const_cast<ProfileIni*>(this)->find(section);
}

QString ProfileIni::value(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) != 0) continue;
            // The quotes come off a copy; the stored entry keeps them, so save writes them back.
            QString v = e.value;
            // A value wrapped in matching quotes is given without them.
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return def;
}

int ProfileIni::intValue(const QString& section, const QString& key, int def) const
{
    // A null default serves as the sign that the key is missing.
    const QString v = value(section, key, QString());
    if (v.isNull()) return def;
    // Like the system reader: leading digits count, anything else reads as 0.
    int i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) neg = v[i++] == u'-';
    long long n = 0;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" gives def.
    // Checking after each digit also keeps n far from overflowing.
    const long long limit = neg ? 2147483648LL : 2147483647LL;
    for (; i < v.size() && v[i].isDigit(); ++i) {
        n = n * 10 + v[i].digitValue();
        if (n > limit) return def;
    }
    return int(neg ? -n : n);
}

QStringList ProfileIni::sections() const
{
    QStringList out;
    for (const Section& s : m_sections) out << s.name;
    return out;
}

QStringList ProfileIni::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries) out << e.key;
    return out;
}

void ProfileIni::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        // Removing a key from a section that does not exist must not create the section.
        if (value.isNull()) return;
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (int i = 0; i < s->entries.size(); ++i) {
        if (s->entries[i].key.compare(key, Qt::CaseInsensitive) != 0) continue;
        // The section stays, even when this was its last entry. A changed entry keeps its place
        // and the spelling of its key.
        if (value.isNull()) s->entries.removeAt(i);
        else s->entries[i].value = value;
        return;
    }
    if (!value.isNull()) s->entries.append({key, value});
}

void ProfileIni::removeSection(const QString& section)
{
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) { m_sections.removeAt(i); return; }
}

bool ProfileIni::save() const
{
    QString text;
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries) text += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (m_utf8) {
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
    } else {
        // A "?" in place of a character would change a value silently: refuse instead.
        bool ok = true;
        bytes = cp932::encode(text, &ok);
        if (!ok) return false;
    }
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failed write
    // leaves the old content in place.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    return f.commit();
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def, const QString& path)
{
    return ProfileIni(path).value(section, key, def);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& path)
{
    return ProfileIni(path).intValue(section, key, def);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& path)
{
    ProfileIni ini(path);
    // A null key removes the whole section; a null value with a key removes just that key, through
    // setValue.
    if (key.isNull()) ini.removeSection(section);
    else ini.setValue(section, key, value);
    return ini.save();
}
