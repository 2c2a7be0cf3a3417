// The report run end to end: the built template filled by a real headless LibreOffice through
// the "Word.Application" server, then the document read back.

#include "ReportRun.h"

#include "Automation.h"
#include "LineDiagram.h"
#include "NumberText.h"
#include "OfficeFixture.h"
#include "OfficeProcesses.h"
#include "ReportRunTestSupport.h"
#include "WordAutomation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace viltar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string TemplateDocument = VILTAR_TEMPLATE_DOCUMENT;

// What the report's table shows for the conductors of the sample sections.
const std::string ConductorWords[SectionCount] = {"Алюминиевая жила кабеля", "Медная жила кабеля",
                                                  "Алюминиевая жила провода", "Медная шина",
                                                  "Медная жила кабеля"};

std::string Joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

class ReportRunOfficeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        WordRelease();
        office_.reset();
    }

    OfficeFixture& Office(OfficeFixture::Settings settings = {})
    {
        if (!office_) {
            office_.emplace(settings);
        }
        return *office_;
    }

    TReportRunPlaces Places(const std::string& templatePath = TemplateDocument)
    {
        return {templatePath, Office().ServerOptions().OfficeExecutable};
    }

    // A run that could not open its template: the progress came and went, the path is named,
    // and no office is left behind.
    void ExpectTemplateNotOpened(const TRecordingReportWindow& window, const std::string& path)
    {
        EXPECT_THAT(window.EventNames(),
                    ElementsAre("start", "finish",
                                "message Не удалось открыть шаблон отчёта: " + path +
                                    ". Файл «Отчёт.doc» должен лежать рядом с программой."));
        EXPECT_FALSE(Office().OfficeRunning());
    }

    std::optional<OfficeFixture> office_;
};

class ReportRunFilledReportTest : public ReportRunOfficeTest,
                                  public ::testing::WithParamInterface<int>
{
};

TEST_P(ReportRunFilledReportTest, HoldsEveryValueAndTheDiagramAndLeavesTheTemplateAsItWas)
{
    const int n = GetParam();
    const TCircuitData circuit = CalculatedCircuit(n);
    const std::string templateBytes = support::ReadWholeFile(TemplateDocument);
    ASSERT_FALSE(templateBytes.empty()) << TemplateDocument;

    TRecordingReportWindow window;
    RunWordReport(circuit, Places(), window);

    EXPECT_THAT(window.Messages(), IsEmpty());
    EXPECT_EQ(window.Position(), 100);
    EXPECT_FALSE(window.Shown());
    EXPECT_EQ(support::ReadWholeFile(TemplateDocument), templateBytes);

    const std::string text = Office().DocumentText();
    EXPECT_THAT(text, Not(HasSubstr("##")));
    EXPECT_THAT(text, HasSubstr("Sн = 400 кВ·А; сопротивление трансформатора току однофазного "
                                "короткого замыкания zт/3 = " +
                                FormatGeneral(circuit.Transformer.ZtOver3Ohm) + " Ом."));

    // The last section's row of the table, one cell a line.
    const TLineSection& last = circuit.Section(n);
    const std::string word = ConductorWords[n - 1];
    const std::string row = "Участок " + std::to_string(n) + "\n" + last.LengthText + "\n" + word +
                            " " + last.PhaseCrossSectionText + " мм2\n" + last.PhaseResistanceText +
                            "\n" + word + " " + last.NeutralCrossSectionText + " мм2\n" +
                            last.NeutralResistanceText + "\n" +
                            FormatGeneral(ParseNumber(last.PhaseResistanceText) +
                                          ParseNumber(last.NeutralResistanceText)) +
                            "\n";
    EXPECT_THAT(text, HasSubstr(row));

    std::vector<std::string> phase;
    std::vector<std::string> neutral;
    double phaseSumOhm = 0;
    double neutralSumOhm = 0;
    double lineOhm = 0;
    for (int k = 1; k <= n; ++k) {
        phase.push_back(circuit.Section(k).PhaseResistanceText);
        neutral.push_back(circuit.Section(k).NeutralResistanceText);
        phaseSumOhm += ParseNumber(phase.back());
        neutralSumOhm += ParseNumber(neutral.back());
        lineOhm += circuit.Result.SectionResistanceOhm[static_cast<std::size_t>(k - 1)];
    }
    lineOhm += circuit.ArcResistanceMOhm / 1000;
    EXPECT_THAT(text, HasSubstr("rф = " + Joined(phase, "+") + " = " + FormatGeneral(phaseSumOhm) +
                                " Ом.\n"));
    EXPECT_THAT(text, HasSubstr("rн = " + Joined(neutral, "+") + " = " +
                                FormatGeneral(neutralSumOhm) + " Ом.\n"));
    EXPECT_THAT(text, HasSubstr("= 220 / (" + FormatGeneral(circuit.Transformer.ZtOver3Ohm) +
                                " + " + FormatGeneral(lineOhm) +
                                ") = " + FormatFixed1(circuit.Result.EndCurrentA) + " А,\n"));
    const char* sign =
        circuit.Result.RoundedEndCurrentA > circuit.Result.OperatingCurrentA ? ">" : "<";
    EXPECT_THAT(text, HasSubstr(std::string("Iкз ") + sign + " Iср = " +
                                FormatGeneral(circuit.Result.OperatingCurrentA) + " А.\n"));

    const std::vector<DocumentLine> lines = Office().DocumentLines();
    const std::vector<TDiagramLine> expected = LineDiagramLines(n);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_NEAR(lines[i].BeginXPt, expected[i].BeginX, 0.1);
        EXPECT_NEAR(lines[i].BeginYPt, expected[i].BeginY, 0.1);
        EXPECT_NEAR(lines[i].EndXPt, expected[i].EndX, 0.1);
        EXPECT_NEAR(lines[i].EndYPt, expected[i].EndY, 0.1);
        EXPECT_TRUE(lines[i].AnchoredToPage);
        EXPECT_EQ(lines[i].AnchorPageNo, 1);
    }

    if (n == 3) {
        // For people to look at: the report as it prints.
        Office().StoreDocument(std::string(VILTAR_REPORT_PDF_DIRECTORY) + "/report-n3.pdf",
                               "writer_pdf_Export");
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, ReportRunFilledReportTest, ::testing::Values(1, 3, 5),
                         [](const auto& testCase) {
                             return "Sections" + std::to_string(testCase.param);
                         });

