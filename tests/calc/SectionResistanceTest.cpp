#include "SectionResistance.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace viltar {
namespace {

class SectionResistanceTest : public CommaSeparatorTest
{
};

TEST_F(SectionResistanceTest, EvaluationSetsCodesFromTheListsOfTheKind)
{
    TSectionChoice choice;
    SelectConductorKind(choice, NoSelection);
    SelectConductorMaterial(choice, NoSelection, NoSelection);
    EXPECT_EQ(choice.KindCode, 0);
    EXPECT_EQ(choice.MaterialCode, 0);

    SelectConductorKind(choice, 3);
    EXPECT_EQ(choice.KindCode, Busbar);
    SelectConductorKind(choice, 4); // typed text, no entry
    EXPECT_EQ(choice.KindCode, Busbar);

    // Kind 0 and every kind but bare wire take the two-material list.
    TSectionChoice noKind;
    SelectConductorMaterial(noKind, 1, 0);
    EXPECT_EQ(noKind.MaterialCode, Copper);

    // Bare wire takes the aluminium-only list, whatever the hidden list still shows.
    SelectConductorKind(choice, 2);
    SelectConductorMaterial(choice, 1, NoSelection);
    EXPECT_EQ(choice.MaterialCode, 0);
    SelectConductorMaterial(choice, 1, 0);
    EXPECT_EQ(choice.MaterialCode, Aluminium);

    // Back to a cable: the two-material list counts again.
    SelectConductorKind(choice, 0);
    SelectConductorMaterial(choice, 1, 0);
    EXPECT_EQ(choice.MaterialCode, Copper);
    SelectConductorMaterial(choice, NoSelection, 0);
    EXPECT_EQ(choice.MaterialCode, Copper);
}

TEST_F(SectionResistanceTest, LookUpKeepsEachValueWhereNoneComesBack)
{
    TSectionChoice choice;
    LookUpSectionResistances(choice, 11, 11); // no kind yet
    EXPECT_EQ(choice.PhaseOhmPerKm, 0.0);

    SelectConductorKind(choice, 0);
    SelectConductorMaterial(choice, 0, NoSelection);
    LookUpSectionResistances(choice, 11, NoSelection);
    EXPECT_EQ(choice.PhaseOhmPerKm, 0.253);
    EXPECT_EQ(choice.NeutralOhmPerKm, 0.0);

    SelectConductorKind(choice, 1); // paper insulation, same positions
    LookUpSectionResistances(choice, 11, 14);
    EXPECT_EQ(choice.PhaseOhmPerKm, 0.324);
    EXPECT_EQ(choice.NeutralOhmPerKm, 0.16);

    SelectConductorKind(choice, 3); // busbar, nothing chosen in its lists yet
    LookUpSectionResistances(choice, NoSelection, NoSelection);
    EXPECT_EQ(choice.PhaseOhmPerKm, 0.324);
    EXPECT_EQ(choice.NeutralOhmPerKm, 0.16);
}

// The dialog at the moment of OK: positions in its lists and the length typed.
struct ConfirmCase
{
    const char* name;
    int kindPosition;
    int twoMaterialPosition;
    int aluminiumOnlyPosition;
    int phasePosition;
    int neutralPosition;
    const char* length;
    const char* phaseResistance;
    const char* neutralResistance;
    const char* loopResistance;
    const char* kindCode;
    const char* materialCode;
};

std::string EntryText(std::span<const std::string_view> entries, int position)
{
    return position < 0 ? std::string() : std::string(entries[static_cast<std::size_t>(position)]);
}

struct Dialog
{
    TSectionChoice choice;
    TSectionDialogTexts texts;
};

// Runs the evaluation as the dialog would and fills the texts of its controls; the lists of
// other kinds show decoys that must not reach the section.
Dialog EvaluatedDialog(const ConfirmCase& c)
{
    Dialog d;
    SelectConductorKind(d.choice, c.kindPosition);
    SelectConductorMaterial(d.choice, c.twoMaterialPosition, c.aluminiumOnlyPosition);
    LookUpSectionResistances(d.choice, c.phasePosition, c.neutralPosition);

    d.texts = {"",
               EntryText(TwoMaterialEntries, c.twoMaterialPosition),
               EntryText(AluminiumOnlyEntries, c.aluminiumOnlyPosition),
               c.length,
               "cable phase",
               "cable neutral",
               "wire phase",
               "wire neutral",
               "busbar phase",
               "busbar neutral"};
    d.texts.KindText = EntryText(ConductorKindEntries, c.kindPosition);
    const auto entries = CrossSectionEntries(d.choice.KindCode);
    std::string* pair[2] = {nullptr, nullptr};
    if (d.choice.KindCode == PvcCable || d.choice.KindCode == PaperCable) {
        pair[0] = &d.texts.CablePhaseText;
        pair[1] = &d.texts.CableNeutralText;
    } else if (d.choice.KindCode == BareWire) {
        pair[0] = &d.texts.BareWirePhaseText;
        pair[1] = &d.texts.BareWireNeutralText;
    } else if (d.choice.KindCode == Busbar) {
        pair[0] = &d.texts.BusbarPhaseText;
        pair[1] = &d.texts.BusbarNeutralText;
    }
    if (pair[0] != nullptr) {
        *pair[0] = EntryText(entries, c.phasePosition);
        *pair[1] = EntryText(entries, c.neutralPosition);
    }
    return d;
}

TEST_F(SectionResistanceTest, ConfirmWritesTheTenFields)
{
    const ConfirmCase cases[] = {
        {"PVC Al 120/120", 0, 0, NoSelection, 11, 11, "100", "0,0253", "0,0253", "0,0506", "1",
         "1"},
        {"paper Cu 240/120", 1, 1, NoSelection, 14, 11, "250", "0,02375", "0,04775", "0,0715", "2",
         "2"},
        {"PVC Al 150/185", 0, 0, NoSelection, 12, 13, "37,5", "0,007725", "0,00615", "0,013875",
         "1", "1"},
        {"exponent form", 0, 0, NoSelection, 11, 11, "0,1", "2,53E-5", "2,53E-5", "5,06E-5", "1",
         "1"},
        {"zero length", 0, 0, NoSelection, 11, 11, "0", "0", "0", "0", "1", "1"},
        {"negative length", 0, 0, NoSelection, 11, 11, "-100", "-0,0253", "-0,0253", "-0,0506", "1",
         "1"},
        {"no cross-section", 0, 0, NoSelection, NoSelection, NoSelection, "100", "0", "0", "0", "1",
         "1"},
        {"bare wire, copper left in hidden list", 2, 1, 0, 0, 7, "10", "0,018", "0,00194",
         "0,01994", "3", "1"},
        {"Cu busbar 120х10", 3, 1, NoSelection, 15, 15, "1000", "0,0144", "0,0144", "0,0288", "4",
         "2"},
        // The sum of the two texts would read "0,0407166666666259".
        {"loop of the products, not of their texts", 0, 0, NoSelection, 3, 14, "7,77777777777",
         "0,0397444444444047", "0,00097222222222125", "0,040716666666626", "1", "1"},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialog d = EvaluatedDialog(c);
        TLineSection section;
        const TSectionLoop loop = ConfirmSection(d.choice, d.texts, section);

        EXPECT_EQ(section.KindText, d.texts.KindText);
        EXPECT_EQ(section.MaterialText, c.kindPosition == 2 ? "Алюминий" : d.texts.TwoMaterialText);
        EXPECT_EQ(section.LengthText, c.length);
        const auto entries = CrossSectionEntries(d.choice.KindCode);
        EXPECT_EQ(section.PhaseCrossSectionText, EntryText(entries, c.phasePosition));
        EXPECT_EQ(section.NeutralCrossSectionText, EntryText(entries, c.neutralPosition));
        EXPECT_EQ(section.PhaseResistanceText, c.phaseResistance);
        EXPECT_EQ(section.NeutralResistanceText, c.neutralResistance);
        EXPECT_EQ(section.ResistanceText, c.loopResistance);
        EXPECT_EQ(section.KindCodeText, c.kindCode);
        EXPECT_EQ(section.MaterialCodeText, c.materialCode);
        // The loop is the sum of the two products, not of their texts.
        EXPECT_EQ(loop.LoopResistanceOhm, loop.PhaseResistanceOhm + loop.NeutralResistanceOhm);
    }
}

TLineSection EarlierSection()
{
    return {"old kind", "old material",  "old length",        "old phase",   "old neutral",
            "old loop", "old kind code", "old material code", "old R phase", "old R neutral"};
}

TEST_F(SectionResistanceTest, WithoutKindTheCrossSectionsStay)
{
    TSectionChoice choice; // typed kind text, no entry chosen
    TSectionDialogTexts texts{"Кабель", "Медь", "", "50", "120", "120", "", "", "", ""};
    TLineSection section = EarlierSection();
    ConfirmSection(choice, texts, section);

    EXPECT_EQ(section.KindText, "Кабель");
    EXPECT_EQ(section.MaterialText, "Медь");
    EXPECT_EQ(section.PhaseCrossSectionText, "old phase");
    EXPECT_EQ(section.NeutralCrossSectionText, "old neutral");
    EXPECT_EQ(section.ResistanceText, "0");
    EXPECT_EQ(section.KindCodeText, "0");
    EXPECT_EQ(section.MaterialCodeText, "0");
}

TEST_F(SectionResistanceTest, RejectedLengthLeavesTheHiddenFieldsAsTheyWere)
{
    const ConfirmCase evaluation{"", 0, 0, NoSelection, 11, 12, "", "", "", "", "", ""};
    for (const char* length : {"12.5", "", "12 м"}) {
        SCOPED_TRACE(length);
        Dialog d = EvaluatedDialog(evaluation);
        d.texts.LengthText = length;
        TLineSection section = EarlierSection();
        EXPECT_THROW(ConfirmSection(d.choice, d.texts, section), EConvertError);

        EXPECT_EQ(section.KindText, "Кабель с ПВХ изоляцией");
        EXPECT_EQ(section.MaterialText, "Алюминий");
        EXPECT_EQ(section.LengthText, length);
        EXPECT_EQ(section.PhaseCrossSectionText, "120");
        EXPECT_EQ(section.NeutralCrossSectionText, "150");
        const TLineSection earlier = EarlierSection();
        EXPECT_EQ(section.ResistanceText, earlier.ResistanceText);
        EXPECT_EQ(section.KindCodeText, earlier.KindCodeText);
        EXPECT_EQ(section.MaterialCodeText, earlier.MaterialCodeText);
        EXPECT_EQ(section.PhaseResistanceText, earlier.PhaseResistanceText);
        EXPECT_EQ(section.NeutralResistanceText, earlier.NeutralResistanceText);
    }
}

} // namespace
} // namespace viltar
