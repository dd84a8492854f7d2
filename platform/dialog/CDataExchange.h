#pragma once
// Data exchange between a dialog's controls and its members, and the binding of controls to
// member window objects.
#include "platform/Types.h"

#include <stdexcept>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // Ends the exchange: UpdateData then returns FALSE.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
};

// Thrown by CDataExchange::Fail and caught by UpdateData; the user has been told already.
class DataExchangeFailure : public std::runtime_error {
public:
    DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};

// Binds the control nIDC of the dialog to rControl by subclassing, the first time only. A missing
// control is reported to the user and fails the exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
