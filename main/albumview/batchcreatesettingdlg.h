#pragma once
// Dialog 205 "一括作成の設定" and the batch album creation: the album is emptied or made anew,
// its database created again with the layout chosen in the layout program, and the work's
// photos that pass the filters placed into its frames in the chosen order.
#include <QDialog>
#include <QString>
#include <array>
#include <functional>

class CVidavuDoc;
class CVidavuView;
class QButtonGroup;
class QComboBox;

struct BatchCreateSettings {
    int creationOrder = 3;   // 0 work type, 1 shooting location, 2 shooting date, 3 no photos
    int representative = 0;  // 0 all, 1 item 1085 is "1", 2 it is not
    int submission = 0;      // 0 all, 1 item 1412 is "1", 2 it is not
    int delivery = 0;        // 0 all, 1 delivered photos, 2 photos left out of the delivery
    std::array<bool, 5> levelSpecified{};  // 大分類, 区分, 工種, 種別, 細別
    std::array<QString, 5> levelText;
    bool newAlbum = false;   // the command made a new album right before the run
};

class CBatchCreateSettingDlg : public QDialog {
    Q_OBJECT
public:
    // The album choice follows doc's IsAlbumCreated; the lists are filled from its work's
    // classification tree; the radio groups from the profile section "AlbumMake".
    explicit CBatchCreateSettingDlg(CVidavuDoc* doc = nullptr, QWidget* parent = nullptr);
    BatchCreateSettings settings() const { return m_settings; }
    // True when "新しいアルバムを作成する" was chosen.
    bool newAlbumChosen() const { return m_newAlbum; }

    QComboBox* levelList(int level) const { return m_levels[level]; }
    QButtonGroup* group(int n) const { return m_groups[n]; }  // 0 album, 1 order, 2 representative, 3 submission, 4 delivery

    void accept() override;

private:
    std::array<QComboBox*, 5> m_levels{};
    std::array<QButtonGroup*, 5> m_groups{};
    BatchCreateSettings m_settings;
    bool m_newAlbum = false;
};

// The engine. 1 built (also when no photo matched), 0 stopped (no layout chosen, or a failure
// after its message), 2 the layout program's result file could not be read again. view, when
// given, drops its own clipboard marks and is laid out again.
int RunBatchAlbumCreation(CVidavuDoc* doc, const BatchCreateSettings& settings, CVidavuView* view = nullptr);

// One photo as a builder reads it from its source.
struct BatchPhoto {
    QString photoId;
    QString fileName;
    int delivered = 0;      // 1 the photo goes into the delivery
    qint32 treeFolder = 0;  // the folder of the builder's own tree; -2 is the trash
};
// The filters of the settings applied to one photo; itemValue reads a photo item as text (0 read,
// 69 no value, else failed). Each photo is judged on its own items.
using BatchItemReader = std::function<int(const QString& photoId, const QString& itemId, QString* text)>;
bool BatchPhotoPasses(const BatchCreateSettings& settings, const BatchPhoto& photo, const BatchItemReader& read);
