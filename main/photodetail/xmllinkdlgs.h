#pragma once
// The XML link settings of a layout's text rows: "XML連携設定" lists the links, one line per run
// of rows (CTextLinkListDlg), and its second form adds or changes one line (CTextLinkRuleDlg).
// Nothing is written to the layout before OK of the list; Cancel after changes asks first.
// UI thread, modal.
#include "xmllinklines.h"

#include <QDialog>
#include <functional>

class CAlbumPageStore;
class CLayoutCache;
class QCheckBox;
class QComboBox;
class QTreeWidget;
class QPushButton;
class CTextLinkListDlg;

class CTextLinkRuleDlg : public QDialog {
    Q_OBJECT
public:
    // old: the line being changed, null to add one.
    CTextLinkRuleDlg(const QList<TextLinkItem>& items, const QList<CRowXmlLink>& rows, const TextLinkLine* old,
                     CTextLinkListDlg* list);

    QComboBox* textNameCombo() const { return m_names; }   // 1060
    QComboBox* firstRowCombo() const { return m_first; }   // 1001
    QComboBox* lastRowCombo() const { return m_last; }     // 1085
    QComboBox* itemCombo() const { return m_itemCombo; }   // 1062
    void SelectRows(int first, int last);
    void accept() override;

private:
    void FillRows(const QString& name);

    QList<TextLinkItem> m_items;
    QList<CRowXmlLink> m_rows;
    bool m_changing = false;
    TextLinkLine m_old;
    CTextLinkListDlg* m_list;
    QComboBox* m_names;
    QComboBox* m_first;
    QComboBox* m_last;
    QComboBox* m_itemCombo;
};

class CTextLinkListDlg : public QDialog {
    Q_OBJECT
public:
    // The linkable items of the standard: 0 when read, else the id of the message to show.
    using ItemSource = std::function<int(QList<TextLinkItem>* items)>;

    CTextLinkListDlg(CLayoutCache* cache, CAlbumPageStore* store, ItemSource items, QWidget* parent = nullptr);

    // The layout of the frame holding the photo (XMLID); 0 keeps none.
    void SetXmlId(qint32 xmlId);
    void SetLayoutCode(qint32 layout) { m_layout = layout; }
    // Reads rows (from the layout cache; without one the rows given by SetRows stay) and items;
    // false (after its message) when the dialog cannot be shown.
    bool InitDialog();
    int DoModal();

    // The buttons 追加 (1204), 修正 (1205), 削除 (1206).
    void Add();
    void Change();
    void Delete();
    void accept() override;
    void reject() override;

    // What the rule dialog calls.
    bool CheckNewLine(const TextLinkLine& line);
    bool CheckChangedLine(const TextLinkLine& line, const TextLinkLine& old);
    void ReplaceLine(const TextLinkLine* old, const TextLinkLine& line);
    void SetRows(const QList<CRowXmlLink>& rows) { m_rows = rows; }

    const QList<TextLinkLine>& lines() const { return m_lines; }
    const QList<CRowXmlLink>& rows() const { return m_rows; }
    const QList<TextLinkItem>& items() const { return m_items; }
    // The list 1203: one line per row (text name, rows, linked item in their own columns).
    QTreeWidget* list() const { return m_list; }
    int LineCount() const;
    int CurrentLine() const;  // -1 without one
    void SelectLine(int line);
    QString LineText(int line, int column) const;
    QPushButton* button(int id) const;

protected:
    virtual int RunRuleDialog(CTextLinkRuleDlg& dlg);

private:
    void RefreshList(int select);
    bool AnyChanged() const;

    CLayoutCache* m_cache;
    CAlbumPageStore* m_store;
    ItemSource m_itemSource;
    qint32 m_layout = 0;
    QList<CRowXmlLink> m_rows;
    QList<TextLinkItem> m_items;
    QList<TextLinkLine> m_lines;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_delete;
    QCheckBox* m_pasteNames;
};
