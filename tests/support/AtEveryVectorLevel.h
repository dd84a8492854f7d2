#pragma once
// Kernel tests run at every vector level in one process: each case once per level, named after it
// ("OneSlice_Avx2"), the level in force for the test's body. A level the processor does not
// offer is skipped with the reason.
#include "platform/base/ScopedVectorLevel.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

inline constexpr VectorLevel kEveryVectorLevel[] = {VectorLevel::kBaseline, VectorLevel::kAvx2,
                                                    VectorLevel::kAvx512};

// The level as a test name takes it: "Baseline", "Avx2", "Avx512".
inline std::string VectorLevelTestName(VectorLevel level) {
    switch (level) {
    case VectorLevel::kBaseline:
        return "Baseline";
    case VectorLevel::kAvx2:
        return "Avx2";
    case VectorLevel::kAvx512:
        return "Avx512";
    }
    return "Unknown";
}

// How a test's parameters print the level.
inline void PrintTo(VectorLevel level, std::ostream* os) {
    *os << VectorLevelName(level);
}

// A case's name at a level.
inline std::string AtLevelName(const std::string& sCase, VectorLevel level) {
    return sCase + "_" + VectorLevelTestName(level);
}

// Holds the test's level for its body, or skips the test when the processor lacks it.
class VectorLevelScope {
public:
    void Enter(VectorLevel level) {
        if (level > ProcessorVectorLevel())
            GTEST_SKIP() << "this processor offers " << VectorLevelName(ProcessorVectorLevel())
                         << " at most, not " << VectorLevelName(level);
        m_scope.emplace(level);
    }
    void Leave() { m_scope.reset(); }

private:
    std::optional<ScopedVectorLevel> m_scope;
};

// A test of cases, each run at every level: instantiate with AtEveryLevel(cases).
template <class Case>
class AtEveryVectorLevel : public testing::TestWithParam<std::tuple<Case, VectorLevel>> {
protected:
    void SetUp() override { m_scope.Enter(Level()); }
    void TearDown() override { m_scope.Leave(); }
    const Case& TestCase() const { return std::get<0>(this->GetParam()); }
    VectorLevel Level() const { return std::get<1>(this->GetParam()); }

private:
    VectorLevelScope m_scope;
};

// A test without cases run at every level: instantiate with testing::ValuesIn(kEveryVectorLevel)
// and VectorLevelParamName.
class AtVectorLevel : public testing::TestWithParam<VectorLevel> {
protected:
    void SetUp() override { m_scope.Enter(GetParam()); }
    void TearDown() override { m_scope.Leave(); }

private:
    VectorLevelScope m_scope;
};

inline std::string VectorLevelParamName(const testing::TestParamInfo<VectorLevel>& info) {
    return VectorLevelTestName(info.param);
}

// Every case at every level.
template <class Case, std::size_t N> auto AtEveryLevel(const Case (&cases)[N]) {
    return testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(kEveryVectorLevel));
}
