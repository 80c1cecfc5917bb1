/*
 * Reads and writes groups of named registry values for window rectangles, the tool bar and
 * preferences, and single texts named by a full path. The member functions mostly pair value names
 * with arguments and hand the list to a helper: saveDwords writes a group, loadAllDwords takes a
 * group whole or not at all, loadEachDword takes what it finds. Numbers travel as unsigned 32-bit
 * words, so a signed one is cast on the way in and back on the way out. The path functions at the
 * end share readText and expandedText with the class but take their root from the path.
 */
#include "registrysettings.h"

#include "cp932.h"
#include "registry.h"

#include <optional>

namespace {
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// With create false a missing key makes the open fail, which the Load functions turn into a result
// of 0.
bool openKey(RegistryKey& key, const QString& keyPath, bool create)
{
    return key.open(kRoot, keyPath, create);
}

// A DWORD value; a value of another type counts as absent.
std::optional<quint32> readDword(const RegistryKey& key, const QString& name)
{
    const auto v = key.query(name);
    if (!v || v->type != RegType::Dword) return std::nullopt;
    return v->dword;
}

// The stored text up to its first zero character, as a byte string read from the registry is.
std::optional<RegValue> readText(const RegistryKey& key, const QString& name)
{
    auto v = key.query(name);
    // Only a DWORD is refused here. A REG_EXPAND_SZ text passes with its type kept, so that
    // expandedText can still tell it from a plain one.
    if (!v || v->type == RegType::Dword) return std::nullopt;
    const qsizetype zero = v->text.indexOf(QChar(0));
    if (zero >= 0) v->text.truncate(zero);
    return v;
}

// Expansion happens on the way out; what readText delivers still holds the variable names as
// stored.
QString expandedText(const RegValue& v)
{
    return v.type == RegType::ExpandSz ? ExpandEnvironmentText(v.text) : v.text;
}

// A group's values go to the settings file in one write (a part of a group counts as none).
int saveDwords(const QString& keyPath, bool create, std::initializer_list<std::pair<const char*, quint32>> values)
{
    // Declared before the key, so it is destroyed after it.
    RegistryWriteBatch group;
    RegistryKey key;
    if (!openKey(key, keyPath, create)) return 0;
    bool ok = true;
    // The call stands left of && so that it runs even after an earlier value failed: the rest of
    // the group is still attempted, and one failure makes the result 0.
    for (const auto& [name, value] : values) ok = key.setDword(QLatin1String(name), value) && ok;
    return ok ? 1 : 0;
}

// Reads every named DWORD; only when all exist are they handed out.
bool loadAllDwords(const QString& keyPath, std::initializer_list<std::pair<const char*, quint32*>> values)
{
    RegistryKey key;
    if (!openKey(key, keyPath, false)) return false;
    // The values wait here until the last one has been read, so a name missing at the end of the
    // list leaves the caller's variables as they were.
    std::vector<quint32> read;
    for (const auto& [name, out] : values) {
        const auto v = readDword(key, QLatin1String(name));
        if (!v) return false;
        read.push_back(*v);
    }
    size_t i = 0;
    // The second pass runs over the same list, so index i meets the value read for that name. The
    // pointers are not tested, so they must not be null; the callers here pass the addresses of
    // locals.
    for (const auto& [name, out] : values) *out = read[i++];
    return true;
}

// Reads each named DWORD that exists into its output; missing ones leave theirs alone.
int loadEachDword(const QString& keyPath, std::initializer_list<std::pair<const char*, int*>> values)
{
    RegistryKey key;
    if (!openKey(key, keyPath, false)) return 0;
    for (const auto& [name, out] : values) {
        // A null output skips its value. The cast restores negative numbers: a stored 0xFFFFFFFF
        // comes back as -1.
        if (const auto v = readDword(key, QLatin1String(name)); v && out) *out = qint32(*v);
    }
    // 1 means that the key could be opened, not that a value was found, so callers put their
    // defaults into the outputs beforehand.
    return 1;
}

// The prefix keeps the windows apart within one key: "Main" gives "MainPosTop", "Detail" gives
// "DetailPosTop". A rectangle at x = -8, y = 0 of 1000 by 700 is stored as left 0xFFFFFFF8, top 0,
// right 992, bottom 700.
int saveRect(const char* prefix, const QRect& rect, bool maximized)
{
    const QString p = QLatin1String(prefix);
    RegistryWriteBatch group;
    RegistryKey key;
    if (!openKey(key, CRegistrySettings::PositionKey(), true)) return 0;
    bool ok = key.setDword(p + QLatin1String("PosTop"), quint32(rect.y()));
    ok = key.setDword(p + QLatin1String("PosLeft"), quint32(rect.x())) && ok;
    // Computed from the size because QRect::bottom() and QRect::right() lie one pixel inside the
    // exclusive edges stored here.
    ok = key.setDword(p + QLatin1String("PosBottom"), quint32(rect.y() + rect.height())) && ok;
    ok = key.setDword(p + QLatin1String("PosRight"), quint32(rect.x() + rect.width())) && ok;
    ok = key.setDword(p + QLatin1String("ShowCmd"), maximized ? 1u : 0u) && ok;
    return ok ? 1 : 0;
}

// The inverse of the edges saveRect stores.
QRect rectFromEdges(quint32 top, quint32 left, quint32 bottom, quint32 right)
{
    // Stored as 32-bit words; coordinates left of or above the primary screen are negative.
    const int t = qint32(top), l = qint32(left), b = qint32(bottom), r = qint32(right);
    // Left -8 and right 992 give back the width 1000. Edges stored in the wrong order give a
    // negative size, which QRect reports as not valid.
    return QRect(l, t, r - l, b - t);
}

int loadRect(const char* prefix, QRect* rect, bool* maximized)
{
    const QByteArray p(prefix);
    quint32 top = 0, left = 0, bottom = 0, right = 0, show = 0;
    // The joined names need variables of their own: the list below holds bare pointers into them,
    // which must stay valid until loadAllDwords returns.
    const QByteArray nTop = p + "PosTop", nLeft = p + "PosLeft", nBottom = p + "PosBottom", nRight = p + "PosRight",
                     nShow = p + "ShowCmd";
    if (!loadAllDwords(CRegistrySettings::PositionKey(), {{nTop.constData(), &top},
                                                          {nLeft.constData(), &left},
                                                          {nBottom.constData(), &bottom},
                                                          {nRight.constData(), &right},
                                                          {nShow.constData(), &show}}))
        return 0;
    // Reached only when the whole group was read, so rectangle and state change together or not at
    // all. Either pointer may be null.
    if (rect) *rect = rectFromEdges(top, left, bottom, right);
    // saveRect writes 1 or 0; any other stored number counts as not maximized.
    if (maximized) *maximized = show == 1;
    return 1;
}
}  // namespace

