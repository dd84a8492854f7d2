#pragma once
// How a background computation is stopped and how it reports. Both may be left empty.
#include <atomic>
#include <functional>

struct BuildControl {
    const std::atomic<bool>* pCancel = nullptr;
    // Called now and then with the share done, 0..1, on the working thread.
    std::function<void(double)> progress;

    bool Cancelled() const { return pCancel && pCancel->load(std::memory_order_relaxed); }
    void Report(double dDone) const {
        if (progress) progress(dDone);
    }
};
