#pragma once
// The selection figures as text for people (and the clipboard) and as JSON for programs.
#include "inspect/InkOrder.h"
#include "inspect/SelectionStats.h"
#include "platform/JsonWriter.h"

#include <cstdint>
#include <string>

// The name of a layer's ink: from the ink order for layers 0-3, "Extra ink N" past them, N the
// layer's number counted from 1.
std::string StatsLayerName(std::size_t nLayer, const InkOrder& order);

// Layer names come from the ink order for layers 0-3; layers 4-7 are extra inks.
std::string StatsAsText(const SelectionStats& stats, const InkOrder& order = InkOrder());
// The file the figures were measured in, which a saved copy names.
struct StatsSource {
    std::string sPath;
    std::uint64_t nBytes = 0;
};

// With a source, the object begins with "source": {"path", "bytes"}.
std::string StatsAsJson(const SelectionStats& stats, const InkOrder& order = InkOrder(),
                        const StatsSource* pSource = nullptr);
// The same JSON object as the value at the writer's place (the key already written, if any).
void WriteStatsJson(JsonWriter& json, const SelectionStats& stats,
                    const InkOrder& order = InkOrder(), const StatsSource* pSource = nullptr);
