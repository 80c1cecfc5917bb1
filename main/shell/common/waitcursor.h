#pragma once
// CWaitCursor: shows the wait cursor from construction to destruction (nests). Does nothing
// without a GUI application, so the file operations that use it also run in tools and tests.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_shown = false;
};
