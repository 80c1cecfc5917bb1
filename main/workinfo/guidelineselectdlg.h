#pragma once
// CGuidelineSelectDlg, "要領・規準選択": a plain list of candidate standards that the caller (the
// import of a delivered data set) has put together; the user picks one. Candidates are added
// before DoModal and numbered from 1; rows show "publisher standard year" in that order.
// DoModal: IDOK when a row was chosen, IDCANCEL otherwise. UI thread.
#include <QDialog>
#include <QMap>
#include <QStringList>

class QListWidget;

struct GuidelineCandidate {
    qint32 callerFlag = 0;
    QString classifiedName;
    QString publisherName;
    QString issueYear;
    QString standardName;
    QStringList callerTexts;  // only the caller reads them
};

class CGuidelineSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGuidelineSelectDlg(QWidget* parent = nullptr);

    // Stored under the next number (count + 1).
    void AddCandidate(const GuidelineCandidate& candidate);
    int GetCandidateCount() const { return int(m_candidates.size()); }
    // The chosen candidate into *out: 1; 0 for a null pointer or no choice.
    int GetSelectedCandidate(GuidelineCandidate* out) const;

    int DoModal();
    void InitDialog();
    // "選択" and a double-click: the list's current row, if any, ends the dialog with IDOK.
    void OnSelect();
    void reject() override;

    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
    int m_selected = -1;
    QMap<int, GuidelineCandidate> m_candidates;
};
