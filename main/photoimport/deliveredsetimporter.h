#pragma once
// CDeliveredSetImporter: the import of a delivered electronic-delivery set into the open work
// (command 32932). It stands in until the import is built: a run tells the user that the
// function is not available yet and changes nothing (no file, no database row, no setting).
//
// The caller constructs one, calls Run with the argument 0 and destroys it; the importer reports
// everything itself through the message-box function, so the caller shows nothing. UI thread.
class QWidget;

class CDeliveredSetImporter {
public:
    explicit CDeliveredSetImporter(QWidget* parent = nullptr) : m_parent(parent) {}
    virtual ~CDeliveredSetImporter() = default;

    // 1 imported; any other value: nothing was imported (the stand-in answers 0 after saying so).
    int Run(int argument);

private:
    QWidget* m_parent;
};
