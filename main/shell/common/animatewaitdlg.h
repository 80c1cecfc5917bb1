#pragma once
// A wait window for waits whose length cannot be foreseen: a looping animation beside a
// message, centred on its owner. The animation is the animated picture "FINDFILE.GIF" shipped
// in the program folder; a missing or unreadable file leaves its place empty and the message
// still shows.
//
// The animation runs on the window's own timer. While the UI thread is busy, the caller keeps
// the window alive with PumpMessages between steps: that plays the animation and repaints the
// window without running the program's posted commands or other windows' timers or input.
#include <QDialog>
#include <QList>
#include <QPixmap>

class QLabel;
class QTimer;

class CAnimateWaitDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAnimateWaitDlg(QWidget* parent = nullptr);
    // Texts are kept to 259 bytes of code page 932 like the window's fixed buffers.
    void SetCaption(const QString& text);
    void SetMessage(const QString& text);
    // Handles this window's own pending events only (see above).
    void PumpMessages();

    QString animationPath() const { return m_animationPath; }
    QString messageText() const;
    int frameCount() const { return int(m_frames.size()); }
    int currentFrame() const { return m_frame; }
    bool isAnimating() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void loadAnimation();
    void showFrame(int index);

    QString m_animationPath;
    QLabel* m_animation;
    QLabel* m_message;
    QTimer* m_timer;
    QList<QPixmap> m_frames;
    QList<int> m_delays;  // milliseconds each frame stays
    int m_frame = -1;
    bool m_loaded = false;
};
