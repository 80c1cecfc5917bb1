#pragma once
// A stand-in for the desktop's input method, made the platform's input context of the test
// program: it composes into the focus object and answers the toolkit's commit and reset and a
// move of the focus under a composition as the desktop's methods do. `AtOnce` (as fcitx5):
// what it holds is committed to the object it was composing in, there and then. `Later` (as
// ibus with its engines): it drops what it holds from the field, and its engine's commit of it
// comes later over the bus (its emptied pre-edit hidden first), to whatever has the focus then.
// `AtOnceAndLater` (as the toolkit's ibus plugin asked to commit): the word shown is committed
// at once, and the engine, reset, commits it again later.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qpa/qplatforminputcontext.h>

class InputMethodStandIn : public QPlatformInputContext {
public:
    enum class Answer { AtOnce, Later, AtOnceAndLater };
    // The program's input context; null when the toolkit did not take the stand-in.
    static InputMethodStandIn* instance();

    bool isValid() const override { return true; }
    void commit() override;
    void reset() override;
    void setFocusObject(QObject* object) override;

    // A pre-edit shown in the focus object.
    void preedit(const QString& text);
    // A commit into the focus object (the user chose the word).
    void commitText(const QString& text);
    // The pre-edit deleted with BackSpace to nothing, as ibus's engines end it: hidden from the
    // field, while the toolkit's ibus plugin keeps its last text and commits that when asked to.
    void hidePreedit();

    Answer answer = Answer::AtOnce;
    int interrupted = 0;  // compositions ended by the program or a move of the focus
    int lateCommits = 0;  // commits sent later, as the engine's
    QStringList lateCopiesReached;  // the classes of the objects late commits reached

private:
    void giveUp();
    QPointer<QObject> m_object;
    QString m_composition;
};
