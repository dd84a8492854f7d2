/*
 * Answers whether one class derives from another by walking the chain of base-class records.
 */
#include "platform/window/RuntimeClass.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* pClass = this; pClass != nullptr; pClass = pClass->m_pBaseClass) {
        if (pClass == pBaseClass) return true;
    }
    return false;
}
