#pragma once
// CTextEdit: a QTextEdit that takes from a paste or a drop only what its owner keeps, and whose
// document loads nothing its text names.
//
// With rich text accepted, pasted HTML (a browser's, an office program's, the editor's own copy)
// is read into a document of its own that loads nothing, and the owner's keeper turns it into
// the fragment that is inserted: the formatting the owner can store, never a picture or another
// resource. Without a keeper, or without rich text accepted, only the plain text goes in (Qt
// would otherwise take markdown and HTML with their pictures even from an editor that accepts
// no rich text). UI thread.
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <functional>

class CTextEdit : public QTextEdit {
    Q_OBJECT
public:
    // pasted: the HTML read in, its default font the one typing would use here.
    using Keeper = std::function<QTextDocumentFragment(const QTextDocument& pasted)>;

    explicit CTextEdit(QWidget* parent = nullptr);
    void setPasteKeeper(Keeper keeper) { m_keeper = std::move(keeper); }

    // An empty picture for anything the document names (NoOutsideResource).
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    Keeper m_keeper;
};
