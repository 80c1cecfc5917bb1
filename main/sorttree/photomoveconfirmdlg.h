#pragma once
// Dialog "写真移動の確認": photos dropped on a custom folder whose next level is linked are either
// stored in that folder (the linked lower values cleared, answer 0) or distributed into its lower
// folders by their values (answer 1). With "次回以降この応答を使用する" the answer becomes the
// photo move preference through the caller's function. exec(): Accepted for "はい".
#include "customlinkitems.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QRadioButton;
class QTableWidget;

class CPhotoMoveConfirmDlg : public QDialog {
    Q_OBJECT
public:
    CPhotoMoveConfirmDlg(QWidget* parent, const QMap<qint32, QString>& itemNames);

    void SetDropFolder(int level, const CustomLevelLinks& links);
    // Called with the answer when the user makes it the preference (set and saved by the caller).
    void SetSavePreference(std::function<void(int)> save) { m_save = std::move(save); }

    int GetAnswer() const { return m_answer; }
    int exec() override;
    void accept() override;
    // The names the grid lists (for callers that show the dialog otherwise).
    QStringList ListedLevels() const;
    void Prepare();

private:
    QTableWidget* m_grid = nullptr;
    QRadioButton* m_store = nullptr;
    QRadioButton* m_distribute = nullptr;
    QCheckBox* m_remember = nullptr;
    QMap<qint32, QString> m_names;
    CustomLevelLinks m_links{};
    int m_level = -1;
    int m_answer = 0;
    std::function<void(int)> m_save;
};
