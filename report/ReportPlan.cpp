#include "ReportPlan.h"

#include "ConductorTables.h"
#include "NumberText.h"
#include "ShortCircuitCalc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace viltar {

namespace {

constexpr double PhaseNeutralRatioLimit = 2.0;

// The bar moves by 3 per step; the common fills take 11 steps, the section fills 22 and a
// last step of 1.
constexpr int ProgressStep = 3;
constexpr int CommonProgressSteps = 11;
constexpr int SectionProgressSteps = 23;
// The common fills end at 33; the section fills take 22 more steps and a last point to 100.
static_assert(ProgressStep * CommonProgressSteps == CommonFillsEndProgress);
static_assert(CommonFillsEndProgress + ProgressStep * (SectionProgressSteps - 1) + 1 ==
              SectionFillsEndProgress);

std::string Placeholder(std::string_view name)
{
    return "##" + std::string(name) + "&";
}

std::string Placeholder(std::string_view name, int k)
{
    return "##" + std::string(name) + std::to_string(k) + "&";
}

struct TSectionNumbers
{
    std::int32_t KindCode = 0;
    std::int32_t MaterialCode = 0;
    double PhaseResistanceOhm = 0.0;
    double NeutralResistanceOhm = 0.0;
};

using TSectionNumbersList = std::array<TSectionNumbers, SectionCount>;

void CheckSectionCount(int sectionCount)
{
    if (sectionCount < 1 || sectionCount > SectionCount) {
        throw std::invalid_argument("report section count outside 1..5: " +
                                    std::to_string(sectionCount));
    }
}

TSectionNumbersList ReadSections(const TCircuitData& circuit, int sectionCount)
{
    TSectionNumbersList numbers{};
    for (int k = 1; k <= sectionCount; ++k) {
        const TLineSection& section = circuit.Section(k);
        TSectionNumbers& n = numbers[static_cast<std::size_t>(k - 1)];
        n.KindCode = ParseInteger(section.KindCodeText);
        n.MaterialCode = ParseInteger(section.MaterialCodeText);
        n.PhaseResistanceOhm = ParseNumber(section.PhaseResistanceText);
        n.NeutralResistanceOhm = ParseNumber(section.NeutralResistanceText);
    }
    return numbers;
}

TReportValues ValuesFrom(const TCircuitData& circuit, int sectionCount,
                         const TSectionNumbersList& numbers)
{
    TReportValues values;
    values.ArcResistanceOhm = circuit.ArcResistanceMOhm / MilliohmsPerOhm;
    double lineOhm = 0.0;
    for (int k = 1; k <= sectionCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        values.SectionLoopOhm[i] = numbers[i].PhaseResistanceOhm + numbers[i].NeutralResistanceOhm;
        lineOhm += circuit.Result.SectionResistanceOhm[i];
        values.PhaseResistanceSumOhm += numbers[i].PhaseResistanceOhm;
        values.NeutralResistanceSumOhm += numbers[i].NeutralResistanceOhm;
    }
    values.ReportLineResistanceOhm = lineOhm + values.ArcResistanceOhm;
    // Floating-point division would give an infinite or undefined ratio; stop as the
    // calculation does.
    if (values.NeutralResistanceSumOhm == 0.0) {
        throw EZeroDivide("Деление на ноль: сумма сопротивлений нулевых проводников равна нулю, "
                          "отношение rф/rн не определено");
    }
    values.PhaseNeutralRatio = values.PhaseResistanceSumOhm / values.NeutralResistanceSumOhm;
    return values;
}

class TFillList
{
public:
    void Add(std::string placeholder, std::string value, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            fills_.push_back({placeholder, value, 0});
        }
    }

    std::vector<TReportFill> Take() { return std::move(fills_); }

private:
    std::vector<TReportFill> fills_;
};

} // namespace

std::optional<int> ReportSectionCount(const TCircuitData& circuit)
{
    const auto present = [&circuit](int k) { return circuit.Section(k).IsFilled(); };
    if (present(1) && !present(2)) {
        return 1;
    }
    if (present(1) && present(2) && !present(3)) {
        return 2;
    }
    if (present(2) && present(3) && !present(4)) {
        return 3;
    }
    if (present(3) && present(4) && !present(5)) {
        return 4;
    }
    if (present(4) && present(5)) {
        return 5;
    }
    return std::nullopt;
}