const QString& CRegistrySettings::PositionKey()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString k = QStringLiteral("SOFTWARE\\Duvudivi\\Rovezeru\\Position");
    return k;
}

const QString& CRegistrySettings::PreferenceKey()
{
    static const QString k = QStringLiteral("SOFTWARE\\Duvudivi\\Rovezeru\\Preference");
    return k;
}

int CRegistrySettings::SaveMainWindowPosition(const QRect& rect, bool maximized) { return saveRect("Main", rect, maximized); }
int CRegistrySettings::LoadMainWindowPosition(QRect* rect, bool* maximized) { return loadRect("Main", rect, maximized); }
int CRegistrySettings::SaveDetailWindowPosition(const QRect& rect, bool maximized) { return saveRect("Detail", rect, maximized); }
int CRegistrySettings::LoadDetailWindowPosition(QRect* rect, bool* maximized) { return loadRect("Detail", rect, maximized); }

// Returns 0 and stores nothing while the Position key does not exist, so a window position has to
// be saved first. The style is stored bit for bit, and the edges follow the same exclusive rule as
// in saveRect.
int CRegistrySettings::SaveToolBarPosition(bool floating, quint32 style, const QRect& rect)
{
    return saveDwords(PositionKey(), false,
                      {{"ToolFloatFlg", floating ? 1u : 0u},
                       {"ToolStyle", style},
                       {"ToolPosTop", quint32(rect.y())},
                       {"ToolPosLeft", quint32(rect.x())},
                       {"ToolPosBottom", quint32(rect.y() + rect.height())},
                       {"ToolPosRight", quint32(rect.x() + rect.width())}});
}

int CRegistrySettings::LoadToolBarPosition(bool* floating, quint32* style, QRect* rect)
{
    quint32 fl = 0, st = 0, top = 0, left = 0, bottom = 0, right = 0;
    if (!loadAllDwords(PositionKey(), {{"ToolFloatFlg", &fl},
                                       {"ToolStyle", &st},
                                       {"ToolPosTop", &top},
                                       {"ToolPosLeft", &left},
                                       {"ToolPosBottom", &bottom},
                                       {"ToolPosRight", &right}}))
        return 0;
    // The locals are handed on only after the full group was found; a null pointer leaves out that
    // part.
    if (floating) *floating = fl == 1;
    if (style) *style = st;
    if (rect) *rect = rectFromEdges(top, left, bottom, right);
    return 1;
}

