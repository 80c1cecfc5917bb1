#pragma once
// "詳細設定": the lines drawn with a text of an album frame - "上線" (top line), "罫線" (ruled
// lines), "枠線" (frame lines) - with a preview. The top line is offered only together with ruled
// or frame lines. OK asks "全てのフレームに対応しますか？": Yes applies to every frame of the
// same layout (result 2), No to this frame (result 1), Cancel keeps the dialog open; the apply
// handler given by the opener (the text pane: it records the change for undo and has the album
// page store set the flags) does the writing. Result 0 when cancelled. UI thread only.
#include <QDialog>
#include <functional>

class QCheckBox;

class CLineSettingDlg : public QDialog {
    Q_OBJECT
public:
    // allFrames, top, ruled, frame lines -> true when written.
    using ApplyHandler = std::function<bool(bool, int, int, int)>;

    CLineSettingDlg(int top, int ruled, int frame, ApplyHandler apply, QWidget* parent = nullptr);

    int result() const { return m_result; }
    int topLine() const { return m_top; }
    int ruledLines() const { return m_ruled; }
    int frameLines() const { return m_frame; }
    QCheckBox* topBox() const { return m_topBox; }      // 1063
    QCheckBox* ruledBox() const { return m_ruledBox; }  // 1064
    QCheckBox* frameBox() const { return m_frameBox; }  // 1065
    // The preview of the current choice.
    QImage preview(const QSize& size) const;

    void accept() override;

private:
    void updateTop();

    QCheckBox* m_topBox;
    QCheckBox* m_ruledBox;
    QCheckBox* m_frameBox;
    QWidget* m_preview;
    ApplyHandler m_apply;
    int m_result = 0;
    int m_top;
    int m_ruled;
    int m_frame;
};
