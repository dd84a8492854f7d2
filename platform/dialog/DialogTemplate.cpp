/*
 * Keeps templates in a map keyed by nID. Registering an existing id replaces that entry, and each
 * lookup returns a copy.
 */
#include "platform/dialog/DialogTemplate.h"

#include <map>
#include <utility>

namespace {

std::map<UINT, DialogTemplate>& Templates() {
    // Heap-allocated and never freed, so the map is never destroyed at exit and stays usable from
    // other static objects' destructors.
    static auto* pTemplates = new std::map<UINT, DialogTemplate>;
    return *pTemplates;
}

} // namespace

void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    const UINT nID = dialogTemplate.nID;
    Templates()[nID] = std::move(dialogTemplate);
}

std::optional<DialogTemplate> FindDialogTemplate(UINT nID) {
    const auto it = Templates().find(nID);
    if (it == Templates().end()) return std::nullopt;
    return it->second;
}
