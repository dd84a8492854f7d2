#pragma once
// The set of live graphics objects, so that null, stale or foreign handles are refused instead of
// followed.
#include <mutex>
#include <unordered_set>

class HandleRegistry {
public:
    void Add(const void* p) {
        std::lock_guard lock(m_mutex);
        m_live.insert(p);
    }
    void Remove(const void* p) {
        std::lock_guard lock(m_mutex);
        m_live.erase(p);
    }
    bool Contains(const void* p) const {
        if (!p) return false;
        std::lock_guard lock(m_mutex);
        return m_live.count(p) != 0;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_set<const void*> m_live;
};
