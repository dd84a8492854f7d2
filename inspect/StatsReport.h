#pragma once
// The selection figures as text for people (and the clipboard) and as JSON for programs.
#include "inspect/InkOrder.h"
#include "inspect/SelectionStats.h"

#include <string>

// Layer names come from the ink order for layers 0-3; layers 4-7 are extra inks.
std::string StatsAsText(const SelectionStats& stats, const InkOrder& order = InkOrder());
std::string StatsAsJson(const SelectionStats& stats, const InkOrder& order = InkOrder());
