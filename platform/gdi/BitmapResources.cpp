/*
 * Keeps a mutex-guarded, process-wide map from identifier to image. FindBitmapResource returns a
 * copy, so no caller holds a reference into the map while another thread replaces the entry.
 */
#include "platform/gdi/BitmapResources.h"

#include <map>
#include <mutex>

namespace {

struct ResourceTable {
    std::mutex mutex;
    std::map<UINT, PixelSurface> images;
};

ResourceTable& Table() {
    static auto* table = new ResourceTable;
    return *table;
}

} // namespace

void RegisterBitmapResource(UINT id, PixelSurface image) {
    ResourceTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.images[id] = std::move(image);
}

std::optional<PixelSurface> FindBitmapResource(UINT id) {
    ResourceTable& t = Table();
    std::lock_guard lock(t.mutex);
    const auto it = t.images.find(id);
    if (it == t.images.end()) return std::nullopt;
    return it->second;
}
