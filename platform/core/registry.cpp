/*
 * Keeps registry-style keys and typed values in INI files, one per root name, under the folder
 * SettingsRoot gives. RegistryKey::open must succeed first: it records the file and the group, and
 * the other methods then reach values as group plus name through a short-lived Settings. While a
 * RegistryWriteBatch is open on the thread, those Settings share one QSettings per file, and the
 * files are synced when the outermost batch ends. The profile functions at the end are built on
 * RegistryKey.
 */
#include "registry.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <map>
#include <memory>

namespace {
// An entry under this name marks a key as existing, since an INI group without entries would not
// be stored. valueNames leaves it out.
const QString kKeyMarker = QStringLiteral("(key)");

// Gives the path in QSettings form, with slashes between groups and none at the ends:
// "\Software\App\" becomes "Software/App".
QString groupOf(const QString& keyPath)
{
    QString g = keyPath;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.startsWith(QLatin1Char('/'))) g.remove(0, 1);
    while (g.endsWith(QLatin1Char('/'))) g.chop(1);
    return g;
}

QString join(const QString& group, const QString& name)
{
    // Values of the root key have an empty group and must not get a leading slash.
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// Values are stored as "dword:N", "sz:text" or "expand_sz:text" so the type survives INI.
QString encodeValue(const RegValue& v)
{
    switch (v.type) {
    case RegType::Dword: return QStringLiteral("dword:") + QString::number(v.dword);
    case RegType::ExpandSz: return QStringLiteral("expand_sz:") + v.text;
    case RegType::Sz: break;
    }
    return QStringLiteral("sz:") + v.text;
}

// The files a thread's open batch writes, each through one QSettings kept until the batch ends
// (a QSettings writes its file when it goes).
struct Batch {
    // Counts nested batches; the files are written when it falls back to zero.
    int depth = 0;
    std::map<QString, std::unique_ptr<QSettings>> files;
};
// Each thread has its own batch, so a RegistryWriteBatch must end on the thread that began it and
// does not gather the writes of other threads.
thread_local Batch batch;

// A registry file's settings: the batch's while one is open, else one of the caller's own.
class Settings {
public:
    explicit Settings(const QString& file)
    {
        // Sharing the kept object also lets reads inside the batch see values set earlier in it,
        // before they reach the file.
        if (batch.depth > 0) {
            auto& kept = batch.files[file];
            if (!kept) kept = std::make_unique<QSettings>(file, QSettings::IniFormat);
            m_s = kept.get();
        } else {
            m_own.emplace(file, QSettings::IniFormat);
            m_s = &*m_own;
        }
    }
    QSettings* operator->() const { return m_s; }
    // Written to the file now, or when the batch ends.
    bool write()
    {
        // Within a batch this reports only errors met so far; the sync comes later, in the batch's
        // destructor.
        if (!m_own) return m_s->status() == QSettings::NoError;
        m_own->sync();
        return m_own->status() == QSettings::NoError;
    }

private:
    std::optional<QSettings> m_own;
    QSettings* m_s = nullptr;
};

std::optional<RegValue> decodeValue(const QString& s)
{
    RegValue v;
    if (s.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        v.type = RegType::Dword;
        v.dword = s.mid(6).toUInt(&ok);
        // Text that is not a decimal number of 32 bits reads as no value, not as 0.
        if (!ok) return std::nullopt;
        return v;
    }
    if (s.startsWith(QLatin1String("expand_sz:"))) { v.type = RegType::ExpandSz; v.text = s.mid(10); return v; }
    if (s.startsWith(QLatin1String("sz:"))) { v.type = RegType::Sz; v.text = s.mid(3); return v; }
    return std::nullopt;
}
}  // namespace

QString SettingsRoot()
{
    const QString env = qEnvironmentVariable("RZ_SETTINGS_ROOT");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Duvudivi/registry");
}

RegistryWriteBatch::RegistryWriteBatch()
{
    ++batch.depth;
}

RegistryWriteBatch::~RegistryWriteBatch()
{
    if (--batch.depth > 0) return;
    for (auto& [file, s] : batch.files) s->sync();
    batch.files.clear();
}

bool IsRegistryRootName(const QString& r)
{
    return r == QLatin1String("HKEY_CLASSES_ROOT") || r == QLatin1String("HKEY_CURRENT_USER")
        || r == QLatin1String("HKEY_LOCAL_MACHINE") || r == QLatin1String("HKEY_USERS");
}

