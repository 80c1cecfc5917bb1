#pragma once
// The header chooser as far as the page layout editor's header command needs it: a modal window
// listing the headers of the header library (system headers first, then the user's), closed by
// "終了", "終了(&X)" or its close box, each of which sets Status to 1. Creating, editing and
// deleting headers, the preview and the header editor are not here yet: this window only lists
// what is stored. Main thread only.
#include <QDialog>

class QListWidget;

class frmSelectHead : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectHead(QWidget* parent = nullptr);

    // 0 until the window was closed; 1 once it was closed in any way.
    int Status() const { return m_status; }
    QListWidget* headerList() const { return m_list; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void finish();

    QListWidget* m_list = nullptr;
    int m_status = 0;
};
