#pragma once
// A wait window for waits whose length cannot be foreseen: a looping animation beside a
// message, centred on its owner. The animation is the file "FINDFILE.AVI" beside the program
// when a reader for it exists; without one the place stays empty and the message still shows.
#include <QDialog>

class QLabel;
class QMovie;

class CAnimateWaitDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAnimateWaitDlg(QWidget* parent = nullptr);
    // Texts are kept to 259 bytes of code page 932 like the window's fixed buffers.
    void SetCaption(const QString& text);
    void SetMessage(const QString& text);
    QString animationPath() const { return m_animationPath; }
    QString messageText() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString m_animationPath;
    QLabel* m_animation;
    QLabel* m_message;
    QMovie* m_movie = nullptr;
};
