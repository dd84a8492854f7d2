/*
 * Checks InkOrder's parsing of an ink-order text and its default. Texts naming C, M, Y and K once
 * each, in either case, are accepted and come back upper-case. Every other text is refused with a
 * message that names the four inks. Accepted orders must map each layer to a role and back to the
 * same layer.
 */
#include "inspect/InkOrder.h"

#include <gtest/gtest.h>

namespace {

// letters is the upper-case spelling Letters() must return.
struct OrderCase {
    const char* name;
    const char* text;
    const char* letters; // nullptr: refused
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class InkOrderParse : public testing::TestWithParam<OrderCase> {};

TEST_P(InkOrderParse, AcceptsEachInkOnceAndRefusesTheRest) {
    const OrderCase& t = GetParam();
    std::string sError;
    const std::optional<InkOrder> order = InkOrder::Parse(t.text, &sError);
    if (!t.letters) {
        EXPECT_FALSE(order);
        // Each refusal, whatever its cause, has to name the four accepted inks.
        EXPECT_NE(sError.find("C, M, Y and K"), std::string::npos) << sError;
        return;
    }
    ASSERT_TRUE(order) << sError;
    EXPECT_EQ(order->Letters(), t.letters);
    // LayerOf must undo RoleOf for all four layers, so no two layers share a role.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(order->LayerOf(order->RoleOf(i)), i);
}

// Lower case is accepted; any space, even a trailing one, makes the text refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, InkOrderParse,
    testing::Values(OrderCase{"FileOrder", "CMYK", "CMYK"}, OrderCase{"BlackFirst", "KCMY", "KCMY"},
                    OrderCase{"BlackFirstYellowBeforeMagenta", "KCYM", "KCYM"},
                    OrderCase{"Reversed", "KYMC", "KYMC"}, OrderCase{"LowerCase", "kcmy", "KCMY"},
                    OrderCase{"Empty", "", nullptr}, OrderCase{"ThreeLetters", "CMY", nullptr},
                    OrderCase{"FiveLetters", "CMYKK", nullptr},
                    OrderCase{"RepeatedInk", "CCMY", nullptr},
                    OrderCase{"UnknownInk", "CMYO", nullptr}, OrderCase{"Spaces", "C MY", nullptr},
                    OrderCase{"TrailingSpace", "CMYK ", nullptr}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(InkOrder, DefaultIsCyanMagentaYellowBlackWithTheirColours) {
    const InkOrder order;
    EXPECT_EQ(order.Letters(), "CMYK");
    EXPECT_EQ(InkRoleName(order.RoleOf(3)), "Black");
    EXPECT_EQ(InkRoleColour(InkRole::Cyan), (Rgb8{0, 255, 255}));
    EXPECT_EQ(InkRoleColour(InkRole::Yellow), (Rgb8{255, 255, 0}));
}

} // namespace
