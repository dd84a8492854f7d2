#pragma once
// Runs code that might block forever (opening a FIFO, reading a device) in a child process, so
// that a hang fails the test instead of stopping the suite.
#include <chrono>
#include <functional>
#include <optional>

// Forks; the child runs `body` and exits with its result. Returns the child's exit status, or
// nothing when it had not ended after `patience` (it is then killed) or did not exit normally.
std::optional<int> RunInGuardedChild(const std::function<int()>& body,
                                     std::chrono::seconds patience = std::chrono::seconds(30));
