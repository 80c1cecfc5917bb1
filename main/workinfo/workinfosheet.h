#pragma once
// CWorkInfoSheet: the modal dialog "工事情報入力" in which the work information that the work's
// delivery standard asks for is entered, one tab per page. Which pages exist follows the
// standard's ConstructionInfoDispTab flags in the catalogue ("StandardList.mdb").
//
// The sheet opens the work's "Construction.mdb" (the application pool's database of the album
// folder) through one item store and hands it to every page. Leaving a tab tests that page
// (CheckInput); a refusal keeps the user on it. OK tests the current page and then saves every
// page; the saves run inside one savepoint of the pool's transaction: when a page reports a
// failed write, everything the pages wrote is taken back, the sheet says so and stays open (it
// never answers OK over a failed save; nor when the work's "Construction.mdb" could not be
// opened). What OK wrote becomes permanent when the album is saved.
// Cancel writes nothing.
//
// The context is borrowed for the sheet's life. UI thread.
#include "constructionitemstore.h"
#include "workinfopage.h"

#include <QDialog>
#include <QList>
#include <array>
#include <functional>

class QPushButton;
class QStackedWidget;
class QTabBar;

class CWorkInfoSheet : public QDialog {
    Q_OBJECT
public:
    enum : int { kPageSlots = 10 };

    explicit CWorkInfoSheet(const WorkInfoContext& context, QWidget* parent = nullptr);
    ~CWorkInfoSheet() override;

    // Reads the standard's flags, opens the item tables and creates the pages (once).
    bool OnInitDialog();
    // OnInitDialog, then the modal run: QDialog::Accepted after the pages were saved. A
    // standard the catalogue lacks (id 0: none chosen) is said and the sheet is not shown
    // (QDialog::Rejected).
    int DoModal();
    // 0 when the catalogue holds the standard; 2 otherwise (the flags stay 0).
    int ReadStandardFlags();
    void accept() override;

    qint16 GetTabFlags() const { return m_tabFlags; }
    // The page of a slot (0 .. 9); null when its flag is off.
    CWorkInfoPage* GetPage(int slot) const { return slot >= 0 && slot < kPageSlots ? m_pages[size_t(slot)] : nullptr; }
    // The slot of tab i; -1 when none.
    int GetTabSlot(int tab) const { return m_tabSlots.value(tab, -1); }
    QTabBar* tabBar() const { return m_tabs; }
    // Switches to tab i as a click would (the current page is tested first); false when refused.
    bool SelectTab(int tab);
    // Before the sheet is shown: the tab that holds the item of that name shown, the focus in its
    // field. False when no page shows it (the sheet opens as usual).
    bool ShowItem(const QString& itemName);

    // Runs an external-media import for button 1038 and returns the confirmed values, or null
    // when cancelled or refused. By default: a registration file chosen through
    // ExternalMediaFileChooser, its kind from the extension, the confirm dialog. Without one the
    // button is disabled.
    using MediaImporter = std::function<std::unique_ptr<CExternalMediaEntries>(CWorkInfoSheet*, qint16 referenceDataKind)>;
    static MediaImporter& ExternalMediaImporter();
    // The file-open dialog of the import (tests answer it); an empty path cancels.
    using MediaFileChooser = std::function<QString(QWidget* parent)>;
    static MediaFileChooser& ExternalMediaFileChooser();
    const WorkInfoContext& context() const { return m_context; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CreatePages();
    void focusFirstField(CWorkInfoPage* page);
    void onTabChanged(int index);
    void onExternalMedia();
    int loadItemTables();

    WorkInfoContext m_context;
    qint16 m_tabFlags = 0;
    QString m_dateFormat;
    qint16 m_referenceDataKind = 0;
    QList<int> m_tabSlots;
    CConstructionItemStore m_store;
    QStringList m_tables;
    std::array<CWorkInfoPage*, kPageSlots> m_pages{};
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QPushButton* m_mediaButton;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_current = -1;
    bool m_initialised = false;
    bool m_tablesLoaded = false;
    bool m_standardFound = false;
};