bool RegistryKey::open(const QString& rootName, const QString& keyPath, bool create)
{
    // Cleared first, so an open that fails leaves the key closed even if it was open before.
    m_group = QString();
    if (!IsRegistryRootName(rootName)) return false;
    const QString root = SettingsRoot();
    if (!QDir().mkpath(root)) return false;
    m_file = root + QLatin1Char('/') + rootName + QStringLiteral(".ini");
    const QString group = groupOf(keyPath);
    Settings s(m_file);
    // The root key always exists. Its group is empty but not null (null means "not open"),
    // whether the caller passed "" or a null key path.
    if (group.isEmpty()) { m_group = QLatin1String(""); return true; }
    if (!s->contains(join(group, kKeyMarker))) {
        if (!create) return false;
        // Every key on the way exists once a key below it does.
        const QStringList parts = group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString g;
        // For "Software/App/View" this marks "Software", "Software/App" and "Software/App/View" in
        // turn.
        for (const QString& p : parts) {
            g = join(g, p);
            s->setValue(join(g, kKeyMarker), 1);
        }
        if (!s.write()) return false;
    }
    m_group = group;
    return true;
}

std::optional<RegValue> RegistryKey::query(const QString& name) const
{
    if (!isOpen()) return std::nullopt;
    Settings s(m_file);
    const QVariant v = s->value(join(m_group, name));
    if (!v.isValid()) return std::nullopt;
    return decodeValue(v.toString());
}

bool RegistryKey::set(const QString& name, const RegValue& v)
{
    if (!isOpen()) return false;
    Settings s(m_file);
    const QString key = join(m_group, name), text = encodeValue(v);
    const QVariant stored = s->value(key);
    // An unchanged value costs no file write. The text includes the type prefix, so "sz:5" and
    // "dword:5" count as different.
    if (stored.typeId() == QMetaType::QString && stored.toString() == text) return true;
    s->setValue(key, text);
    return s.write();
}

bool RegistryKey::setDword(const QString& name, quint32 value)
{
    RegValue v;
    v.type = RegType::Dword;
    v.dword = value;
    return set(name, v);
}

bool RegistryKey::setString(const QString& name, const QString& text, RegType type)
{
    RegValue v;
    // With Dword, encodeValue would store the number and lose the text, so such a request is
    // stored as Sz.
    v.type = type == RegType::Dword ? RegType::Sz : type;
    v.text = text;
    return set(name, v);
}

bool RegistryKey::remove(const QString& name)
{
    if (!isOpen()) return false;
    Settings s(m_file);
    // Removing a value that is not there counts as success and writes nothing.
    if (!s->contains(join(m_group, name))) return true;
    s->remove(join(m_group, name));
    return s.write();
}

QStringList RegistryKey::valueNames() const
{
    if (!isOpen()) return {};
    Settings s(m_file);
    if (!m_group.isEmpty()) s->beginGroup(m_group);
    QStringList names = s->childKeys();
    // The group must be closed again: in a batch the QSettings is shared, and a group left open
    // would shift the paths of later calls.
    if (!m_group.isEmpty()) s->endGroup();
    names.removeAll(kKeyMarker);
    return names;
}

QStringList RegistryKey::subKeys() const
{
    if (!isOpen()) return {};
    Settings s(m_file);
    if (!m_group.isEmpty()) s->beginGroup(m_group);
    // Lists direct children only: under "Software", a key "Software/App/View" shows as "App".
    QStringList groups = s->childGroups();
    if (!m_group.isEmpty()) s->endGroup();
    return groups;
}

// Copies the text between matches as it stands and puts a value in place of each %name%. Values
// put in are not expanded again.
QString ExpandEnvironmentText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%([^%]+)%"));
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString value;
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) value = qEnvironmentVariable(name.toLocal8Bit().constData());
        else if (name.compare(QLatin1String("USERPROFILE"), Qt::CaseInsensitive) == 0) value = QDir::homePath();
        else value = m.captured(0);
        out += value;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

static QString profileKey(const QString& app, const QString& section)
{
    return QStringLiteral("Software\\VB and VBA Program Settings\\") + app + QLatin1Char('\\') + section;
}

QString GetProfileSetting(const QString& app, const QString& section, const QString& key, const QString& def)
{
    RegistryKey k;
    if (!k.open(QStringLiteral("HKEY_CURRENT_USER"), profileKey(app, section), false)) return def;
    const auto v = k.query(key);
    // A number is given as decimal text; a missing or undecodable value gives def.
    if (!v || v->type == RegType::Dword) return v ? QString::number(v->dword) : def;
    return v->text;
}

bool SaveProfileSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    RegistryKey k;
    // open creates the missing keys on the way; the value is set only if that succeeded.
    return k.open(QStringLiteral("HKEY_CURRENT_USER"), profileKey(app, section), true) && k.setString(key, value);
}
