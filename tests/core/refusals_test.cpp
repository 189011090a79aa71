// What a refused spread field or layer cell says when it stops a command: the subject in the dip display
// mode shown, the value as typed, and the rule it broke.
#include "core/model/refusals.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(RefusalMessages, NameTheValueAndTheRuleItBroke)
{
    // The geophone count fails for two reasons: 10001 is outside 1 to 10000, while 5000 is inside
    // that range but would make the model's travel times go out of range.
    EXPECT_EQ(spreadRefusalMessage(SpreadField::GeophoneCount, "10001"),
              "The number of geophones cannot be \"10001\": it must be a whole number from 1 to 10000.");
    EXPECT_EQ(
        spreadRefusalMessage(SpreadField::GeophoneCount, "5000"),
        "The number of geophones cannot be \"5000\": the model would then give travel times out of range.");
    EXPECT_EQ(spreadRefusalMessage(SpreadField::ShotOffset, "-2"),
              "The shot offset cannot be \"-2\": it must be a number greater than 0.");
    EXPECT_EQ(spreadRefusalMessage(SpreadField::Spacing, "1e400"),
              "The geophone spacing cannot be \"1e400\": it is too large.");
    // An embedded space, a fraction or trailing letters get the rule message; the value is never
    // read as the number the text begins with.
    EXPECT_EQ(spreadRefusalMessage(SpreadField::ShotOffset, "1 234"),
              "The shot offset cannot be \"1 234\": it must be a number greater than 0.");
    EXPECT_EQ(spreadRefusalMessage(SpreadField::GeophoneCount, "10.9"),
              "The number of geophones cannot be \"10.9\": it must be a whole number from 1 to 10000.");
    EXPECT_EQ(spreadRefusalMessage(SpreadField::GeophoneCount, "12abc"),
              "The number of geophones cannot be \"12abc\": it must be a whole number from 1 to 10000.");

    // row counts layers from 0, so row 0 is Layer 1. In mode 0, column 1 is thickness, 2 is
    // velocity and 3 is dip. In modes 1 and 2, columns 1 and 3 are the thickness or the depth
    // under SP1 and SP2.
    struct Case {
        int mode, row, column;
        const char* typed;
        const char* message;
    } cases[] = {
        {0, 0, 1, "-1", "Layer 1's thickness cannot be \"-1\": it must be 0 or more."},
        {1, 1, 1, "-1", "Layer 2's thickness under SP1 cannot be \"-1\": it must be 0 or more."},
        {2, 1, 1, "1e400", "Layer 2's depth under SP1 cannot be \"1e400\": it is too large."},
        {0, 2, 2, "-", "Layer 3's velocity cannot be \"-\": it must be greater than 0."},
        {0, 0, 2, "0.000001",
         "Layer 1's velocity cannot be \"0.000001\": the model would then give travel times out of range."},
        {0, 0, 2, "1 234", "Layer 1's velocity cannot be \"1 234\": it must be a number."},
        {2, 0, 3, "12abc", "Layer 1's depth under SP2 cannot be \"12abc\": it must be a number."},
        {0, 0, 3, "-90", "Layer 1's dip cannot be \"-90\": it must lie between -90 and 90 degrees."},
        {1, 0, 3, "1e400", "Layer 1's thickness under SP2 cannot be \"1e400\": it is too large."},
        {2, 0, 3, "7",
         "Layer 1's depth under SP2 cannot be \"7\": the model would then give travel times out of range."},
    };
    // The typed text is the failure message, so a failing case shows which value broke.
    for (const Case& c : cases)
        EXPECT_EQ(layerCellRefusalMessage(c.mode, c.row, c.column, c.typed), c.message) << c.typed;
}

} // namespace
} // namespace quorvel