// The numbers are stored as given, without a range check. The value names must match those in
// LoadDisplayPreferences letter for letter, or a setting silently falls back to the caller's
// default.
int CRegistrySettings::SaveDisplayPreferences(int changeFileDate, int photoTitleConnected, int pTitleConnectedItemId,
                                              int subPhotoTitleConnected, int thumbnailText, int albumDispMode)
{
    return saveDwords(PreferenceKey(), true,
                      {{"ChangeFileDate", quint32(changeFileDate)},
                       {"PhotoTitleConnected", quint32(photoTitleConnected)},
                       {"PTitleConnectedItemID", quint32(pTitleConnectedItemId)},
                       {"SubPhotoTitleConnected", quint32(subPhotoTitleConnected)},
                       {"ThumbnailText", quint32(thumbnailText)},
                       {"AlbumDispMode", quint32(albumDispMode)}});
}

// After a result of 1 some outputs may still hold what the caller put there, since a value missing
// from the key is passed over.
int CRegistrySettings::LoadDisplayPreferences(int* changeFileDate, int* photoTitleConnected, int* pTitleConnectedItemId,
                                              int* subPhotoTitleConnected, int* thumbnailText, int* albumDispMode)
{
    return loadEachDword(PreferenceKey(), {{"ChangeFileDate", changeFileDate},
                                           {"PhotoTitleConnected", photoTitleConnected},
                                           {"PTitleConnectedItemID", pTitleConnectedItemId},
                                           {"SubPhotoTitleConnected", subPhotoTitleConnected},
                                           {"ThumbnailText", thumbnailText},
                                           {"AlbumDispMode", albumDispMode}});
}

// These values share the Preference key with the other preference groups, so a new name must
// differ from the names used there.
int CRegistrySettings::SaveImportPreferences(int picJapGetFileName, int fileTakeDate, int checkHash, int checkResult)
{
    return saveDwords(PreferenceKey(), true,
                      {{"PicJapGetFileName", quint32(picJapGetFileName)},
                       {"FileTakeDate", quint32(fileTakeDate)},
                       {"JACIC_CheckHash", quint32(checkHash)},
                       {"JACIC_CheckResult", quint32(checkResult)}});
}

int CRegistrySettings::LoadImportPreferences(int* picJapGetFileName, int* fileTakeDate, int* checkHash, int* checkResult)
{
    return loadEachDword(PreferenceKey(), {{"PicJapGetFileName", picJapGetFileName},
                                           {"FileTakeDate", fileTakeDate},
                                           {"JACIC_CheckHash", checkHash},
                                           {"JACIC_CheckResult", checkResult}});
}

// Written out by hand because the group mixes numbers and texts, while saveDwords takes numbers
// only.
int CRegistrySettings::SaveOutputPreferences(int enableOutputKousyuData, int outputPicCompress,
                                             const QString& outputPixelSelect, const QString& outputFileSizeSelect)
{
    RegistryWriteBatch group;
    RegistryKey key;
    if (!openKey(key, PreferenceKey(), true)) return 0;
    bool ok = key.setDword(QStringLiteral("EnableOutputKousyuData"), quint32(enableOutputKousyuData));
    ok = key.setDword(QStringLiteral("OutputPicCompress"), quint32(outputPicCompress)) && ok;
    ok = key.setString(QStringLiteral("OutputPixelSelect"), outputPixelSelect) && ok;
    ok = key.setString(QStringLiteral("OutputFileSizeSelect"), outputFileSizeSelect) && ok;
    return ok ? 1 : 0;
}

int CRegistrySettings::LoadOutputPreferences(int* enableOutputKousyuData, int* outputPicCompress,
                                             QString* outputPixelSelect, QString* outputFileSizeSelect)
{
    RegistryKey key;
    if (!openKey(key, PreferenceKey(), false)) return 0;
    const auto kousyu = readDword(key, QStringLiteral("EnableOutputKousyuData"));
    const auto compress = readDword(key, QStringLiteral("OutputPicCompress"));
    const auto pixel = readText(key, QStringLiteral("OutputPixelSelect"));
    const auto size = readText(key, QStringLiteral("OutputFileSizeSelect"));
    // The four values are checked before the first output is touched, so one missing or wrongly
    // typed value leaves the caller's settings whole.
    if (!kousyu || !compress || !pixel || !size) return 0;
    if (enableOutputKousyuData) *enableOutputKousyuData = qint32(*kousyu);
    if (outputPicCompress) *outputPicCompress = qint32(*compress);
    // Both texts are handed out as stored; unlike in GetPreferenceString, variables in them are
    // not expanded.
    if (outputPixelSelect) *outputPixelSelect = pixel->text;
    if (outputFileSizeSelect) *outputFileSizeSelect = size->text;
    return 1;
}

