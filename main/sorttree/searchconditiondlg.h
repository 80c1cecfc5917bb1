#pragma once
// Dialog "検索条件": asks for a search text and its case and width options, stores the search in
// the work's search store and runs it. exec() gives QDialog::Accepted after a search was stored
// (GetSearchNo names it); with 30 searches stored it shows the limit message instead of the
// dialog and gives IDOK.
#include "photosearchstore.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CSearchConditionDlg : public QDialog {
    Q_OBJECT
public:
    // store: the caller's (borrowed), or null to use the work's in albumFolder.
    CSearchConditionDlg(QWidget* parent, CPhotoSearchStore* store, const QString& albumFolder = QString(),
                        const QString& standardFolder = QString(), const QString& standardName = QString());
    ~CSearchConditionDlg() override;

    // Fills text and options from search no (or the most recent one).
    void LoadSearch(qint32 no);
    int exec() override;
    void accept() override;

    qint32 GetSearchNo() const { return m_searchNo; }
    QString GetSearchText() const;
    CPhotoSearchStore* Store() const { return m_store; }

private:
    void updateOk();

    QLineEdit* m_text = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_width = nullptr;
    QPushButton* m_ok = nullptr;
    CPhotoSearchStore* m_store = nullptr;
    std::unique_ptr<CPhotoSearchStore> m_ownStore;
    qint32 m_searchNo = 0;
};
