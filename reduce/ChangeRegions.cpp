/*
 * Groups runs of changed dots row by row into regions through a union-find kept in m_open: runs
 * within kReach across and down are joined, and a region no run has joined for more than kReach
 * rows is closed. Close numbers and records closed regions and keeps the m_nKept that list first;
 * Finish closes the rest.
 */
#include "reduce/ChangeRegions.h"

#include <algorithm>

namespace {

// Whether a is to be listed before b: more dots, then higher, then further left.
bool ListedBefore(const ChangeRegion& a, const ChangeRegion& b) {
    if (a.nDots != b.nDots) return a.nDots > b.nDots;
    if (a.y0 != b.y0) return a.y0 < b.y0;
    return a.x0 < b.x0;
}

} // namespace

std::uint64_t ChangeRegions::Find(std::uint64_t nId) {
    std::uint64_t nRoot = nId;
    // The second walk points every node on the path straight at the root, so later finds are
    // short.
    while (m_open.at(nRoot).nParent != nRoot)
        nRoot = m_open.at(nRoot).nParent;
    while (nId != nRoot) {
        Open& open = m_open.at(nId);
        const std::uint64_t nNext = open.nParent;
        open.nParent = nRoot;
        nId = nNext;
    }
    return nRoot;
}

void ChangeRegions::Union(std::uint64_t a, std::uint64_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    Open& root = m_open.at(a);
    const Open& other = m_open.at(b);
    root.box.x0 = std::min(root.box.x0, other.box.x0);
    root.box.y0 = std::min(root.box.y0, other.box.y0);
    root.box.x1 = std::max(root.box.x1, other.box.x1);
    root.box.y1 = std::max(root.box.y1, other.box.y1);
    root.box.nDots += other.box.nDots;
    root.nLastRow = std::max(root.nLastRow, other.nLastRow);
    // b stays in m_open as a non-root; AddRow's sweep removes it once no stored run names it.
    m_open.at(b).nParent = a;
}

void ChangeRegions::Close(ChangeRegion region) {
    // Serials follow the order regions close, not the order they began.
    region.nSerial = m_nCount++;
    if (m_nRecordMost > 0) {
        if (m_recorded.size() < m_nRecordMost)
            m_recorded.push_back(region);
        else
            m_bRecordedTooMany = true;
    }
    if (m_nKept == 0) return;
    const auto later = [](const ChangeRegion& a, const ChangeRegion& b) {
        return ListedBefore(a, b);
    };
    // With ListedBefore as the heap order, the front is the kept region listed last, so a new
    // region replaces it only if it lists before it.
    if (m_largest.size() < m_nKept) {
        m_largest.push_back(region);
        std::push_heap(m_largest.begin(), m_largest.end(), later);
    } else if (ListedBefore(region, m_largest.front())) {
        std::pop_heap(m_largest.begin(), m_largest.end(), later);
        m_largest.back() = region;
        std::push_heap(m_largest.begin(), m_largest.end(), later);
    }
}

void ChangeRegions::AddRow(int y, std::span<const Run> runs) {
    // Rows more than kReach above are out of reach.
    while (!m_rows.empty() && m_rows.front().y < y - kReach)
        m_rows.erase(m_rows.begin());
    StoredRow row{y, {}};
    for (const Run& run : runs) {
        std::uint64_t nId = m_nNextId++;
        // Runs of one row are joined only through a row above, since this row is stored after its
        // runs are matched.
        m_open.emplace(nId, Open{ChangeRegion{run.x0, y, run.x1, y, run.nDots}, y, nId});
        // Runs of the rows above within reach across: their stored runs are in order, so the
        // first that can reach is found by its end.
        for (const StoredRow& above : m_rows) {
            auto it = std::lower_bound(above.runs.begin(), above.runs.end(), run.x0 - kReach,
                                       [](const StoredRun& r, int x) { return r.x1 < x; });
            // A stored run is joined when its extent comes within kReach of this run's on either
            // side.
            for (; it != above.runs.end() && it->x0 <= run.x1 + kReach; ++it)
                Union(it->nId, nId);
        }
        row.runs.push_back({run.x0, run.x1, nId});
    }
    if (!runs.empty()) m_rows.push_back(std::move(row));
    // Every stored run names its root, so that joined regions can go.
    for (StoredRow& stored : m_rows)
        for (StoredRun& run : stored.runs)
            run.nId = Find(run.nId);
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it->second.nParent != it->first) {
            it = m_open.erase(it);
        } else if (it->second.nLastRow < y - kReach) {
            Close(it->second.box);
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
}

void ChangeRegions::Finish() {
    for (const auto& [nId, open] : m_open)
        if (open.nParent == nId) Close(open.box);
    m_open.clear();
    m_rows.clear();
}

std::vector<ChangeRegion> ChangeRegions::Largest() const {
    std::vector<ChangeRegion> sorted = m_largest;
    std::sort(sorted.begin(), sorted.end(), ListedBefore);
    return sorted;
}