int CRegistrySettings::SavePhotoMoveMode(int mode)
{
    return saveDwords(PreferenceKey(), true, {{"CustomTreePhotoMoveType", quint32(mode)}});
}

int CRegistrySettings::LoadPhotoMoveMode(int* mode)
{
    RegistryKey key;
    if (!openKey(key, PreferenceKey(), false)) return 0;
    const auto v = readDword(key, QStringLiteral("CustomTreePhotoMoveType"));
    // With a single value, a missing one can be reported as 0, which loadEachDword would not do.
    if (!v) return 0;
    if (mode) *mode = qint32(*v);
    return 1;
}

int CRegistrySettings::SaveLastTakePath(const QString& path)
{
    RegistryKey key;
    if (!openKey(key, PreferenceKey(), true)) return 0;
    return key.setString(QStringLiteral("LastTakePath"), path) ? 1 : 0;
}

QString CRegistrySettings::LoadLastTakePath()
{
    return GetPreferenceString(QStringLiteral("LastTakePath"));
}

// The interval is stored as given; keeping it within its range of minutes is up to the caller.
int CRegistrySettings::SaveAutoSavePreferences(int enabled, int displayConfirm, int interval)
{
    return saveDwords(PreferenceKey(), true,
                      {{"AutoSaveEnabled", quint32(enabled)},
                       {"DisplayAutoSaveConfirm", quint32(displayConfirm)},
                       {"AutoSaveInterval", quint32(interval)}});
}

int CRegistrySettings::LoadAutoSavePreferences(int* enabled, int* displayConfirm, int* interval)
{
    return loadEachDword(PreferenceKey(), {{"AutoSaveEnabled", enabled},
                                           {"DisplayAutoSaveConfirm", displayConfirm},
                                           {"AutoSaveInterval", interval}});
}

QString CRegistrySettings::GetPreferenceString(const QString& valueName)
{
    RegistryKey key;
    // Opens with create set, so even a lookup makes the Preference key when it is missing.
    if (!openKey(key, PreferenceKey(), true)) return {};
    const auto v = readText(key, valueName);
    // A missing value and a stored empty text both come back as an empty string, so a caller
    // cannot tell them apart by isEmpty().
    return v ? expandedText(*v) : QString();
}

bool SplitRegistryPath(const QString& path, QString* rootName, QString* keyPath, QString* valueName)
{
    const qsizetype first = path.indexOf(QLatin1Char('\\'));
    if (first < 0) return false;
    // "HKEY_CURRENT_USER\Software\App\Name" splits into "HKEY_CURRENT_USER", "Software\App" and
    // "Name". A path that ends in a backslash has an empty value name.
    const qsizetype last = path.lastIndexOf(QLatin1Char('\\'));
    if (rootName) *rootName = path.left(first);
    if (valueName) *valueName = path.mid(last + 1);
    // With a single backslash the length would be -1, which mid() takes as "up to the end", and
    // the value name would turn up as the key path as well.
    if (keyPath) *keyPath = first == last ? QString() : path.mid(first + 1, last - first - 1);
    return true;
}

bool ReadRegistryPathValue(const QString& path, QString* text)
{
    QString root, keyPath, name;
    // The split comes first because it fills root, which the second test needs.
    if (!SplitRegistryPath(path, &root, &keyPath, &name) || !IsRegistryRootName(root)) return false;
    RegistryKey key;
    if (!key.open(root, keyPath, false)) return false;
    const auto v = readText(key, name);
    // The limit applies to the text as stored, before expansion, so the text handed out can be
    // longer than the limit.
    if (!v || cp932::byteLength(v->text) > kRegistryPathTextLimit) return false;
    if (text) *text = expandedText(*v);
    return true;
}

bool WriteRegistryPathValue(const QString& path, const QString& text)
{
    QString root, keyPath, name;
    if (!SplitRegistryPath(path, &root, &keyPath, &name) || !IsRegistryRootName(root)) return false;
    // Tested before the key is opened, so a refused text does not create a key either. Double-byte
    // characters count twice: 129 of them make 258 bytes and pass, 130 make 260 and do not.
    if (cp932::byteLength(text) > kRegistryPathTextLimit) return false;
    RegistryKey key;
    return key.open(root, keyPath, true) && key.setString(name, text);
}
