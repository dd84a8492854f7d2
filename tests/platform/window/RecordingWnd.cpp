/*
 * Implements the recording window: each handler appends a RecordedMessage through Record, which
 * then runs the optional m_onMessage hook, and only after that does the handler forward the call
 * to CStatic's handler for default processing. Because the record is pushed before the hook runs,
 * a hook can read m_messages.back() as the message just handled. Count and Last query the log by
 * message id, and Last scans from the newest end.
 */
#include "RecordingWnd.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(RecordingWnd, CStatic)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int RecordingWnd::Count(UINT message) const {
    return static_cast<int>(
        std::count_if(m_messages.begin(), m_messages.end(),
                      [message](const auto& m) { return m.message == message; }));
}

// Returns a pointer into m_messages, so a later Record that grows the vector can invalidate it;
// returns nullptr when no such message was recorded.
const RecordedMessage* RecordingWnd::Last(UINT message) const {
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
        if (it->message == message) return &*it;
    }
    return nullptr;
}

void RecordingWnd::Record(const RecordedMessage& rec) {
    m_messages.push_back(rec);
    if (m_onMessage) m_onMessage(rec.message);
}

void RecordingWnd::OnTimer(UINT_PTR nIDEvent) {
    // Fields follow declaration order (message, nFlags, point, zDelta, nID), so the timer id lands
    // in nID.
    Record({WM_TIMER, 0, {}, 0, nIDEvent});
    CStatic::OnTimer(nIDEvent);
}
void RecordingWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    Record({WM_LBUTTONDOWN, nFlags, point});
    CStatic::OnLButtonDown(nFlags, point);
}
void RecordingWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    Record({WM_LBUTTONUP, nFlags, point});
    CStatic::OnLButtonUp(nFlags, point);
}
void RecordingWnd::OnRButtonDown(UINT nFlags, CPoint point) {
    Record({WM_RBUTTONDOWN, nFlags, point});
    CStatic::OnRButtonDown(nFlags, point);
}
void RecordingWnd::OnRButtonUp(UINT nFlags, CPoint point) {
    Record({WM_RBUTTONUP, nFlags, point});
    CStatic::OnRButtonUp(nFlags, point);
}
void RecordingWnd::OnMButtonDown(UINT nFlags, CPoint point) {
    Record({WM_MBUTTONDOWN, nFlags, point});
    CStatic::OnMButtonDown(nFlags, point);
}
void RecordingWnd::OnMouseMove(UINT nFlags, CPoint point) {
    Record({WM_MOUSEMOVE, nFlags, point});
    CStatic::OnMouseMove(nFlags, point);
}
BOOL RecordingWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    Record({WM_MOUSEWHEEL, nFlags, pt, zDelta});
    return CStatic::OnMouseWheel(nFlags, zDelta, pt);
}
void RecordingWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
    // bShow is stored in nFlags, where the tests read TRUE or FALSE.
    Record({WM_SHOWWINDOW, static_cast<UINT>(bShow), {}, 0, 0});
    CStatic::OnShowWindow(bShow, nStatus);
}
void RecordingWnd::OnDestroy() {
    Record({WM_DESTROY, 0, {}, 0, 0});
    CStatic::OnDestroy();
}
