#pragma once
// One page of a property sheet (CPropertySheet). The sheet initialises a page the first time it
// is shown (OnInitDialog), checks the page being left or confirmed (OnKillActive: false keeps
// the page open) and, on OK, applies every page that was shown (OnApply: false keeps the sheet
// open on that page). On キャンセル every shown page is asked first (OnQueryCancel: false keeps
// the sheet open on that page), then told (OnCancel). Pages never shown write nothing. UI thread
// only.
#include <QWidget>

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    bool isInitialised() const { return m_initialised; }

    virtual bool OnInitDialog() { return true; }
    virtual bool OnKillActive() { return true; }
    virtual bool OnApply() { return true; }
    virtual bool OnQueryCancel() { return true; }
    virtual void OnCancel() {}

private:
    friend class CPropertySheet;
    QString m_caption;
    bool m_initialised = false;
};
