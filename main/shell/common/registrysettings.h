#pragma once
// The main program's per-user window placements and preferences, kept in two keys of
// HKEY_CURRENT_USER (see platform/core/registry.h for the store itself):
//   "SOFTWARE\Duvudivi\Rovezeru\Position"    window rectangles, tool bar
//   "SOFTWARE\Duvudivi\Rovezeru\Preference"  preferences (defaults: PreferenceDefaults)
//
// CRegistrySettings holds no data: every call opens the key, reads or writes one group of values
// and closes it again, so callers make an instance on the stack around one call.
//
// Results: a Load* returns 1 when it filled its outputs and 0 otherwise; a failed load leaves
// every output unchanged (the caller's defaults stay in force). Position groups count only when
// every value of the group is there: a partly written set counts as absent. Preference groups
// (display, import, auto-save) take each value that exists and leave the others alone; the output
// group counts only when all four values are there. Save* write nothing when the key cannot be
// created or opened; callers do not look at their result.
//
// Rectangles are screen pixels, stored as the left, top, right and bottom edges with right and
// bottom exclusive (right = x + width), as window placements have them.
// UI thread only.
#include <QRect>
#include <QString>

namespace PreferenceDefaults {
// What the album document starts with and keeps when a value is absent.
constexpr int ChangeFileDate = 0;
constexpr int PhotoTitleConnected = 0;
constexpr int PTitleConnectedItemID = 1;  // 1 工種, 2 種別, 3 細別
constexpr int SubPhotoTitleConnected = 0;
constexpr int ThumbnailText = 1017;       // 1017 file name, 4 title, 5 location, 6 date, 1042 explanation
constexpr int AlbumDispMode = 0;
constexpr int PicJapGetFileName = 0;
constexpr int FileTakeDate = 1;           // 0 file date, 1 EXIF shooting date, 2 none
constexpr int JACIC_CheckHash = 0;
constexpr int JACIC_CheckResult = 0;
constexpr int EnableOutputKousyuData = 0;
constexpr int OutputPicCompress = 0;
constexpr int CustomTreePhotoMoveType = 2;  // 0 clear linked items, 1 keep and distribute, 2 ask
constexpr int AutoSaveEnabled = 0;
constexpr int DisplayAutoSaveConfirm = 0;
constexpr int AutoSaveInterval = 10;      // minutes, 1 to 60
}  // namespace PreferenceDefaults

class CRegistrySettings {
public:
    CRegistrySettings() = default;
    virtual ~CRegistrySettings() = default;

    static const QString& PositionKey();    // "SOFTWARE\Duvudivi\Rovezeru\Position"
    static const QString& PreferenceKey();  // "SOFTWARE\Duvudivi\Rovezeru\Preference"

    // Main window: "MainPosTop", "MainPosLeft", "MainPosBottom", "MainPosRight", "MainShowCmd".
    int SaveMainWindowPosition(const QRect& rect, bool maximized);
    int LoadMainWindowPosition(QRect* rect, bool* maximized);
    // Photo detail screen: the same with "Detail".
    int SaveDetailWindowPosition(const QRect& rect, bool maximized);
    int LoadDetailWindowPosition(QRect* rect, bool* maximized);
    // Tool bar: "ToolFloatFlg", "ToolStyle", "ToolPosTop/Left/Bottom/Right". The save opens the
    // Position key without creating it (the main window's values have just made it).
    int SaveToolBarPosition(bool floating, quint32 style, const QRect& rect);
    int LoadToolBarPosition(bool* floating, quint32* style, QRect* rect);

    int SaveDisplayPreferences(int changeFileDate, int photoTitleConnected, int pTitleConnectedItemId,
                               int subPhotoTitleConnected, int thumbnailText, int albumDispMode);
    int LoadDisplayPreferences(int* changeFileDate, int* photoTitleConnected, int* pTitleConnectedItemId,
                               int* subPhotoTitleConnected, int* thumbnailText, int* albumDispMode);
    int SaveImportPreferences(int picJapGetFileName, int fileTakeDate, int checkHash, int checkResult);
    int LoadImportPreferences(int* picJapGetFileName, int* fileTakeDate, int* checkHash, int* checkResult);
    int SaveOutputPreferences(int enableOutputKousyuData, int outputPicCompress, const QString& outputPixelSelect,
                              const QString& outputFileSizeSelect);
    int LoadOutputPreferences(int* enableOutputKousyuData, int* outputPicCompress, QString* outputPixelSelect,
                              QString* outputFileSizeSelect);
    int SavePhotoMoveMode(int mode);
    int LoadPhotoMoveMode(int* mode);
    int SaveLastTakePath(const QString& path);
    QString LoadLastTakePath();  // expanded when stored as REG_EXPAND_SZ; empty when absent
    int SaveAutoSavePreferences(int enabled, int displayConfirm, int interval);
    int LoadAutoSavePreferences(int* enabled, int* displayConfirm, int* interval);

    // A text value of the Preference key ("ExifData"), expanded when REG_EXPAND_SZ; empty when
    // absent or not a text.
    QString GetPreferenceString(const QString& valueName);
};

// The limit, in code page 932 bytes without the terminating zero, of a text that the path
// functions read and write.
constexpr int kRegistryPathTextLimit = 259;

// Splits "ROOT\key\path\value": root before the first backslash, value name after the last,
// key path between them (empty for "ROOT\value"). False when the path holds no backslash.
bool SplitRegistryPath(const QString& path, QString* rootName, QString* keyPath, QString* valueName);

// Reads a text value named by a full path. The root must be one of the four root names, written
// exactly. Fails (false, output unchanged) for an unknown root, a missing key or value, a value
// that is not a text, or a stored text longer than kRegistryPathTextLimit bytes. A REG_EXPAND_SZ
// value comes back expanded.
bool ReadRegistryPathValue(const QString& path, QString* text);

// Writes a REG_SZ value named by a full path, creating the key when missing. A text longer than
// kRegistryPathTextLimit bytes is refused (false, nothing written), so that whatever is stored
// can be read back whole.
bool WriteRegistryPathValue(const QString& path, const QString& text);
