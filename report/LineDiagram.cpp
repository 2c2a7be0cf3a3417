#include "LineDiagram.h"

#include "CircuitData.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace viltar {

namespace {

constexpr double FirstSectionX = 119.0;
constexpr double SectionPitch = 87.0;
constexpr double SectionLength = 78.0;
constexpr double UpperY = 39.0;
constexpr double LowerY = 57.0;
constexpr double BoxTopY = 30.0;
constexpr double BoxBottomY = 66.0;
constexpr double JointBoxWidth = 9.0;
constexpr double EndBoxWidth = 20.0;
// The break in the last section's upper conductor and the stroke across it.
constexpr double BreakStart = 52.0;
constexpr double BreakEnd = 67.0;
constexpr double StrokeStart = 56.0;
constexpr double StrokeTopY = 33.0;

void AddBox(std::vector<TDiagramLine>& lines, double leftX, double width)
{
    const double rightX = leftX + width;
    lines.push_back({leftX, BoxTopY, leftX, BoxBottomY});
    lines.push_back({leftX, BoxTopY, rightX, BoxTopY});
    lines.push_back({rightX, BoxTopY, rightX, BoxBottomY});
    lines.push_back({leftX, BoxBottomY, rightX, BoxBottomY});
}

} // namespace

std::vector<TDiagramLine> LineDiagramLines(int sectionCount)
{
    if (sectionCount < 1 || sectionCount > SectionCount) {
        throw std::invalid_argument("line diagram section count outside 1..5: " +
                                    std::to_string(sectionCount));
    }
    std::vector<TDiagramLine> lines;
    lines.reserve(static_cast<std::size_t>(6 * sectionCount + 2));
    for (int k = 1; k < sectionCount; ++k) {
        const double x = FirstSectionX + SectionPitch * (k - 1);
        lines.push_back({x, UpperY, x + SectionLength, UpperY});
        lines.push_back({x, LowerY, x + SectionLength, LowerY});
        AddBox(lines, x + SectionLength, JointBoxWidth);
    }
    const double x = FirstSectionX + SectionPitch * (sectionCount - 1);
    lines.push_back({x, UpperY, x + BreakStart, UpperY});
    lines.push_back({x + BreakEnd, UpperY, x + SectionLength, UpperY});
    lines.push_back({x + StrokeStart, StrokeTopY, x + BreakEnd, UpperY});
    lines.push_back({x, LowerY, x + SectionLength, LowerY});
    AddBox(lines, x + SectionLength, EndBoxWidth);
    return lines;
}

} // namespace viltar
