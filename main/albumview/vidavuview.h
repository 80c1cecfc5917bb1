#pragma once
// The album view (pages of the open album). This is the least the shell needs until the album
// view is built: the steps the main frame and the instance protocol call. It shows the empty
// desk on which the pages will lie.
#include <QWidget>

class CVidavuView : public QWidget {
    Q_OBJECT
public:
    explicit CVidavuView(QWidget* parent = nullptr);

    // Finishes a picture edit that is still open in an outside program (before closing).
    void PrepareClose() {}
    // Removes album items cut here once another copy pasted them; nothing while none are marked.
    void CompletePendingCut() { ++m_completePendingCutCalls; }
    int completePendingCutCalls() const { return m_completePendingCutCalls; }
    void IdleRefresh() {}
    void UpdateFrameControls() {}
    bool IsItemOpen() const { return false; }
    void EndZoomTracking(int) {}
    // Shows and selects the photo's frame when it lies on a page. The pages are not laid out
    // here yet: the request is kept (the photo asked for last) and nothing moves.
    void JumpToPhoto(qint32 photoId) { m_jumpPhoto = photoId; }
    qint32 lastJumpPhoto() const { return m_jumpPhoto; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_completePendingCutCalls = 0;
    qint32 m_jumpPhoto = 0;
};
