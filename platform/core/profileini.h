#pragma once
// Private-profile INI files ("Check.ini", "PhotoGuide.ini", "LayoutSelect.ini"...): sections and
// keys matched without regard to case, the whole value text after "=" (commas included), file
// text in code page 932, or UTF-8 when the file starts with its byte-order mark (kept on save).
// QSettings would split values at commas, so this small reader serves.
#include <QString>
#include <QStringList>

class ProfileIni {
public:
    // Reads the file once; a missing or unreadable file reads as empty.
    explicit ProfileIni(const QString& path);

    bool exists() const { return m_exists; }
    QString value(const QString& section, const QString& key, const QString& def = {}) const;
    // Leading digits count, anything else reads as 0; a number outside int gives def.
    int intValue(const QString& section, const QString& key, int def = 0) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Changes the value in memory; save() writes the file. An empty key removes the section's
    // key; setValue with a null value removes the key.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeSection(const QString& section);
    // False, writing nothing, when the file cannot be written or a text does not fit its encoding.
    bool save() const;

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; QList<Entry> entries; };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QString m_path;
    bool m_exists = false;
    bool m_utf8 = false;
    QList<Section> m_sections;
};

// The profile calls of the Parts, each reading the file anew.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def, const QString& path);
int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& path);
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& path);
