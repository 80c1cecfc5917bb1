#pragma once
// Dialog 205 "一括作成の設定" and the batch album creation. Until the album view is built the
// dialog offers only OK and cancel, and the creation marks the work's album as created.
#include <QDialog>

class CVidavuDoc;

struct BatchCreateSettings {
    int creationOrder = 3;
};

class CBatchCreateSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBatchCreateSettingDlg(QWidget* parent = nullptr);
    BatchCreateSettings settings() const { return m_settings; }

private:
    BatchCreateSettings m_settings;
};

// 1 when the album was created.
int RunBatchAlbumCreation(CVidavuDoc* doc, const BatchCreateSettings& settings);