std::vector<TReportFill> CommonReportFills(const TCircuitData& circuit)
{
    const double arcResistanceOhm = circuit.ArcResistanceMOhm / MilliohmsPerOhm;
    const double ratedCurrentA = ParseNumber(circuit.Device.RatedCurrentText);
    const double safetyFactor = ParseNumber(circuit.Device.SafetyFactorText);
    const double releaseFactor = ParseNumber(circuit.Device.ReleaseFactorText);
    const TShortCircuitResult& result = circuit.Result;

    TFillList list;
    list.Add(Placeholder("trr"), circuit.Transformer.PowerText);
    list.Add(Placeholder("rpk"), FormatGeneral(arcResistanceOhm));
    list.Add(Placeholder("ztr"), FormatGeneral(circuit.Transformer.ZtOver3Ohm), 3);
    list.Add(Placeholder("azz"), FormatGeneral(result.TotalResistanceOhm));
    list.Add(Placeholder("azk"), FormatGeneral(safetyFactor));
    list.Add(Placeholder("azn"), FormatGeneral(releaseFactor));
    list.Add(Placeholder("azt"), FormatGeneral(ratedCurrentA));
    list.Add(Placeholder("at"), FormatGeneral(result.OperatingCurrentA), 2);
    list.Add(Placeholder("aik"), FormatFixed1(result.EndCurrentA));
    list.Add(Placeholder("bm"),
             ComparisonSign(result.RoundedEndCurrentA, result.OperatingCurrentA));

    std::vector<TReportFill> fills = list.Take();
    for (std::size_t i = 0; i < fills.size(); ++i) {
        fills[i].ProgressPosition =
            ProgressStep * std::min(static_cast<int>(i) + 1, CommonProgressSteps);
    }
    return fills;
}

TReportValues ComputeReportValues(const TCircuitData& circuit, int sectionCount)
{
    CheckSectionCount(sectionCount);
    return ValuesFrom(circuit, sectionCount, ReadSections(circuit, sectionCount));
}

std::vector<TReportFill> SectionReportFills(const TCircuitData& circuit, int sectionCount)
{
    CheckSectionCount(sectionCount);
    const TSectionNumbersList numbers = ReadSections(circuit, sectionCount);
    const TReportValues values = ValuesFrom(circuit, sectionCount, numbers);
    const int n = sectionCount;
    const auto numbersOf = [&numbers](int k) -> const TSectionNumbers& {
        return numbers[static_cast<std::size_t>(k - 1)];
    };

    TFillList list;
    for (int k = 2; k <= SectionCount; ++k) {
        list.Add(Placeholder("uchas", k), k <= n ? "Участок " + std::to_string(k) : "");
    }
    for (int k = 1; k <= SectionCount; ++k) {
        list.Add(Placeholder("ll", k), k <= n ? circuit.Section(k).LengthText : "---");
    }
    for (int k = 1; k <= n; ++k) {
        list.Add(Placeholder("t", k), std::string(ConductorKindWord(numbersOf(k).KindCode)), 2);
        list.Add(Placeholder("m", k), std::string(ConductorMaterialWord(numbersOf(k).MaterialCode)),
                 2);
    }
    for (int k = 1; k <= n; ++k) {
        const TLineSection& section = circuit.Section(k);
        list.Add(Placeholder("s", k), section.PhaseCrossSectionText);
        list.Add(Placeholder("s", k), section.NeutralCrossSectionText);
        list.Add(Placeholder("rf", k), section.PhaseResistanceText, 2);
        list.Add(Placeholder("rn", k), section.NeutralResistanceText, 2);
        list.Add(Placeholder("z", k),
                 FormatGeneral(values.SectionLoopOhm[static_cast<std::size_t>(k - 1)]));
        if (k >= 2) {
            list.Add(Placeholder("mm"), "мм2", 2);
        }
    }
    list.Add(Placeholder("zzr"), FormatGeneral(values.ReportLineResistanceOhm), 4);
    list.Add(Placeholder("rfs"), FormatGeneral(values.PhaseResistanceSumOhm), 2);
    list.Add(Placeholder("rns"), FormatGeneral(values.NeutralResistanceSumOhm), 2);
    list.Add(Placeholder("rfns"), FormatFixed1(values.PhaseNeutralRatio));
    list.Add(Placeholder("rfp"), "+", n - 1);
    list.Add(Placeholder("rnp"), "+", n - 1);
    list.Add(Placeholder("rfbm"), ComparisonSign(values.PhaseNeutralRatio, PhaseNeutralRatioLimit));
    for (int k = n + 1; k <= SectionCount; ++k) {
        list.Add(Placeholder("m", k), "", 2);
        list.Add(Placeholder("t", k), "", 2);
        list.Add(Placeholder("s", k), "", 2);
        list.Add(Placeholder("mm"), "", 2);
    }
    for (int k = n + 1; k <= SectionCount; ++k) {
        list.Add(Placeholder("rf", k), "", 2);
        list.Add(Placeholder("rn", k), "", 2);
        list.Add(Placeholder("z", k), "");
    }
    list.Add(Placeholder("rfp"), "", SectionCount - n);
    list.Add(Placeholder("rnp"), "", SectionCount - n);

    std::vector<TReportFill> fills = list.Take();
    for (std::size_t i = 0; i < fills.size(); ++i) {
        const int steps =
            SectionProgressSteps * (static_cast<int>(i) + 1) / static_cast<int>(fills.size());
        const int fullSteps = std::min(steps, SectionProgressSteps - 1);
        fills[i].ProgressPosition = CommonFillsEndProgress + ProgressStep * fullSteps +
                                    (steps == SectionProgressSteps ? 1 : 0);
    }
    return fills;
}

} // namespace viltar