TEST_F(ReportRunOfficeTest, WhenTheOfficeDiesMidwayTheRunEndsAndTheNextRunStartsAFreshOne)
{
    // The server starts each office itself, as in the program, so the fresh one is on the
    // fixture's pipe too and can be read back.
    Office({.StartOffice = false});
    const TCircuitData circuit = CalculatedCircuit(3);
    TRecordingReportWindow window;
    window.OnAdvance = [this](int position) {
        if (position == 60) {
            Office().KillOffice();
        }
    };
    RunWordReport(circuit, Places(), window);
    EXPECT_THAT(window.Messages(),
                ElementsAre("Связь с LibreOffice потеряна во время формирования отчёта. "
                            "Повторите формирование отчёта."));
    EXPECT_EQ(window.Position(), 60);
    EXPECT_FALSE(window.Shown());
    EXPECT_EQ(WordApp, nullptr);

    TRecordingReportWindow second;
    RunWordReport(circuit, Places(), second);
    EXPECT_THAT(second.Messages(), IsEmpty());
    EXPECT_EQ(second.Position(), 100);
    EXPECT_THAT(Office().DocumentText(), Not(HasSubstr("##")));
}

// The server starts the office itself here, as in the program, so that an office left running
// would show.
TEST_F(ReportRunOfficeTest, AFailedRunLeavesNoHiddenOfficeBehind)
{
    Office({.StartOffice = false});
    {
        SCOPED_TRACE("template missing");
        const std::string missing = (Office().FilesDirectory() / "Отчёт.doc").string();
        TRecordingReportWindow window;
        RunWordReport(CalculatedCircuit(2), Places(missing), window);
        ExpectTemplateNotOpened(window, missing);
    }
    {
        SCOPED_TRACE("conversion error in a section");
        TCircuitData circuit = CalculatedCircuit(2);
        circuit.Section(2).PhaseResistanceText = "x";
        TRecordingReportWindow window;
        EXPECT_THROW(RunWordReport(circuit, Places(), window), EConvertError);
        EXPECT_FALSE(window.Shown());
        EXPECT_FALSE(Office().OfficeRunning());
    }
}

// Faulty templates end as the run promises: what a template lacks is named once and the rest
// of the report is made; a file that is no document ends the run with its path named.
TEST_F(ReportRunOfficeTest, ATemplateLackingPlaceholdersIsFilledAndTheGapsNamedOnce)
{
    std::string source = support::ReadWholeFile(VILTAR_TEMPLATE_SOURCE);
    // In the order the run misses them.
    const std::vector<std::string> removed = {"##azk&", "##ll5&", "##rfns&"};
    for (const std::string& placeholder : removed) {
        for (auto at = source.find(placeholder); at != std::string::npos;
             at = source.find(placeholder)) {
            source.erase(at, placeholder.size());
        }
    }
    const std::string lacking = (Office().FilesDirectory() / "lacking.fodt").string();
    std::ofstream(lacking, std::ios::binary) << source;

    TRecordingReportWindow window;
    RunWordReport(CalculatedCircuit(5), Places(lacking), window);

    EXPECT_THAT(window.Messages(),
                ElementsAre("В шаблоне отчёта не найдены поля: " + Joined(removed, ", ") +
                            ". Отчёт сформирован без них."));
    EXPECT_EQ(window.Position(), 100);
    EXPECT_THAT(Office().DocumentText(), Not(HasSubstr("##")));
}

TEST_F(ReportRunOfficeTest, ATemplateThatIsNoDocumentEndsTheRunWithItsPath)
{
    Office({.StartOffice = false});
    const std::string notADocument = (Office().FilesDirectory() / "Отчёт.doc").string();
    // An OLE compound file signature followed by garbage: claims to be Word 97, is not.
    std::ofstream(notADocument, std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") << std::string(4096, '\x5A');

    TRecordingReportWindow window;
    RunWordReport(CalculatedCircuit(2), Places(notADocument), window);
    ExpectTemplateNotOpened(window, notADocument);
}

TEST(ReportRunWithoutOfficeTest, SaysWhichProgramIsMissingAndClosesTheProgress)
{
    automation::CoInitialize();
    writer::WriterOptions options;
    options.OfficeExecutable = "/nonexistent/libreoffice/program/soffice";
    writer::RegisterWordApplication(options);

    TRecordingReportWindow window;
    RunWordReport(CalculatedCircuit(1), {TemplateDocument, options.OfficeExecutable}, window);
    EXPECT_THAT(window.EventNames(),
                ElementsAre("start", "finish",
                            "message Не удалось запустить LibreOffice Writer "
                            "(/nonexistent/libreoffice/program/soffice). Установите пакет "
                            "libreoffice-writer и повторите."));
    EXPECT_EQ(WordApp, nullptr);

    automation::UnregisterClass(writer::WordApplicationProgId);
    automation::CoUninitialize();
}

} // namespace
} // namespace viltar::testing
