#pragma once
// CPlainTextEdit: a QPlainTextEdit that takes the plain text of a paste or a drop and nothing
// else. Qt's own reads markdown and HTML offered first and leaves an object mark in the text for
// every picture they name. UI thread.
#include <QPlainTextEdit>

class CPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CPlainTextEdit(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
