#pragma once
// The hidden host of the maker's controls the main program drives without showing them
// ("出来形関連OCX"): model selection, drawing, menu index, picture and as-built photo. The main
// frame makes it once and keeps it for the life of the program; it is never shown. Event 1 of
// the as-built photo control runs the as-built paste through the handler the photo detail
// screen installs (none until that screen is there: the event then does nothing). UI thread
// only.
#include <QDialog>
#include <functional>

class C_Drevkin;
class C_Korbeth;
class C_Pictrel;
class C_QZMenuIndex;
class C_QzSelectModel;

class CAsBuiltOcxDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAsBuiltOcxDlg(QWidget* parent = nullptr);

    C_QzSelectModel* selectModel() const { return m_selectModel; }  // 1053
    C_Drevkin* drevkin() const { return m_drevkin; }                // 1054
    C_QZMenuIndex* menuIndex() const { return m_menuIndex; }        // 1063
    C_Pictrel* pictrel() const { return m_pictrel; }                // 1066
    C_Korbeth* korbeth() const { return m_korbeth; }                // 1059

    void SetPasteHandler(std::function<void()> handler) { m_paste = std::move(handler); }

private:
    C_QzSelectModel* m_selectModel;
    C_Drevkin* m_drevkin;
    C_QZMenuIndex* m_menuIndex;
    C_Pictrel* m_pictrel;
    C_Korbeth* m_korbeth;
    std::function<void()> m_paste;
};
