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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

struct TFilledReportCase
{
    const char* Name;
    int N;
    bool Fuse;
    // Whether the first page goes to the test artifacts as a picture.
    bool Picture;
};

void PrintTo(const TFilledReportCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ReportRunFilledReportTest : public ReportRunOfficeTest,
                                  public ::testing::WithParamInterface<TFilledReportCase>
{
};

const std::filesystem::path ArtifactDirectory = VILTAR_REPORT_ARTIFACT_DIRECTORY;
constexpr double PageWidthPt = 595.28;
constexpr double PageHeightPt = 841.89;
// The template's margins: 2 cm on the left, 1,5 cm on the right.
constexpr double TextLeftPt = 56.69;
constexpr double TextRightPt = PageWidthPt - 42.52;

// Runs a program of poppler-utils with its arguments, bounded in time; false when it failed.
bool RunTool(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    for (int waited = 0; waited < 600; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

// The PDF's text with every run of white space as one blank, as a reader reads it.
std::string ReadingText(const std::filesystem::path& pdf)
{
    const std::filesystem::path text = pdf.string() + ".txt";
    if (!RunTool({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf.string(), text.string()})) {
        return {};
    }
    std::string words;
    for (const char c : support::ReadWholeFile(text)) {
        const bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\t';
        if (!blank) {
            words += c;
        } else if (!words.empty() && words.back() != ' ') {
            words += ' ';
        }
    }
    std::filesystem::remove(text);
    return words;
}

TEST_P(ReportRunFilledReportTest, HoldsEveryValueAndTheLabelledDiagramAndLeavesTheTemplate)
{
    const TFilledReportCase& c = GetParam();
    const int n = c.N;
    const TCircuitData circuit = c.Fuse ? CalculatedFuseCircuit(n) : CalculatedCircuit(n);
    const std::string templateBytes = support::ReadWholeFile(TemplateDocument);
    ASSERT_FALSE(templateBytes.empty()) << TemplateDocument;

    TRecordingReportWindow window;
    RunWordReport(circuit, Places(), window);

    EXPECT_THAT(window.Messages(), IsEmpty());
    EXPECT_EQ(window.Position(), 100);
    EXPECT_FALSE(window.Shown());
    EXPECT_EQ(support::ReadWholeFile(TemplateDocument), templateBytes);

    // The document's text holds the hidden fills too; the invisible word joiners that keep an
    // index's formatting are left out.
    std::string text = Office().DocumentText();
    for (auto at = text.find("\u2060"); at != std::string::npos; at = text.find("\u2060", at)) {
        text.erase(at, std::string("\u2060").size());
    }
    EXPECT_THAT(text, Not(HasSubstr("##")));
    EXPECT_THAT(text, HasSubstr("Sн = 400 кВ·А; первичное напряжение 6–10 кВ; схема соединения "
                                "обмоток Y/Yн; сопротивление трансформатора току однофазного "
                                "короткого замыкания zт/3 = " +
                                FormatGeneral(circuit.Transformer.ZtOver3Ohm) + " Ом."));

    // The last section's row of the table, one cell a line; a section after the first keeps
    // the hidden length and unit beside the visible ones.
    const TLineSection& last = circuit.Section(n);
    const std::string word = ConductorWords[n - 1];
    const std::string hiddenLength = n > 1 ? " " + last.LengthText : "";
    const std::string hiddenUnit = n > 1 ? "мм2" : "";
    const std::string row =
        "Участок " + std::to_string(n) + "\n" + last.LengthText + hiddenLength + "\n" + word + " " +
        last.PhaseCrossSectionText + " мм²" + last.PhaseCrossSectionText + hiddenUnit + "\n" +
        last.PhaseResistanceText + "\n" + word + " " + last.NeutralCrossSectionText + " мм²" +
        last.NeutralCrossSectionText + hiddenUnit + "\n" + last.NeutralResistanceText + "\n" +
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
    // The printed product equals its printed factors.
    EXPECT_THAT(text, HasSubstr(c.Fuse ? "Iср = Iном · kз = 31,5 · 1,1 = 34,65 А,\n"
                                       : "Iср = Iном · kз · kр = 100 · 1,1 · 5 = 550 А,\n"));

    // What a reader of the printed report sees.
    ASSERT_TRUE(std::filesystem::create_directories(ArtifactDirectory) ||
                std::filesystem::is_directory(ArtifactDirectory));
    const std::filesystem::path pdf =
        ArtifactDirectory / (std::string("report-") + c.Name + ".pdf");
    Office().StoreDocument(pdf, "writer_pdf_Export");
    const std::string reading = ReadingText(pdf);
    ASSERT_FALSE(reading.empty()) << pdf;
    EXPECT_THAT(reading, Not(HasSubstr("##")));
    EXPECT_THAT(reading, Not(HasSubstr("---")));
    EXPECT_THAT(reading, Not(HasSubstr("мм2")));
    // Busbar sizes (section 4) are written with the multiplication sign.
    if (n >= 4) {
        EXPECT_THAT(reading, HasSubstr("Медная шина 60×8 мм"));
        EXPECT_THAT(reading, Not(HasSubstr("60х8")));
    }
    EXPECT_THAT(reading, HasSubstr(circuit.Result.VerdictLine + "."));
    EXPECT_THAT(reading, HasSubstr("= " + circuit.Result.EndCurrentText + " / " +
                                   FormatGeneral(circuit.Result.OperatingCurrentA) + " ≈ "));
    EXPECT_THAT(reading, HasSubstr(c.Fuse ? "Аппарат защиты в начале линии: предохранитель;"
                                          : "Аппарат защиты в начале линии: автоматический "
                                            "выключатель;"));
    EXPECT_THAT(reading, HasSubstr("Рисунок 1 — Расчётная схема"));
    EXPECT_THAT(reading, HasSubstr("Страница 1 из "));
    for (int k = 1; k <= n; ++k) {
        const std::string current =
            k < n ? circuit.Result.SectionEndCurrentText[static_cast<std::size_t>(k - 1)]
                  : circuit.Result.EndCurrentText;
        EXPECT_THAT(reading, HasSubstr("Конец участка " + std::to_string(k) +
                                       (k == n ? " (конец линии) " : " ")))
            << k;
        EXPECT_THAT(reading, HasSubstr(" " + current + " ")) << k;
    }
    if (c.Picture) {
        EXPECT_TRUE(
            RunTool({"/usr/bin/pdftoppm", "-png", "-r", "110", "-f", "1", "-l", "1", "-singlefile",
                     pdf.string(),
                     (ArtifactDirectory / (std::string("report-") + c.Name + "-page1")).string()}));
    }

    // The drawing counts from the template's origin shape: across from the page's edge as the
    // shape says, down from where its paragraph lies under the title.
    const std::vector<DocumentShape> shapes = Office().DocumentShapes();
    const auto origin = std::find_if(shapes.begin(), shapes.end(), [](const DocumentShape& s) {
        return s.Name == "Начало координат";
    });
    ASSERT_NE(origin, shapes.end());
    const std::vector<DocumentLine> lines = Office().DocumentLines();
    const std::vector<TDiagramLine> expected = LineDiagramLines(n);
    ASSERT_EQ(lines.size(), expected.size());
    const double originX = origin->LeftPt;
    const double originY = lines[0].BeginYPt - expected[0].BeginY;
    EXPECT_GT(originY, 90.0);
    EXPECT_LT(originY, 130.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_NEAR(lines[i].BeginXPt, originX + expected[i].BeginX, 0.1);
        EXPECT_NEAR(lines[i].BeginYPt, originY + expected[i].BeginY, 0.1);
        EXPECT_NEAR(lines[i].EndXPt, originX + expected[i].EndX, 0.1);
        EXPECT_NEAR(lines[i].EndYPt, originY + expected[i].EndY, 0.1);
        EXPECT_TRUE(lines[i].AnchoredToPage);
        EXPECT_EQ(lines[i].AnchorPageNo, 1);
        // Within the text's width: five sections fit the page with its margins.
        EXPECT_GE(std::min(lines[i].BeginXPt, lines[i].EndXPt), TextLeftPt);
        EXPECT_LE(std::max(lines[i].BeginXPt, lines[i].EndXPt), TextRightPt);
    }

    // Each label where the plan put it, within the text's width and below the top margin.
    std::vector<DocumentShape> boxes;
    std::copy_if(shapes.begin(), shapes.end(), std::back_inserter(boxes),
                 [](const DocumentShape& s) { return s.Type == "com.sun.star.drawing.TextShape"; });
    const std::vector<TDiagramLabel> labels = LineDiagramLabels(circuit, n);
    ASSERT_EQ(boxes.size(), labels.size());
    constexpr double MarginPt = 28.3;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i].Text);
        EXPECT_EQ(boxes[i].Text, labels[i].Text);
        EXPECT_NEAR(boxes[i].LeftPt, originX + labels[i].Left, 0.1);
        EXPECT_NEAR(boxes[i].TopPt, originY + labels[i].Top, 0.1);
        EXPECT_NEAR(boxes[i].WidthPt, labels[i].Width, 0.1);
        EXPECT_NEAR(boxes[i].HeightPt, labels[i].Height, 0.1);
        EXPECT_GE(boxes[i].LeftPt, TextLeftPt);
        EXPECT_LE(boxes[i].LeftPt + boxes[i].WidthPt, TextRightPt);
        EXPECT_GE(boxes[i].TopPt, MarginPt);
        EXPECT_LE(boxes[i].TopPt + boxes[i].HeightPt, PageHeightPt / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportRunFilledReportTest,
                         ::testing::Values(TFilledReportCase{"n1", 1, false, true},
                                           TFilledReportCase{"n3", 3, false, false},
                                           TFilledReportCase{"n5", 5, false, true},
                                           TFilledReportCase{"fuse-n2", 2, true, false}),
                         [](const auto& testCase) {
                             std::string name = testCase.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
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
