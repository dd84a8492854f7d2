/*
 * Swaps in a recording presenter for the object's lifetime and puts back the one it replaced when
 * destroyed.
 */
#include "platform/MessageRecorder.h"

#include <utility>

MessageRecorder::MessageRecorder() {
    m_previous = SetMessageBoxPresenter([this](const CString& text, UINT) {
        m_texts.push_back(text.str());
        return IDOK;
    });
}

MessageRecorder::~MessageRecorder() {
    SetMessageBoxPresenter(std::move(m_previous));
}
