#include "SectionResistance.h"

#include "ListPosition.h"
#include "NumberText.h"

namespace viltar {

namespace {

constexpr double MetresPerKm = 1000.0;

void KeepFound(double& ohmPerKm, std::optional<double> found)
{
    if (found) {
        ohmPerKm = *found;
    }
}

} // namespace

void SelectConductorKind(TSectionChoice& choice, int kindPosition)
{
    SetCodeFromPosition(choice.KindCode, ConductorKindEntries, kindPosition);
}

void SelectConductorMaterial(TSectionChoice& choice, int twoMaterialPosition,
                             int aluminiumOnlyPosition)
{
    if (choice.KindCode == BareWire) {
        SetCodeFromPosition(choice.MaterialCode, AluminiumOnlyEntries, aluminiumOnlyPosition);
        return;
    }
    SetCodeFromPosition(choice.MaterialCode, TwoMaterialEntries, twoMaterialPosition);
}

void LookUpSectionResistances(TSectionChoice& choice, int phasePosition, int neutralPosition)
{
    KeepFound(choice.PhaseOhmPerKm,
              ResistancePerKm(choice.KindCode, choice.MaterialCode, phasePosition));
    KeepFound(choice.NeutralOhmPerKm,
              ResistancePerKm(choice.KindCode, choice.MaterialCode, neutralPosition));
}

TSectionLoop ConfirmSection(const TSectionChoice& choice, const TSectionDialogTexts& texts,
                            TLineSection& section)
{
    section.KindText = texts.KindText;
    section.MaterialText =
        choice.KindCode == BareWire ? texts.AluminiumOnlyText : texts.TwoMaterialText;
    section.LengthText = texts.LengthText;
    switch (choice.KindCode) {
    case PvcCable:
    case PaperCable:
        section.PhaseCrossSectionText = texts.CablePhaseText;
        section.NeutralCrossSectionText = texts.CableNeutralText;
        break;
    case BareWire:
        section.PhaseCrossSectionText = texts.BareWirePhaseText;
        section.NeutralCrossSectionText = texts.BareWireNeutralText;
        break;
    case Busbar:
        section.PhaseCrossSectionText = texts.BusbarPhaseText;
        section.NeutralCrossSectionText = texts.BusbarNeutralText;
        break;
    default: // no kind chosen yet: the row keeps its cross-sections
        break;
    }

    // No range test: zero and negative lengths go into the products as they are.
    TSectionLoop loop;
    loop.LengthM = ParseNumber(texts.LengthText);
    loop.PhaseResistanceOhm = loop.LengthM / MetresPerKm * choice.PhaseOhmPerKm;
    loop.NeutralResistanceOhm = loop.LengthM / MetresPerKm * choice.NeutralOhmPerKm;
    loop.LoopResistanceOhm = loop.PhaseResistanceOhm + loop.NeutralResistanceOhm;

    section.ResistanceText = FormatGeneral(loop.LoopResistanceOhm);
    section.KindCodeText = IntegerText(choice.KindCode);
    section.MaterialCodeText = IntegerText(choice.MaterialCode);
    section.PhaseResistanceText = FormatGeneral(loop.PhaseResistanceOhm);
    section.NeutralResistanceText = FormatGeneral(loop.NeutralResistanceOhm);
    return loop;
}

} // namespace viltar
