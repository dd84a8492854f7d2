/*
 * Decides which vector instruction level the kernels run at. The processor's level is probed once,
 * then ChooseVectorLevel applies the environment variable, which can only lower it. ProcessChoice
 * caches that result and prints any warning once. ActiveVectorLevel lets a ScopedVectorLevel in
 * force override the cached choice.
 */
#include "platform/base/VectorLevel.h"

#include "platform/base/ScopedVectorLevel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kVariable = "TINTARIUM_CPU";
constexpr VectorLevel kEveryLevel[] = {VectorLevel::kBaseline, VectorLevel::kAvx2,
                                       VectorLevel::kAvx512};

VectorLevel ReadProcessorLevel() {
#if defined(TINTARIUM_X86_VECTORS)
    __builtin_cpu_init();
    // AVX2 without popcnt counts as baseline, because the AVX2 variants are compiled for both.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt"))
        return VectorLevel::kBaseline;
    // Every listed AVX-512 extension must be present; lacking any one of them leaves the level at
    // AVX2.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512vpopcntdq"))
        return VectorLevel::kAvx512;
    return VectorLevel::kAvx2;
#else
    return VectorLevel::kBaseline;
#endif
}

// The value as it may be printed: printable ASCII kept, every other byte as \xNN, so that the
// variable cannot steer the terminal.
std::string Printable(std::string_view sValue) {
    std::string sOut;
    for (const char c : sValue) {
        const auto nByte = static_cast<unsigned char>(c);
        if (nByte >= 0x20 && nByte < 0x7f) {
            sOut += c;
            continue;
        }
        char szHex[5];
        // Five bytes hold the four characters of the escape plus the terminator: byte 0x07 becomes
        // \x07.
        std::snprintf(szHex, sizeof szHex, "\\x%02x", nByte);
        sOut += szHex;
    }
    return sOut;
}

// The choice of this process: the processor's level and TINTARIUM_CPU, read once, the warning
// printed on standard error then, after the program's name.
const VectorLevelChoice& ProcessChoice() {
    // The lambda runs only on the first call, so the variable is read and its warning printed once
    // per process; the static's initialisation is thread-safe.
    static const VectorLevelChoice choice = [] {
        VectorLevelChoice made = ChooseVectorLevel(ProcessorVectorLevel(), std::getenv(kVariable));
        if (!made.sWarning.empty())
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, made.sWarning.c_str());
        return made;
    }();
    return choice;
}

} // namespace

const char* VectorLevelName(VectorLevel level) {
    switch (level) {
    case VectorLevel::kBaseline:
        return "baseline";
    case VectorLevel::kAvx2:
        return "avx2";
    case VectorLevel::kAvx512:
        return "avx512";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "baseline";
}

VectorLevelChoice ChooseVectorLevel(VectorLevel processor, const char* pszValue) {
    VectorLevelChoice choice;
    choice.level = processor;
    // Unset or empty keeps the processor's level, with no warning and bLowered false.
    if (pszValue == nullptr || *pszValue == '\0') return choice;
    const std::string_view sValue(pszValue);
    for (const VectorLevel asked : kEveryLevel) {
        if (sValue != VectorLevelName(asked)) continue;
        // Raising is refused: avx512 asked of an avx2 processor gives a warning and keeps avx2.
        if (asked > processor) {
            choice.sWarning.append(kVariable).append("=").append(VectorLevelName(asked));
            choice.sWarning.append(" asks for more than this processor offers; running ");
            choice.sWarning.append(VectorLevelName(processor));
            return choice;
        }
        choice.level = asked;
        // Asking for exactly the processor's level is accepted but not reported as lowered.
        choice.bLowered = asked < processor;
        return choice;
    }
    // No name matched: the value is escaped before it goes into the warning, and the processor's
    // level stays.
    choice.sWarning.append(kVariable).append("='").append(Printable(sValue));
    choice.sWarning.append("' is not baseline, avx2 or avx512; ignored, running ");
    choice.sWarning.append(VectorLevelName(processor));
    return choice;
}

std::string VectorLevelLine(VectorLevel processor, const VectorLevelChoice& choice) {
    std::string sLine = "vector level: ";
    sLine.append(VectorLevelName(choice.level)).append(" (processor: ");
    sLine.append(VectorLevelName(processor));
    if (choice.bLowered) sLine.append(", lowered by ").append(kVariable);
    return sLine.append(")");
}

VectorLevel ProcessorVectorLevel() {
    static const VectorLevel level = ReadProcessorLevel();
    return level;
}

VectorLevel ActiveVectorLevel() {
    // A scope takes precedence, and its level was already capped at the processor's when the scope
    // was made.
    if (const std::optional<VectorLevel> scoped = ScopedVectorLevel::Current()) return *scoped;
    return ProcessChoice().level;
}

std::string VectorLevelReport() {
    return VectorLevelLine(ProcessorVectorLevel(), ProcessChoice());
}
