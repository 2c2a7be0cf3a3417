#include "CircuitReplay.h"

#include "ConductorTables.h"
#include "EntryPosition.h"
#include "NumberText.h"
#include "ShortCircuitCalc.h"
#include "TransformerTable.h"

namespace viltar {
namespace {

// The main window's share of "Расчёт" without a window: the two message boxes become
// recorded warnings, the enabling and the summary fill have nothing to show.
class TRecordingCalculationWindow final : public TCalculationWindow
{
public:
    std::vector<std::string> Warnings;

    void ShowNoTransformerData() override { Warnings.emplace_back(NoTransformerDataMessage); }
    void EnableResultLines() override {}
    void FillSummaryPage() override {}
    void EnableReportButton() override {}
    void ShowArcResistanceWarning() override { Warnings.emplace_back(ArcResistanceWarningMessage); }
};

// The section dialog of section k: its lists chosen, an evaluation, OK.
TSectionChoice EnterSection(const TSectionInputs& inputs, TLineSection& section)
{
    TSectionChoice choice;
    const int kindPosition = EntryPosition(ConductorKindEntries, inputs.KindText);
    const TConductorKind kind = kindPosition + 1;
    const int materialPosition = EntryPosition(MaterialEntries(kind), inputs.MaterialText);
    const bool bareWire = kind == BareWire;
    SelectConductorKind(choice, kindPosition);
    SelectConductorMaterial(choice, bareWire ? -1 : materialPosition,
                            bareWire ? materialPosition : -1);
    const std::span<const std::string_view> crossSections = CrossSectionEntries(kind);
    LookUpSectionResistances(choice, EntryPosition(crossSections, inputs.PhaseCrossSectionText),
                             EntryPosition(crossSections, inputs.NeutralCrossSectionText));

    TSectionDialogTexts texts;
    texts.KindText = inputs.KindText;
    (bareWire ? texts.AluminiumOnlyText : texts.TwoMaterialText) = inputs.MaterialText;
    texts.LengthText = inputs.LengthText;
    std::string* phaseText = &texts.CablePhaseText;
    std::string* neutralText = &texts.CableNeutralText;
    if (kind == BareWire) {
        phaseText = &texts.BareWirePhaseText;
        neutralText = &texts.BareWireNeutralText;
    } else if (kind == Busbar) {
        phaseText = &texts.BusbarPhaseText;
        neutralText = &texts.BusbarNeutralText;
    }
    *phaseText = inputs.PhaseCrossSectionText;
    *neutralText = inputs.NeutralCrossSectionText;
    ConfirmSection(choice, texts, section);
    return choice;
}

// The device dialog: its lists chosen, a refresh, OK.
TDeviceChoice EnterDevice(const TDeviceInputs& inputs, TProtectiveDevice& device)
{
    TDeviceChoice choice;
    SelectDeviceKind(choice, EntryPosition(DeviceKindEntries, inputs.KindText));
    const int ratingPosition = EntryPosition(RatingEntries(choice.Kind), inputs.RatingText);
    if (choice.Kind == CircuitBreaker) {
        SelectBreakerRating(choice, ratingPosition);
    } else {
        SelectFuseRating(choice, ratingPosition);
    }
    SelectSafetyFactor(choice, EntryPosition(SafetyFactors, inputs.SafetyFactorText));
    SelectReleaseFactor(choice, EntryPosition(ReleaseFactorEntries, inputs.ReleaseFactorText));
    RefreshDeviceChoice(choice, inputs.IndependentReleaseUsed);
    ComputeOperatingCurrent(choice);
    PublishDeviceChoice(choice, inputs.KindText, device);
    return choice;
}

// The entry whose number, written as the device texts write it, is the published text.
std::string EntryOfPublished(std::span<const TRatingEntry> entries, const std::string& text)
{
    for (const TRatingEntry& entry : entries) {
        if (FormatGeneral(entry.Value) == text) {
            return std::string(entry.Text);
        }
    }
    return {};
}

std::string ChangeLine(const std::string& label, const std::string& stored,
                       const std::string& recalculated)
{
    return label + ": " + stored + " → " + recalculated;
}

std::string VerdictWord(double endCurrentA, double operatingCurrentA)
{
    // The verdict compares the current as its one-decimal text gives it.
    const double roundedA = ParseNumber(FormatFixed1(endCurrentA));
    return roundedA < operatingCurrentA ? "не отключит" : "отключит";
}

} // namespace

TAppliedInputs ApplyInputs(const TCircuitInputs& inputs)
{
    if (std::string problem = InputsProblem(inputs); !problem.empty()) {
        throw ECircuitFileError("Схема не применена: " + problem + ".");
    }
    TAppliedInputs applied;
    TTransformerChoice& transformer = applied.Circuit.Transformer;
    transformer.PowerText = inputs.PowerText;
    transformer.VoltageClassText = inputs.VoltageClassText;
    transformer.SchemeText = inputs.SchemeText;
    SelectPowerEntry(transformer, EntryPosition(PowerEntries, inputs.PowerText));
    SelectVoltageClassEntry(transformer,
                            EntryPosition(VoltageClassEntries, inputs.VoltageClassText));
    SelectSchemeEntry(transformer, EntryPosition(SchemeEntries, inputs.SchemeText));
    LookUpTransformer(transformer);

    for (std::size_t i = 0; i < inputs.Sections.size(); ++i) {
        applied.SectionChoices[i] = EnterSection(inputs.Sections[i], applied.Circuit.Sections[i]);
    }
    applied.Circuit.ArcResistanceText = inputs.ArcResistanceText;
    applied.Device = EnterDevice(inputs.Device, applied.Circuit.Device);
    return applied;
}

std::vector<std::string> CalculateCircuit(TCircuitData& circuit)
{
    TRecordingCalculationWindow window;
    RunShortCircuitCalculation(circuit, window);
    return std::move(window.Warnings);
}

bool DeviceDisconnects(const TShortCircuitResult& result)
{
    return !(result.RoundedEndCurrentA < result.OperatingCurrentA);
}

TCircuitInputs InputsOf(const TCircuitData& circuit)
{
    TCircuitInputs inputs;
    inputs.PowerText = circuit.Transformer.PowerText;
    inputs.VoltageClassText = circuit.Transformer.VoltageClassText;
    inputs.SchemeText = circuit.Transformer.SchemeText;
    inputs.ArcResistanceText = circuit.ArcResistanceText;
    // Sections are entered in order; the last filled one ends the line.
    std::size_t count = 0;
    for (std::size_t i = 0; i < circuit.Sections.size(); ++i) {
        if (circuit.Sections[i].IsFilled()) {
            count = i + 1;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TLineSection& section = circuit.Sections[i];
        inputs.Sections.push_back({
            .KindText = section.KindText,
            .MaterialText = section.MaterialText,
            .LengthText = section.LengthText,
            .PhaseCrossSectionText = section.PhaseCrossSectionText,
            .NeutralCrossSectionText = section.NeutralCrossSectionText,
        });
    }

    const TProtectiveDevice& device = circuit.Device;
    const TDeviceKind kind = EntryPosition(DeviceKindEntries, device.KindText) + 1;
    inputs.Device.KindText = device.KindText;
    inputs.Device.RatingText = EntryOfPublished(RatingEntries(kind), device.RatedCurrentText);
    inputs.Device.SafetyFactorText = EntryOfPublished(SafetyFactors, device.SafetyFactorText);
    // Only the ticked box makes the multiple 1; the list starts at 3.
    inputs.Device.IndependentReleaseUsed = device.ReleaseFactorText == "1";
    for (std::size_t i = 0; i < ReleaseFactorEntries.size(); ++i) {
        if (device.ReleaseFactorText == IntegerText(static_cast<std::int32_t>(i) + 3)) {
            inputs.Device.ReleaseFactorText = std::string(ReleaseFactorEntries[i]);
        }
    }
    return inputs;
}

std::optional<TCircuitResults> ResultsOf(const TCircuitData& circuit)
{
    const TShortCircuitResult& result = circuit.Result;
    if (result.CurrentLine.empty()) {
        return std::nullopt;
    }
    return TCircuitResults{
        .SectionEndCurrentA = result.SectionEndCurrentA,
        .SectionEndCurrentText = result.SectionEndCurrentText,
        .EndCurrentA = result.EndCurrentA,
        .EndCurrentText = result.EndCurrentText,
        .OperatingCurrentA = result.OperatingCurrentA,
        .CurrentLine = result.CurrentLine,
        .VerdictLine = result.VerdictLine,
    };
}

std::vector<std::string> ChangedResults(const TCircuitResults& stored,
                                        const TCircuitResults& recalculated)
{
    std::vector<std::string> changes;
    const auto compareCurrent = [&changes](const std::string& label, double storedA,
                                           double recalculatedA) {
        const std::string storedText = FormatFixed1(storedA) + " A";
        const std::string recalculatedText = FormatFixed1(recalculatedA) + " A";
        if (storedText != recalculatedText) {
            changes.push_back(ChangeLine(label, storedText, recalculatedText));
        }
    };
    for (std::size_t i = 0; i < stored.SectionEndCurrentA.size(); ++i) {
        compareCurrent("Ток в конце участка " + std::to_string(i + 1), stored.SectionEndCurrentA[i],
                       recalculated.SectionEndCurrentA[i]);
    }
    compareCurrent("Ток в конце линии", stored.EndCurrentA, recalculated.EndCurrentA);
    const std::string storedOperating = FormatGeneral(stored.OperatingCurrentA) + " A";
    const std::string recalculatedOperating = FormatGeneral(recalculated.OperatingCurrentA) + " A";
    if (storedOperating != recalculatedOperating) {
        changes.push_back(
            ChangeLine("Ток срабатывания аппарата защиты", storedOperating, recalculatedOperating));
    }
    const std::string storedVerdict = VerdictWord(stored.EndCurrentA, stored.OperatingCurrentA);
    const std::string recalculatedVerdict =
        VerdictWord(recalculated.EndCurrentA, recalculated.OperatingCurrentA);
    if (storedVerdict != recalculatedVerdict) {
        changes.push_back(ChangeLine("Аппарат защиты", storedVerdict, recalculatedVerdict));
    }
    return changes;
}

} // namespace viltar
