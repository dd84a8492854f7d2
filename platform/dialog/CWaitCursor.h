#pragma once
// Shows the busy cursor for as long as the object lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the busy cursor again (after a message box, for instance, restored the arrow).
    void Restore();

private:
    bool m_bShown = false;
};
