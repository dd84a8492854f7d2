/*
 * A class using these macros gets a static entry table ended by an entry with a null thunk, plus a
 * MessageMap that links to its base class's GetThisMessageMap, so lookup can climb from derived to
 * root. Each ON_ macro builds one entry whose thunk is a captureless lambda: it casts the target
 * to ThisClass, unpacks wParam and lParam for that handler's signature and writes the result.
 * Entry macros work only between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP, which supply ThisClass and
 * TheBaseClass, in a class that uses DECLARE_MESSAGE_MAP.
 */
#pragma once
// Message maps: per-class tables binding window messages, commands and notifications to member
// handlers. Lookup walks the derived class's table first, then each base class's table.
#include "platform/window/DropFiles.h"
#include "platform/window/Messages.h"
#include <type_traits>

// A declaration is enough, because thunks only receive the pointer and cast it to the handler's
// class.
class CCmdTarget;

// Unpacks wParam/lParam for one handler signature and calls the handler on the target.
using MessageThunk = void (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// One row of a table. Lookup matches nMessage first, then also nCode and nID for WM_COMMAND and
// WM_NOTIFY.
struct MessageMapEntry {
    UINT nMessage; // the window message; 0 ends the table
    // ON_COMMAND stores 0 here and ON_BN_CLICKED stores BN_CLICKED, and codes are compared
    // exactly. An ON_COMMAND entry therefore answers only commands sent with code 0.
    UINT nCode;    // notification code (WM_COMMAND and WM_NOTIFY entries only)
    // Compared with wParam's low word for commands and with the NMHDR's idFrom for ON_NOTIFY
    // entries.
    UINT nID;      // control id (WM_COMMAND and WM_NOTIFY entries only)
    // FindMessageEntry stops at the first entry whose thunk is null, whatever its message, so this
    // field is what ends a table.
    MessageThunk pfnThunk;
};

struct MessageMap {
    // Followed one class per step; when it is null, or returns null, the search in
    // FindMessageEntry ends.
    const MessageMap* (*pfnGetBaseMap)(); // null for the root map
    // Scanned in order, so an earlier entry for the same message and ids hides any later one.
    const MessageMapEntry* lpEntries;
};

// Marks message handlers in class declarations.
#define afx_msg

// GetMessageMap's override lets a base-class pointer reach the most derived table, so a base must
// declare it virtual. Members written after this macro are protected unless access is changed.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const MessageMap* GetThisMessageMap();                                                  \
    const MessageMap* GetMessageMap() const override;

// GetThisMessageMap is static so a derived map can link to its base's without an object. The
// static_assert rejects a baseClass that is not a base of theClass. The entries array is left open
// for the entry macros that follow.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const MessageMap* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const MessageMap* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static_assert(std::is_base_of_v<TheBaseClass, ThisClass>);                                 \
        static const MessageMapEntry entries[] = {

// Closes the array with the null-thunk terminator and builds the map once, as a function-local
// static. It links to the class named in BEGIN_MESSAGE_MAP, so naming a more distant ancestor
// skips the maps of the classes in between.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static const MessageMap messageMap = {&TheBaseClass::GetThisMessageMap, entries};              \
    return &messageMap;                                                                            \
    }

// GET_X_LPARAM and GET_Y_LPARAM read signed 16-bit words, so a point left of or above the origin
// comes through negative; an x word of 0xFFF6 gives -10.
#define TINTARIUM_MSG_POINT(lp) CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))

// For handlers without arguments. Unlike ON_MESSAGE, ON_WM_MOUSEWHEEL and ON_WM_QUERYDRAGICON,
// which pass the handler's return on as the result, these always report 0.
#define TINTARIUM_ON_VOID(message, handler)                                                        \
    {message, 0, 0, [](CCmdTarget* pTarget, WPARAM, LPARAM, LRESULT* pResult) {                    \
         static_cast<ThisClass*>(pTarget)->handler();                                              \
         *pResult = 0;                                                                             \
     }},

// wParam is passed as the key-state flags and lParam as the point; the handler's return is not
// used and the result is 0.
#define TINTARIUM_ON_MOUSE(message, handler)                                                       \
    {message, 0, 0, [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {      \
         static_cast<ThisClass*>(pTarget)->handler(static_cast<UINT>(wParam),                      \
                                                   TINTARIUM_MSG_POINT(lParam));                   \
         *pResult = 0;                                                                             \
     }},

// void OnPaint()
#define ON_WM_PAINT() TINTARIUM_ON_VOID(WM_PAINT, OnPaint)
// void OnDestroy()
#define ON_WM_DESTROY() TINTARIUM_ON_VOID(WM_DESTROY, OnDestroy)
// void OnClose()
#define ON_WM_CLOSE() TINTARIUM_ON_VOID(WM_CLOSE, OnClose)
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER()                                                                              \
    {WM_TIMER, 0, 0, [](CCmdTarget* pTarget, WPARAM wParam, LPARAM, LRESULT* pResult) {            \
         static_cast<ThisClass*>(pTarget)->OnTimer(static_cast<UINT_PTR>(wParam));                 \
         *pResult = 0;                                                                             \
     }},
// void OnXxx(UINT nFlags, CPoint point), point in client coordinates
#define ON_WM_LBUTTONDOWN() TINTARIUM_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() TINTARIUM_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MBUTTONDOWN() TINTARIUM_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() TINTARIUM_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_RBUTTONDOWN() TINTARIUM_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() TINTARIUM_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
// ON_WM_MOUSEWHEEL below splits wParam into key state and signed delta and passes the point in
// screen coordinates, so a handler needs ScreenToClient for a client point. ON_WM_DROPFILES hands
// wParam over as the HDROP, which exists only during the SendMessage that carried it.
#define ON_WM_MOUSEMOVE() TINTARIUM_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt), pt in screen coordinates
#define ON_WM_MOUSEWHEEL()                                                                         \
    {WM_MOUSEWHEEL, 0, 0,                                                                          \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {                     \
         *pResult = static_cast<ThisClass*>(pTarget)->OnMouseWheel(GET_KEYSTATE_WPARAM(wParam),    \
                                                                   GET_WHEEL_DELTA_WPARAM(wParam), \
                                                                   TINTARIUM_MSG_POINT(lParam));   \
     }},
// void OnShowWindow(BOOL bShow, UINT nStatus)
// void OnDropFiles(HDROP hDropInfo)
#define ON_WM_DROPFILES()                                                                          \
    {WM_DROPFILES, 0, 0, [](CCmdTarget* pTarget, WPARAM wParam, LPARAM, LRESULT* pResult) {        \
         static_cast<ThisClass*>(pTarget)->OnDropFiles(reinterpret_cast<HDROP>(wParam));           \
         *pResult = 0;                                                                             \
     }},
// wParam becomes bShow and lParam nStatus. ON_WM_SIZE below reads width and height as unsigned low
// and high words of lParam, so 0x00500140 gives cx 320 and cy 80. ON_NOTIFY passes pResult
// straight to its handler, which sets the notification's result itself.
#define ON_WM_SHOWWINDOW()                                                                         \
    {WM_SHOWWINDOW, 0, 0,                                                                          \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {                     \
         static_cast<ThisClass*>(pTarget)->OnShowWindow(static_cast<BOOL>(wParam),                 \
                                                        static_cast<UINT>(lParam));                \
         *pResult = 0;                                                                             \
     }},
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0, [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {      \
         static_cast<ThisClass*>(pTarget)->OnSize(static_cast<UINT>(wParam),                       \
                                                  LOWORD(static_cast<std::uintptr_t>(lParam)),     \
                                                  HIWORD(static_cast<std::uintptr_t>(lParam)));    \
         *pResult = 0;                                                                             \
     }},
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* pTarget, WPARAM, LPARAM, LRESULT* pResult) {           \
         *pResult =                                                                                \
             reinterpret_cast<LRESULT>(static_cast<ThisClass*>(pTarget)->OnQueryDragIcon());       \
     }},
