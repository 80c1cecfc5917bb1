#pragma once
// Header table input: dialog 170 "ヘッダー情報入力" shows one row per cell of a page's header
// table (share attribute, title, the page's text) and lets the texts be typed; the driver
// CHeaderTableInput loads the cells and writes the texts back after OK - to the page, and the
// shared cells also to every other page of the album when one of them was changed.
#include <QDialog>
#include <QList>
#include <QStringList>

class CLayoutCache;
class CVidavuDoc;
class QTableWidget;

struct HeaderTableRow {
    QString attribute;  // "共有なし", "ページ共通", "アルバム共通"
    QString title;
    double rowHeight = 0;  // millimetres
    QString text;
    qint16 shared = 0;  // 0 not shared, 1 by the pages, 2 by the album
};

class CHeaderTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHeaderTableDlg(const QList<HeaderTableRow>& rows, QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    // After OK: the texts of the rows in cell order, and whether a shared row was edited.
    QStringList texts() const;
    bool sharedRowChanged() const { return m_sharedChanged; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QTableWidget* m_grid;
    bool m_sharedChanged = false;
};

class CHeaderTableInput {
public:
    // The rows of table `table` of the page's layout with the page's texts.
    static QList<HeaderTableRow> LoadRows(CVidavuDoc& doc, int page, int table);
    // Writes the texts: all of them to the page; with sharedChanged the texts of the shared
    // rows also to every other page (after the notice). The rows not shared stay each page's own.
    static void WriteRows(CLayoutCache& cache, int pageCount, int page, int table, const QList<HeaderTableRow>& rows,
                          const QStringList& texts, bool sharedChanged);
    // Loads, shows the dialog modally and writes back after OK. The dialog's result.
    static int Run(CVidavuDoc& doc, int page, int table, QWidget* parent = nullptr);
};
