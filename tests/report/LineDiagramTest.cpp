#include "LineDiagram.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace viltar {
namespace {

TEST(LineDiagram, OneSectionIsTheBrokenUpperConductorTheLowerOneAndTheEndBox)
{
    const std::vector<TDiagramLine> expected = {
        {119, 39, 171, 39}, {186, 39, 197, 39}, {175, 33, 186, 39}, {119, 57, 197, 57},
        {197, 30, 197, 66}, {197, 30, 217, 30}, {217, 30, 217, 66}, {197, 66, 217, 66},
    };
    EXPECT_EQ(LineDiagramLines(1), expected);
}

TEST(LineDiagram, TwoSectionsAreJoinedByANarrowBox)
{
    const std::vector<TDiagramLine> expected = {
        {119, 39, 197, 39}, {119, 57, 197, 57}, {197, 30, 197, 66}, {197, 30, 206, 30},
        {206, 30, 206, 66}, {197, 66, 206, 66}, {206, 39, 258, 39}, {273, 39, 284, 39},
        {262, 33, 273, 39}, {206, 57, 284, 57}, {284, 30, 284, 66}, {284, 30, 304, 30},
        {304, 30, 304, 66}, {284, 66, 304, 66},
    };
    EXPECT_EQ(LineDiagramLines(2), expected);
}

TEST(LineDiagram, EachSectionAddsSixLinesAndTheLastEndsTheLine)
{
    for (int n = 1; n <= 5; ++n) {
        const std::vector<TDiagramLine> lines = LineDiagramLines(n);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(6 * n + 2)) << n;
        // The line always begins at the transformer.
        EXPECT_EQ(lines.front(), (TDiagramLine{119, 39, n == 1 ? 171.0 : 197.0, 39})) << n;
    }
    const std::vector<TDiagramLine> five = LineDiagramLines(5);
    const std::vector<TDiagramLine> lastSection(five.end() - 8, five.end());
    const std::vector<TDiagramLine> expected = {
        {467, 39, 519, 39}, {534, 39, 545, 39}, {523, 33, 534, 39}, {467, 57, 545, 57},
        {545, 30, 545, 66}, {545, 30, 565, 30}, {565, 30, 565, 66}, {545, 66, 565, 66},
    };
    EXPECT_EQ(lastSection, expected);
}

TEST(LineDiagram, SectionCountOutsideOneToFiveIsRejected)
{
    for (int n : {0, 6, -3}) {
        EXPECT_THROW(LineDiagramLines(n), std::invalid_argument) << n;
    }
}

} // namespace
} // namespace viltar
