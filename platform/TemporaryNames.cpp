#include "platform/TemporaryNames.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// More than the files any command writes at once (a set of layers is at most eight).
constexpr std::size_t kSlots = 64;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Each slot holds a name of its own (a copy made by Add) or null. The handler reads the slots
// and unlinks: both async-signal-safe.
std::array<std::atomic<char*>, kSlots> g_names{};
// Set by the handler before it reads a slot: a name released meanwhile is then never freed, so
// the handler cannot read freed memory (the process is about to die anyway).
std::atomic<bool> g_bDying{false};

void RemoveNamesAndDie(int nSignal) {
    g_bDying.store(true);
    for (std::atomic<char*>& slot : g_names)
        if (const char* pszName = slot.load()) ::unlink(pszName);
    // The handler was installed with SA_RESETHAND: the signal raised again, now with its default
    // action, is delivered when the handler returns.
    ::raise(nSignal);
}

void InstallHandlers() {
    for (const int nSignal : kSignals) {
        struct sigaction current {};
        if (::sigaction(nSignal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveNamesAndDie;
        sigemptyset(&action.sa_mask);
        for (const int nOther : kSignals)
            sigaddset(&action.sa_mask, nOther); // one handler at a time
        action.sa_flags = SA_RESETHAND;
        ::sigaction(nSignal, &action, nullptr);
    }
}

} // namespace

int TemporaryNames::Add(const std::string& sPath) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    char* pszCopy = ::strdup(sPath.c_str());
    if (!pszCopy) return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        char* pszEmpty = nullptr;
        if (g_names[i].compare_exchange_strong(pszEmpty, pszCopy)) return static_cast<int>(i);
    }
    std::free(pszCopy);
    return -1;
}

void TemporaryNames::Release(int nHandle) noexcept {
    if (nHandle < 0 || static_cast<std::size_t>(nHandle) >= kSlots) return;
    char* pszName = g_names[static_cast<std::size_t>(nHandle)].exchange(nullptr);
    if (!g_bDying.load()) std::free(pszName);
}
