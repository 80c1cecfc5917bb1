#pragma once
// A per-user registry in INI files: roots ("HKEY_CURRENT_USER", ...), keys given as
// backslash-joined paths, typed values (DWORD, text, text with environment references).
// The files live under one settings root, which the environment variable RZ_SETTINGS_ROOT
// moves (tests point it at a temporary folder). Both programs share it.
#include <QString>
#include <optional>

enum class RegType { Dword, Sz, ExpandSz };

struct RegValue {
    RegType type = RegType::Sz;
    quint32 dword = 0;
    QString text;
};

QString SettingsRoot();
bool IsRegistryRootName(const QString& rootName);  // exact, case matters

// While one lives on a thread, that thread's registry writes are kept and go to their files when
// the outermost one ends: one rewrite and flush of each file for a whole set of values (a close
// writes a score of them). Reads on the thread see the kept writes.
class RegistryWriteBatch {
public:
    RegistryWriteBatch();
    ~RegistryWriteBatch();
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
};

class RegistryKey {
public:
    // Opens root\keyPath; with create the key is made when missing. False for an unknown root
    // or a missing key opened without create.
    bool open(const QString& rootName, const QString& keyPath, bool create);
    bool isOpen() const { return !m_group.isNull(); }

    std::optional<RegValue> query(const QString& name) const;
    // A value that already holds what is set is not written again.
    bool setDword(const QString& name, quint32 value);
    bool setString(const QString& name, const QString& text, RegType type = RegType::Sz);
    bool remove(const QString& name);
    QStringList valueNames() const;
    QStringList subKeys() const;

private:
    bool set(const QString& name, const RegValue& v);

    QString m_file;
    QString m_group;  // null while not open
};

// The system's environment expansion: every %NAME% replaced by the variable's value; an
// unknown name stays as written.
QString ExpandEnvironmentText(const QString& text);

// The shared profile ("VB and VBA Program Settings\<app>\<section>\<key>", text values).
QString GetProfileSetting(const QString& app, const QString& section, const QString& key, const QString& def = {});
bool SaveProfileSetting(const QString& app, const QString& section, const QString& key, const QString& value);