// LRESULT memberFxn(WPARAM, LPARAM) for any message
#define ON_MESSAGE(message, memberFxn)                                                             \
    {static_cast<UINT>(message), 0, 0,                                                             \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {                     \
         *pResult = (static_cast<ThisClass*>(pTarget)->*memberFxn)(wParam, lParam);                \
     }},
// void memberFxn() for a command (a menu item, accelerator or button click) with this id
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id),                                                         \
     [](CCmdTarget* pTarget, WPARAM, LPARAM, LRESULT* pResult) {                                   \
         (static_cast<ThisClass*>(pTarget)->*memberFxn)();                                         \
         *pResult = 0;                                                                             \
     }},
// void memberFxn() when the button with this id is clicked
#define ON_BN_CLICKED(id, memberFxn)                                                               \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id),                                                \
     [](CCmdTarget* pTarget, WPARAM, LPARAM, LRESULT* pResult) {                                   \
         (static_cast<ThisClass*>(pTarget)->*memberFxn)();                                         \
         *pResult = 0;                                                                             \
     }},
// void memberFxn(NMHDR* pNMHDR, LRESULT* pResult) for a WM_NOTIFY code from the control with this
// id
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id),                             \
     [](CCmdTarget* pTarget, WPARAM, LPARAM lParam, LRESULT* pResult) {                            \
         (static_cast<ThisClass*>(pTarget)->*memberFxn)(reinterpret_cast<NMHDR*>(lParam),          \
                                                        pResult);                                  \
     }},
