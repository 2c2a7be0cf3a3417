#include "LineDiagram.h"

#include "ConductorTables.h"
#include "NumberText.h"
#include "ReportPlan.h"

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

void CheckSectionCount(int sectionCount)
{
    if (sectionCount < 1 || sectionCount > SectionCount) {
        throw std::invalid_argument("line diagram section count outside 1..5: " +
                                    std::to_string(sectionCount));
    }
}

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
    CheckSectionCount(sectionCount);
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

namespace {

// The transformer's windings are the template's drawing left of the first section.
constexpr double TransformerLabelLeft = 79.0;
constexpr double TransformerLabelWidth = 40.0;
constexpr double LabelLineHeight = 10.0;
constexpr double LabelGap = 3.0;

std::string ShortKind(const TLineSection& section)
{
    try {
        switch (ParseInteger(section.KindCodeText)) {
        case PvcCable:
        case PaperCable:
            return "кабель";
        case BareWire:
            return "провод";
        case Busbar:
            return "шина";
        default:
            break;
        }
    } catch (const EConvertError&) {
        // A section without codes is labelled without its kind.
    }
    return {};
}

std::string MaterialSymbol(const TLineSection& section)
{
    try {
        switch (ParseInteger(section.MaterialCodeText)) {
        case Aluminium:
            return "Al";
        case Copper:
            return "Cu";
        default:
            break;
        }
    } catch (const EConvertError&) {
        // Likewise without its material.
    }
    return {};
}

std::string Joined(const std::string& first, const std::string& second)
{
    return first.empty() ? second : second.empty() ? first : first + " " + second;
}

} // namespace

std::vector<TDiagramLabel> LineDiagramLabels(const TCircuitData& circuit, int sectionCount)
{
    CheckSectionCount(sectionCount);
    std::vector<TDiagramLabel> labels;
    const TTransformerChoice& transformer = circuit.Transformer;
    labels.push_back({TransformerLabelLeft, BoxBottomY + LabelGap, TransformerLabelWidth,
                      2 * LabelLineHeight,
                      WithoutPlaceholderStart("Т\n" + Joined(transformer.PowerText, "кВ·А"))});

    const TProtectiveDevice& device = circuit.Device;
    const TReportDeviceKind kind = ReportDeviceKind(device);
    const std::string symbol = kind == TReportDeviceKind::Fuse ? "FU" : "QF";
    std::string rating;
    try {
        rating = FormatGeneral(ParseNumber(device.RatedCurrentText)) + " А";
    } catch (const EConvertError&) {
        // The report stops on this text before the diagram is labelled.
    }
    labels.push_back({FirstSectionX + LabelGap, BoxTopY - LabelLineHeight - LabelGap,
                      SectionLength - 2 * LabelGap, LabelLineHeight,
                      WithoutPlaceholderStart(Joined(symbol, rating))});

    for (int k = 1; k <= sectionCount; ++k) {
        const TLineSection& section = circuit.Section(k);
        const double x = FirstSectionX + SectionPitch * (k - 1);
        const std::string crossSections = CrossSectionText(section.PhaseCrossSectionText) + "/" +
                                          CrossSectionText(section.NeutralCrossSectionText) + " " +
                                          CrossSectionUnit(section);
        const std::string text =
            "Участок " + std::to_string(k) + ", " + Joined(section.LengthText, "м") + "\n" +
            Joined(ShortKind(section), MaterialSymbol(section)) + "\n" + crossSections;
        labels.push_back({x, BoxBottomY + LabelGap, SectionLength, 3 * LabelLineHeight,
                          WithoutPlaceholderStart(text)});
    }

    // The fault at the far end of the line.
    const double endBoxX = FirstSectionX + SectionPitch * (sectionCount - 1) + SectionLength;
    labels.push_back({endBoxX - LabelGap, BoxTopY - LabelLineHeight - LabelGap,
                      EndBoxWidth + 2 * LabelGap, LabelLineHeight, "К(1)"});
    return labels;
}

} // namespace viltar
