#pragma once
// A window that records the messages its handlers receive, for the window tests.
#include "platform/window/CStatic.h"
#include <functional>
#include <vector>

struct RecordedMessage {
    UINT message = 0;
    UINT nFlags = 0;
    CPoint point;     // client position (screen position for the wheel)
    short zDelta = 0; // wheel only
    UINT_PTR nID = 0; // timer only
};

class RecordingWnd : public CStatic {
public:
    std::vector<RecordedMessage> m_messages;
    // Runs inside every recorded handler (a test may throw from it or destroy windows).
    std::function<void(UINT message)> m_onMessage;

    int Count(UINT message) const;
    const RecordedMessage* Last(UINT message) const;

protected:
    void Record(const RecordedMessage& rec);

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
