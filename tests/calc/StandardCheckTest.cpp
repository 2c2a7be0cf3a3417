#include "StandardCheck.h"

#include "CalcTestSupport.h"
#include "ConductorTables.h"
#include "NumberText.h"
#include "ProtectiveDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viltar {
namespace {

// Hand computation, used by every case below:
//   I = c·Un/√3 / |Zт + Σ Zk + Rд|,  c·Un/√3 = 0,95·400/1,7320508 = 219,3931 V.
//   Transformer: |Zт| = zт/3 of the table, cos φ = uR/uk with uR = Pk/S (%).
//   Section: R = (r20,ф + r20,н)·L·(1 + 0,004·(θ − 20)); X = x'·L with
//   x' = 0,0628319·(ln(D/gф) + ln(D/gн)) Ω/km (ω·μ0/2π at 50 Hz),
//   g = 0,7788·r for round conductors (r = √(S/π)), g = 0,2235·(a + b) for bars;
//   D: cable cores touching (rф + tф + rн + tн, t the IEC 60502-1 insulation), 400 mm for
//   overhead wires, 100 mm for busbars.

struct SectionInput
{
    TConductorKind kind;
    TConductorMaterial material;
    const char* length;
    const char* phase;
    const char* neutral;
};

struct DeviceInput
{
    TDeviceKind kind;
    const char* rated;
    const char* release; // "1" with the release box ticked
};

TCircuitData Circuit(int power, int voltage, int scheme, const std::vector<SectionInput>& sections,
                     const char* arc, const DeviceInput& device)
{
    TCircuitData circuit;
    circuit.Transformer.PowerCode = power;
    circuit.Transformer.VoltageCode = voltage;
    circuit.Transformer.SchemeCode = scheme;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionInput& input = sections[i];
        TLineSection& section = circuit.Sections[i];
        section.KindText =
            std::string(ConductorKindEntries[static_cast<std::size_t>(input.kind - 1)]);
        section.MaterialText =
            std::string(TwoMaterialEntries[static_cast<std::size_t>(input.material - 1)]);
        section.LengthText = input.length;
        section.PhaseCrossSectionText = input.phase;
        section.NeutralCrossSectionText = input.neutral;
        section.KindCodeText = IntegerText(input.kind);
        section.MaterialCodeText = IntegerText(input.material);
    }
    circuit.ArcResistanceText = arc;
    circuit.Device.KindText =
        std::string(DeviceKindEntries[static_cast<std::size_t>(device.kind - 1)]);
    circuit.Device.RatedCurrentText = device.rated;
    circuit.Device.SafetyFactorText = "1";
    circuit.Device.ReleaseFactorText = device.release;
    return circuit;
}

class StandardCheckTest : public CommaSeparatorTest
{
};

constexpr double OhmTolerance = 5e-8;

