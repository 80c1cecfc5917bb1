/*
 * Keeps a list of recent texts in m_list, apart from the combo box's own items, and moves it to
 * and from the application profile. SetSection and SetEntryFormat must come before Load, which
 * fails without them. Load should precede the first AddItem, since AddItem without a list starts
 * from an empty one and a later Save writes that list over the stored entries. The visible items
 * follow the list only when RefreshItems runs.
 */
#include "historycombobox.h"

#include "appcontext.h"
#include "registry.h"

HistoryComboBox::HistoryComboBox(QWidget* parent) : QComboBox(parent) { setEditable(true); }

HistoryComboBox::~HistoryComboBox()
{
    if (m_saveOnDestroy) Save();
}

void HistoryComboBox::SetSection(const QString& section)
{
    m_section = section;
    m_settingsChanged = true;
}

void HistoryComboBox::SetEntryFormat(const QString& pattern)
{
    if (!pattern.contains(QLatin1String("%d"))) return;
    m_entryFormat = pattern;
    m_settingsChanged = true;
}

int HistoryComboBox::SetMaxCount(int count)
{
    if (count <= 0) return -1;
    // The answer is 0 when no list existed yet, even though m_maxCount already holds a default.
    const int previous = m_list ? m_maxCount : 0;
    m_maxCount = count;
    if (!createList()) return -1;
    return previous;
}

int HistoryComboBox::SetSaveOnDestroy(int on) { return std::exchange(m_saveOnDestroy, on); }
int HistoryComboBox::SetSaveOnAdd(int on) { return std::exchange(m_saveOnAdd, on); }
int HistoryComboBox::SetRefreshOnAdd(int on) { return std::exchange(m_refreshOnAdd, on); }

bool HistoryComboBox::isValid() const
{
    return !m_section.isEmpty() && m_entryFormat.contains(QLatin1String("%d")) && m_maxCount > 0;
}

QString HistoryComboBox::entryName(int position) const
{
    // With the format "Path%d", position 3 gives "Path3".
    QString name = m_entryFormat;
    return name.replace(QLatin1String("%d"), QString::number(position));
}

int HistoryComboBox::createList()
{
    if (!isValid()) return 0;
    // The entries kept so far stay, in their order, up to the new maximum.
    QStringList kept = m_list ? m_list->mid(0, m_maxCount) : QStringList();
    m_list = kept;
    m_settingsChanged = false;
    return 1;
}

int HistoryComboBox::Load()
{
    if (!createList()) return 0;
    QStringList read;
    // Empty values are skipped and the gap closes: stored "a", "", "b" become the two entries "a"
    // and "b".
    for (int i = 1; i <= m_maxCount; ++i) {
        const QString e = GetProfileSetting(AppProfileName(), m_section, entryName(i));
        if (!e.isEmpty()) read.append(e);
    }
    m_list = read;
    return 1;
}

int HistoryComboBox::Save()
{
    if (!m_list || !isValid()) return 0;
    if (m_settingsChanged && !createList()) return 0;
    // Every position up to the maximum is written. Past the end of the list value() gives an empty
    // string, which replaces an older, longer list's leftovers.
    for (int i = 1; i <= m_maxCount; ++i) SaveProfileSetting(AppProfileName(), m_section, entryName(i), m_list->value(i - 1));
    return 1;
}

int HistoryComboBox::AddItem(const QString& text)
{
    if (!m_list && !createList()) return 0;
    // An empty text adds nothing, but the refresh and save below still run.
    if (!text.isEmpty()) {
        // Adding "B" to "A", "b", "C" gives "B", "A", "C": the old entry goes and the new spelling
        // stays. One removal is enough, as AddItem lets no second match in.
        for (int i = 0; i < m_list->size(); ++i)
            if (m_list->at(i).compare(text, Qt::CaseInsensitive) == 0) {
                m_list->removeAt(i);
                break;
            }
        m_list->prepend(text);
        while (m_list->size() > m_maxCount) m_list->removeLast();
    }
    if (m_refreshOnAdd) RefreshItems();
    if (m_saveOnAdd) Save();
    return 1;
}

void HistoryComboBox::RefreshItems()
{
    // clear() also empties the edit field, so the text being typed is saved and put back.
    const QString edit = currentText();
    clear();
    if (m_list)
        for (const QString& e : *m_list)
            if (!e.isEmpty()) addItem(e);
    setEditText(edit);
}

#include "moc_historycombobox.cpp"
