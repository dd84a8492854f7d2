// The inspector opens within the screen, beside the main dialog where there is room, and where
// there is none it leaves the dialog's list in view.
#include "inspectorwindow/WindowPlacement.h"
#include "inspectorwindow/InspectorWindow.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1920, 1050); // available area, a task bar below

struct PlaceCase {
    const char* pszName;
    QRect owner;
    QSize size;
    QRect expected;
};

// The dialog's list, at its left.
QRect ListOf(const QRect& owner) {
    return {owner.x() + 10, owner.y() + 30, 90, 300};
}

const PlaceCase kPlaceCases[] = {
    {"room_on_the_right", {20, 100, 700, 600}, {1100, 750}, {728, 100, 1100, 750}},
    {"room_on_the_left", {1200, 100, 700, 600}, {1100, 750}, {92, 100, 1100, 750}},
    {"no_room_beside_keeps_the_list", {20, 100, 1000, 600}, {1100, 750}, {128, 100, 1100, 750}},
    {"kept_low_enough_to_show_whole", {20, 900, 700, 100}, {1100, 750}, {728, 300, 1100, 750}},
};

class PlaceBesideTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBesideTest, BesideOrRightOfTheList) {
    const PlaceCase& c = GetParam();
    const QRect list = ListOf(c.owner);
    const QRect placed = PlaceBeside(c.owner, list, c.size, kScreen);
    EXPECT_EQ(placed, c.expected) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                  << placed.height();
    EXPECT_TRUE(kScreen.contains(placed));
    EXPECT_FALSE(placed.intersects(list));
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaceBesideTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(WindowPlacement, TheFirstSizeFitsTheScreen) {
    // At scale 2 a 1920 x 1080 screen offers 960 x 510 logical pixels or so.
    EXPECT_EQ(FirstWindowSize({1100, 750}, {0, 0, 960, 510}), QSize(864, 459));
    EXPECT_EQ(FirstWindowSize({1100, 750}, kScreen), QSize(1100, 750));
    InspectorWindow window;
    const QRect available = window.screen()->availableGeometry();
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
}

} // namespace
