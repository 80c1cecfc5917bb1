#pragma once
// A combo box that remembers the texts last entered in it (folder and album paths) from one run
// to the next, in the application's profile: one value per entry in a section, named by an
// entry format holding "%d" (the position from 1). The newest entry comes first; a text already
// in the list (compared without regard to case) moves to the top instead of being added twice.
//
// Results: 1 success, 0 failure (an invalid configuration: empty section, an entry format
// without "%d", a maximum of 0 or less); SetMaxCount -1 for a refused count or a list that cannot
// be made. UI thread only.
#include <QComboBox>
#include <QStringList>
#include <optional>

class HistoryComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit HistoryComboBox(QWidget* parent = nullptr);
    ~HistoryComboBox() override;

    void SetSection(const QString& section);
    // Ignored unless the pattern holds "%d".
    void SetEntryFormat(const QString& pattern);
    int SetMaxCount(int count);
    int SetSaveOnDestroy(int on);
    int SetSaveOnAdd(int on);
    int SetRefreshOnAdd(int on);

    int Load();
    int Save();
    int AddItem(const QString& text);
    void RefreshItems();

    // The remembered entries, newest first (empty without a list).
    QStringList entries() const { return m_list.value_or(QStringList()); }

private:
    bool isValid() const;
    int createList();
    QString entryName(int position) const;

    std::optional<QStringList> m_list;
    QString m_section;
    QString m_entryFormat;
    int m_maxCount = 10;
    int m_saveOnDestroy = 1;
    int m_saveOnAdd = 0;
    int m_refreshOnAdd = 0;
    bool m_settingsChanged = false;
};
