// The options block of a help text, laid out from the option table.
#include "platform/OptionTable.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionTableTest, DescriptionsStartInOneColumnAndContinueUnderIt) {
    const OptionSpec options[] = {
        {"output", 'o', true, "P", "the file to write"},
        {"json", 0, false, {}, "one JSON object, with:\n  file,\n    size"},
        {"help", 'h', false, {}, "show this help"},
    };
    // The description column comes from the longest term, "-o, --output P" (14 characters): 2 of
    // indent plus 14 plus 3 spaces puts descriptions at column 19. A continuation line after a
    // newline starts at that column and keeps its own leading spaces, so "  file," gets 21 spaces.
    EXPECT_EQ(OptionRows(options), "  -o, --output P   the file to write\n"
                                   "  --json           one JSON object, with:\n"
                                   "                     file,\n"
                                   "                       size\n"
                                   "  -h, --help       show this help\n");
}

TEST(OptionTableTest, TermNamesTheShortFormTheLongOneAndTheValue) {
    // A short form of 0 drops the "-x, " part, and a false third field leaves out the value name.
    EXPECT_EQ(OptionTerm({"output", 'o', true, "P"}), "-o, --output P");
    EXPECT_EQ(OptionTerm({"square-dots", 0, false}), "--square-dots");
}

} // namespace