TEST_F(StandardCheckTest, MinimumCurrentMatchesTheHandComputation)
{
    struct Case
    {
        const char* name;
        TCircuitData circuit;
        double transformerR, transformerX; // Ω
        double sectionR, sectionX;         // Ω, of section 1
        double totalR, totalX;             // Ω, with the arc
        const char* current;               // Iкз.мин as shown
        const char* required;              // A
        bool passes;
    };
    const Case cases[] = {
        // 630 kV·A Δ/Yн 6-10 kV: zт/3 = 0,014; uR = 7,6/630 = 1,2063 %, cos φ = 1,2063/5,5 =
        // 0,219336: Rт = 0,0030707, Xт = 0,014·√(1 − 0,219336²) = 0,0136591.
        // PVC Cu 1,5/1,5, 100 m, 160 °C: R = (12,1 + 12,1)·0,1·1,56 = 3,7752.
        // r = 0,690988 mm, D = 2·(0,690988 + 0,8) = 2,981977, g = 0,538142:
        // x' = 0,0628319·2·ln(5,541246) = 0,215164 → X = 0,0215164.
        // Z = 3,7782707 + j0,0351755, |Z| = 3,7784344 → 219,3931/3,7784344 = 58,06 А.
        // Breaker 16 A × 3 ≤ 100 A: 1,4·16·3 = 67,2 А; the main method gives 90,4 А.
        {"line-dominated PVC copper",
         Circuit(8, 1, 2, {{PvcCable, Copper, "100", "1,5", "1,5"}}, "0",
                 {CircuitBreaker, "16", "3"}),
         0.0030707, 0.0136591, 3.7752, 0.0215164, 3.7782707, 0.0351755, "58,1", "67,2", false},
        // 400 kV·A Y/Yн 6-10 kV: zт/3 = 0,065; uR = 5,5/400 = 1,375 %, cos φ = 0,305556:
        // Rт = 0,0198611, Xт = 0,0618913.
        // PVC Al 240/120, 20 m, 160 °C: R = (0,125 + 0,253)·0,02·1,56 = 0,0117936.
        // r = 8,740387 / 6,180387, D = 8,740387 + 2,2 + 6,180387 + 1,6 = 18,720775,
        // g = 6,807021 / 4,813290: x' = 0,0628319·(ln 2,750216 + ln 3,889393) = 0,148907
        // → X = 0,0029781. Z = (0,0198611 + 0,0117936 + 0,015) + j(0,0618913 + 0,0029781)
        // = 0,0466547 + j0,0648695, |Z| = 0,0799044 → 2745,70 А.
        // Breaker 250 A × 5 > 100 A: 1,25·250·5 = 1562,5 А.
        {"transformer-dominated PVC aluminium",
         Circuit(7, 1, 1, {{PvcCable, Aluminium, "20", "240", "120"}}, "15",
                 {CircuitBreaker, "250", "5"}),
         0.0198611, 0.0618913, 0.0117936, 0.0029781, 0.0466547, 0.0648695, "2745,7", "1562,5",
         true},
        // 250 kV·A Δ/Yн 6-10 kV: zт/3 = 0,03; uR = 3,7/250 = 1,48 %, cos φ = 0,328889:
        // Rт = 0,0098667, Xт = 0,0283311.
        // Paper Al 16/10, 300 m, 200 °C, 20 °C cores as PVC: R = (1,91 + 3,08)·0,3·1,72 =
        // 2,57484. r = 2,256758 / 1,784124, D = 6,040882, g = 1,757565 / 1,389477:
        // x' = 0,169913 → X = 0,0509738. Z = 2,5847067 + j0,0793048, |Z| = 2,5859230
        // → 84,84 А. Fuse 31,5 A: 3·31,5 = 94,5 А.
        {"line-dominated paper aluminium",
         Circuit(6, 1, 2, {{PaperCable, Aluminium, "300", "16", "10"}}, "0", {Fuse, "31,5", "0"}),
         0.0098667, 0.0283311, 2.57484, 0.0509738, 2.5847067, 0.0793048, "84,8", "94,5", false},
        // 100 kV·A Y/Yн 6-10 kV: zт/3 = 0,2597; uR = 1,97/100 = 1,97 %, cos φ = 0,437778:
        // Rт = 0,1136909, Xт = 0,2334919.
        // Paper Cu 95/50, 15 m, 200 °C: R = (0,193 + 0,387)·0,015·1,72 = 0,014964.
        // r = 5,499040 / 3,989423, D = 12,488463, g = 4,282657 / 3,106966: x' = 0,154654
        // → X = 0,0023198. Z = (0,1136909 + 0,014964 + 0,02) + j0,2358117 = 0,1486549 +
        // j0,2358117, |Z| = 0,2787570 → 787,04 А. Fuse 160 A: 480 А.
        {"transformer-dominated paper copper",
         Circuit(4, 1, 1, {{PaperCable, Copper, "15", "95", "50"}}, "20", {Fuse, "160", "0"}),
         0.1136909, 0.2334919, 0.014964, 0.0023198, 0.1486549, 0.2358117, "787,0", "480", true},
        // 160 kV·A Y/Yн 6-10 kV: zт/3 = 0,1623; uR = 2,65/160 = 1,65625 %, cos φ = 0,368056:
        // Rт = 0,0597354, Xт = 0,1509072.
        // Bare Al 50/50, 600 m, 200 °C: R = (0,575 + 0,575)·0,6·1,72 = 1,1868.
        // r = 3,989423, g = 3,106966, D = 400: x' = 0,0628319·2·ln 128,743 = 0,610451
        // → X = 0,3662708. Z = 1,2465354 + j0,5171780, |Z| = 1,3495642 → 162,57 А.
        // Fuse 63 A: 189 А.
        {"line-dominated bare wire",
         Circuit(5, 1, 1, {{BareWire, Aluminium, "600", "50", "50"}}, "0", {Fuse, "63", "0"}),
         0.0597354, 0.1509072, 1.1868, 0.3662708, 1.2465354, 0.517178, "162,6", "189", false},
        // 25 kV·A Y/Yн 6-10 kV: zт/3 = 1,0367; uR = 0,6/25 = 2,4 %, cos φ = 0,533333:
        // Rт = 0,5529067, Xт = 0,8769499.
        // Bare Al 95/95, 30 m, 200 °C: R = 0,622·0,03·1,72 = 0,0320952; r = 5,499040,
        // g = 4,282657: x' = 0,570123 → X = 0,0171037. Z = 0,5850019 + j0,8940536,
        // |Z| = 1,0684376 → 205,34 А. Breaker 40 A × 3: 1,4·40·3 = 168 А.
        {"transformer-dominated bare wire",
         Circuit(1, 1, 1, {{BareWire, Aluminium, "30", "95", "95"}}, "0",
                 {CircuitBreaker, "40", "3"}),
         0.5529067, 0.8769499, 0.0320952, 0.0171037, 0.5850019, 0.8940536, "205,3", "168", true},
        // 1000 kV·A Δ/Yн 6-10 kV: zт/3 = 0,009; uR = 10,8/1000 = 1,08 %, cos φ = 0,196364:
        // Rт = 0,0017673, Xт = 0,0088248.
        // Cu busbars 100х10 / 50х5, 15 m, 300 °C: R = (0,0172 + 0,069)·0,015·2,12 =
        // 0,0027412; g = 0,2235·110 = 24,585 / 0,2235·55 = 12,2925, D = 100:
        // x' = 0,0628319·(ln 4,067521 + ln 8,135041) = 0,219862 → X = 0,0032979.
        // Z = (0,0017673 + 0,0027412 + 0,015) + j0,0121227, |Z| = 0,0229682 → 9552,03 А.
        // Breaker 1000 A × 5: 1,25·5000 = 6250 А.
        {"transformer-dominated copper busbar",
         Circuit(9, 1, 2, {{Busbar, Copper, "15", "100х10", "50х5"}}, "15",
                 {CircuitBreaker, "1000", "5"}),
         0.0017673, 0.0088248, 0.0027412, 0.0032979, 0.0195084, 0.0121227, "9552,0", "6250", true},
        // 630 kV·A Y/Yн 20-35 kV: zт/3 = 0,0403; uR = 1,206349 %, uk 6,5 %, cos φ = 0,185592:
        // Rт = 0,0074794, Xт = 0,0395999.
        // Al busbars 25х3 / 25х3, 150 m, 200 °C: R = 0,774·0,15·1,72 = 0,199692;
        // g = 0,2235·28 = 6,258: x' = 0,0628319·2·ln 15,979546 = 0,348253 → X = 0,052238.
        // Z = 0,2071714 + j0,0918378, |Z| = 0,2266146 → 968,13 А.
        // Breaker 100 A with the release box ticked: 1,4·100 = 140 А.
        {"line-dominated aluminium busbar",
         Circuit(8, 2, 1, {{Busbar, Aluminium, "150", "25х3", "25х3"}}, "0",
                 {CircuitBreaker, "100", "1"}),
         0.0074794, 0.0395999, 0.199692, 0.052238, 0.2071714, 0.0918378, "968,1", "140", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TStandardCheck check = StandardCheckFor(c.circuit);
        ASSERT_TRUE(check.Computed) << check.Problem;
        EXPECT_NEAR(check.SourceVoltageV, 219.3931023, 1e-7);
        EXPECT_NEAR(check.TransformerResistanceOhm, c.transformerR, OhmTolerance);
        EXPECT_NEAR(check.TransformerReactanceOhm, c.transformerX, OhmTolerance);
        EXPECT_NEAR(check.Sections[0].LoopResistanceOhm, c.sectionR, OhmTolerance);
        EXPECT_NEAR(check.Sections[0].LoopReactanceOhm, c.sectionX, OhmTolerance);
        EXPECT_NEAR(check.TotalResistanceOhm, c.totalR, OhmTolerance);
        EXPECT_NEAR(check.TotalReactanceOhm, c.totalX, OhmTolerance);
        EXPECT_EQ(FormatFixed1(check.EndCurrentA), c.current);
        EXPECT_EQ(FormatGeneral(check.RequiredCurrentA), c.required);
        EXPECT_EQ(check.Passes, c.passes);
    }
}

// 400 kV·A Y/Yн 20-35 kV: zт/3 = 0,063; uR = 1,375 %, uk 6,5 %, cos φ = 0,211538:
// Rт = 0,0133269, Xт = 0,0615743.
// Section 1, PVC Al 120/70, 50 m, 160 °C: R = (0,253 + 0,443)·0,05·1,56 = 0,054288;
// r = 6,180387 / 4,720349, D = 13,900736, g = 4,813290 / 3,676211: x' = 0,150207
// → X = 0,0075104.
// Section 2, bare Al 35/35, 200 m, 200 °C: R = 1,67·0,2·1,72 = 0,57448; g = 2,599474:
// x' = 0,0628319·2·ln 153,877 = 0,632862 → X = 0,1265724.
// Arc 25 mΩ. End of section 1: Z = (0,0133269 + 0,025 + 0,054288) + j(0,0615743 + 0,0075104)
// = 0,0926149 + j0,0690847, |Z| = 0,1155431 → 1898,80 А. End of the line:
// Z = 0,6670949 + j0,195657, |Z| = 0,6951959 → 315,58 А. Breaker 63 A × 5: 1,4·315 = 441 А.
TEST_F(StandardCheckTest, EverySectionEndAddsItsImpedanceAsAComplexNumber)
{
    const TCircuitData circuit = Circuit(
        7, 2, 1,
        {{PvcCable, Aluminium, "50", "120", "70"}, {BareWire, Aluminium, "200", "35", "35"}}, "25",
        {CircuitBreaker, "63", "5"});
    const TStandardCheck check = StandardCheckFor(circuit);
    ASSERT_TRUE(check.Computed) << check.Problem;
    EXPECT_NEAR(check.Sections[1].LoopResistanceOhm, 0.57448, OhmTolerance);
    EXPECT_NEAR(check.Sections[1].LoopReactanceOhm, 0.1265724, OhmTolerance);
    EXPECT_EQ(check.Sections[0].EndTemperatureC, 160.0);
    EXPECT_EQ(check.Sections[1].EndTemperatureC, 200.0);
    EXPECT_FALSE(check.Sections[2].Filled);
    EXPECT_EQ(FormatFixed1(check.SectionEndCurrentA[0]), "1898,8");
    // The unfilled sections 3 and 4 end where section 2 ends.
    EXPECT_EQ(FormatFixed1(check.SectionEndCurrentA[1]), "315,6");
    EXPECT_EQ(check.SectionEndCurrentA[2], check.SectionEndCurrentA[1]);
    EXPECT_EQ(check.SectionEndCurrentA[3], check.SectionEndCurrentA[1]);
    EXPECT_EQ(check.EndCurrentA, check.SectionEndCurrentA[1]);
    EXPECT_EQ(FormatGeneral(check.RequiredCurrentA), "441");
    EXPECT_FALSE(check.Passes);
}

// The same circuits as above (58,06 А, 2745,70 А, 162,57 А) with devices on either side of
// what they can operate.
TEST_F(StandardCheckTest, RequiredCurrentFollowsTheDeviceRule)
{
    const SectionInput thinCable = {PvcCable, Copper, "100", "1,5", "1,5"};    // 58,1 А
    const SectionInput heavyCable = {PvcCable, Aluminium, "20", "240", "120"}; // 2745,7 А
    const SectionInput longWire = {BareWire, Aluminium, "600", "50", "50"};    // 162,6 А
    struct Case
    {
        TCircuitData circuit;
        const char* required;
        bool passes;
        const char* rule;
    };
    const std::string breaker = "ПУЭ (6-е изд.), п. 1.7.79: ток КЗ не менее ";
    const Case cases[] = {
        {Circuit(8, 1, 2, {thinCable}, "0", {CircuitBreaker, "13", "3"}), "54,6", true,
         "1,4 уставки мгновенного расцепителя автоматического выключателя с номинальным током "
         "до 100 А: 1,4 · 13 · 3 = 54,6 А"},
        {Circuit(8, 1, 2, {thinCable}, "0", {CircuitBreaker, "16", "3"}), "67,2", false, nullptr},
        // Release box ticked: the chosen current is the setting.
        {Circuit(8, 1, 2, {thinCable}, "0", {CircuitBreaker, "40", "1"}), "56", true,
         "1,4 уставки мгновенного расцепителя автоматического выключателя с номинальным током "
         "до 100 А: 1,4 · 40 = 56 А"},
        {Circuit(8, 1, 2, {thinCable}, "0", {CircuitBreaker, "50", "1"}), "70", false, nullptr},
        // 100 A is still the small breakers' 1,4; above it 1,25.
        {Circuit(7, 1, 1, {heavyCable}, "15", {CircuitBreaker, "100", "20"}), "2800", false,
         nullptr},
        {Circuit(7, 1, 1, {heavyCable}, "15", {CircuitBreaker, "125", "16"}), "2500", true,
         "1,25 уставки мгновенного расцепителя автоматического выключателя с номинальным током "
         "более 100 А: 1,25 · 125 · 16 = 2500 А"},
        {Circuit(7, 1, 1, {heavyCable}, "15", {CircuitBreaker, "315", "6"}), "2362,5", true,
         nullptr},
        {Circuit(7, 1, 1, {heavyCable}, "15", {CircuitBreaker, "315", "7"}), "2756,25", false,
         nullptr},
        {Circuit(5, 1, 1, {longWire}, "0", {Fuse, "50", "20"}), "150", true, nullptr},
        {Circuit(5, 1, 1, {longWire}, "0", {Fuse, "63", "20"}), "189", false, nullptr},
    };
    for (const Case& c : cases) {
        const TStandardCheck check = StandardCheckFor(c.circuit);
        SCOPED_TRACE(c.circuit.Device.RatedCurrentText + " × " +
                     c.circuit.Device.ReleaseFactorText);
        ASSERT_TRUE(check.Computed) << check.Problem;
        EXPECT_EQ(FormatGeneral(check.RequiredCurrentA), c.required);
        EXPECT_EQ(check.Passes, c.passes);
        if (c.rule != nullptr) {
            EXPECT_EQ(StandardRuleText(check), breaker + c.rule);
        }
    }
    const TStandardCheck fuse =
        StandardCheckFor(Circuit(5, 1, 1, {longWire}, "0", {Fuse, "63", "20"}));
    EXPECT_EQ(StandardRuleText(fuse), "ПУЭ (6-е изд.), п. 1.7.79: ток КЗ не менее трёхкратного "
                                      "номинального тока плавкой вставки: 3 · 63 = 189 А");
    EXPECT_EQ(StandardRuleShortText(fuse), "ПУЭ (6-е изд.), п. 1.7.79: не менее 3 номинальных "
                                           "токов плавкой вставки: 3 · 63 = 189 А");
    EXPECT_EQ(StandardCheckShortLines(fuse)[1], "требуется ≥ 189 А — не выполнено");
    const TStandardCheck ticked =
        StandardCheckFor(Circuit(7, 1, 1, {heavyCable}, "15", {CircuitBreaker, "1000", "1"}));
    EXPECT_EQ(StandardRuleShortText(ticked),
              "ПУЭ (6-е изд.), п. 1.7.79: не менее 1,25 уставки мгновенного расцепителя автомата "
              "более 100 А: 1,25 · 1000 = 1250 А");
    EXPECT_EQ(StandardCheckShortLines(ticked)[1], "требуется ≥ 1250 А — выполнено");
}

TEST_F(StandardCheckTest, TheLongLineExampleDisagreesWithTheMainVerdict)
{
    const TCircuitData circuit = Circuit(8, 1, 2, {{PvcCable, Copper, "100", "1,5", "1,5"}}, "0",
                                         {CircuitBreaker, "16", "3"});
    const TStandardCheck check = StandardCheckFor(circuit);
    EXPECT_EQ(StandardCheckLine(check),
              "Проверка по ГОСТ 28249-93: Iкз.мин = 58,1 А, требуется ≥ 67,2 А — не выполнено");

    // The main calculation: 220 / (0,014 + 2,42) = 90,4 А against 16·1,00·3 = 48 А: trips.
    TShortCircuitResult main;
    main.RoundedEndCurrentA = 90.4;
    main.OperatingCurrentA = 48.0;
    ASSERT_TRUE(MainVerdictTrips(main));
    const auto warning = StandardDisagreementWarning(check, main);
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(*warning, "Внимание: по основному расчёту аппарат защиты отключит сеть, но "
                        "минимальный ток КЗ по ГОСТ 28249-93 (с нагревом проводников и "
                        "реактивным сопротивлением) меньше тока надёжного срабатывания по ПУЭ "
                        "п. 1.7.79. Проверьте выбор аппарата защиты и сечения проводников.");

    // The same from the one call the windows make after the main calculation.
    TCircuitData calculated = circuit;
    calculated.Result = main;
    const TStandardCheckOutcome outcome = StandardCheckOutcomeFor(calculated);
    EXPECT_EQ(outcome.Check.EndCurrentA, check.EndCurrentA);
    EXPECT_EQ(outcome.Line, StandardCheckLine(check));
    EXPECT_EQ(outcome.Rule, "ПУЭ (6-е изд.), п. 1.7.79: ток КЗ не менее 1,4 уставки мгновенного "
                            "расцепителя автоматического выключателя с номинальным током до "
                            "100 А: 1,4 · 16 · 3 = 67,2 А");
    EXPECT_EQ(outcome.Warning, *warning);
    // The short forms for narrow places carry the same numbers.
    EXPECT_EQ(outcome.ShortLines[0], "ГОСТ 28249-93: Iкз.мин = 58,1 А");
    EXPECT_EQ(outcome.ShortLines[1], "требуется ≥ 67,2 А — не выполнено");
    EXPECT_EQ(outcome.ShortRule, "ПУЭ (6-е изд.), п. 1.7.79: не менее 1,4 уставки мгновенного "
                                 "расцепителя автомата до 100 А: 1,4 · 16 · 3 = 67,2 А");

    // A main verdict that does not trip agrees with it.
    main.OperatingCurrentA = 90.5;
    EXPECT_FALSE(StandardDisagreementWarning(check, main).has_value());

    // The other way round: the check passes (58,1 ≥ 56), the main verdict does not trip.
    const TStandardCheck passing = StandardCheckFor(Circuit(
        8, 1, 2, {{PvcCable, Copper, "100", "1,5", "1,5"}}, "0", {CircuitBreaker, "40", "1"}));
    EXPECT_EQ(StandardCheckLine(passing),
              "Проверка по ГОСТ 28249-93: Iкз.мин = 58,1 А, требуется ≥ 56 А — выполнено");
    const auto reverse = StandardDisagreementWarning(passing, main);
    ASSERT_TRUE(reverse.has_value());
    EXPECT_EQ(*reverse, "Внимание: по ГОСТ 28249-93 и ПУЭ п. 1.7.79 отключение обеспечено, а по "
                        "основному расчёту аппарат защиты не отключит сеть. Проверьте исходные "
                        "данные.");
}

TEST_F(StandardCheckTest, AMissingInputIsNamedInsteadOfComputed)
{
    const SectionInput cable = {PvcCable, Copper, "100", "1,5", "1,5"};
    const DeviceInput breaker = {CircuitBreaker, "16", "3"};
    struct Case
    {
        TCircuitData circuit;
        const char* problem;
    };
    std::vector<Case> cases = {
        // 400 kV·A 20-35 kV Δ holds the no-data marker; power never chosen.
        {Circuit(7, 2, 2, {cable}, "0", breaker), "нет данных по трансформатору"},
        {Circuit(0, 1, 1, {cable}, "0", breaker), "нет данных по трансформатору"},
        {Circuit(8, 1, 2, {}, "0", breaker), "участок 1 не задан"},
        {Circuit(8, 1, 2, {cable}, "", breaker), "не задано переходное сопротивление"},
        {Circuit(8, 1, 2, {cable}, "0", {CircuitBreaker, "16", "0"}),
         "не выбрана кратность расцепителя"},
        {Circuit(8, 1, 2, {cable}, "0", {CircuitBreaker, "", "3"}), "не выбран аппарат защиты"},
        {Circuit(8, 1, 2, {cable, {BareWire, Aluminium, "12.5", "16", "16"}}, "0", breaker),
         "участок 2 задан не полностью"},
        {Circuit(8, 1, 2, {cable, {BareWire, Aluminium, "0", "16", "16"}}, "0", breaker),
         "участок 2 задан не полностью"},
        {Circuit(8, 1, 2, {cable, {Busbar, Copper, "10", "25x3", "25х3"}}, "0", breaker),
         "участок 2 задан не полностью"}, // Latin x: no entry of the list
    };
    TCircuitData unknownKind = Circuit(8, 1, 2, {cable}, "0", breaker);
    unknownKind.Device.KindText = "Автомат";
    cases.push_back({unknownKind, "не выбран аппарат защиты"});
    for (const Case& c : cases) {
        const TStandardCheck check = StandardCheckFor(c.circuit);
        EXPECT_FALSE(check.Computed) << c.problem;
        EXPECT_EQ(check.Problem, c.problem);
        EXPECT_EQ(StandardCheckLine(check),
                  std::string("Проверка по ГОСТ 28249-93 не выполнена: ") + c.problem + ".");
        const TStandardCheckOutcome outcome = StandardCheckOutcomeFor(c.circuit);
        EXPECT_EQ(outcome.Line, StandardCheckLine(check));
        EXPECT_EQ(outcome.Rule, "");
        EXPECT_EQ(outcome.ShortRule, "");
        EXPECT_EQ(outcome.ShortLines[0], "Проверка по ГОСТ 28249-93 не выполнена:");
        EXPECT_EQ(outcome.ShortLines[1], c.problem);
        EXPECT_EQ(outcome.Warning, "") << c.problem;
    }
}

} // namespace
} // namespace viltar
