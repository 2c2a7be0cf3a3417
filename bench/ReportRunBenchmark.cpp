// The report run for the five-section benchmark circuit against a real headless LibreOffice
// with a private profile, and the template built next to the program (Отчёт.doc).
//
// Each round times, with the same profile, (a) the office started and the template opened the
// way the run does it (WordStart, hidden, WordOpenDocument), then quit, and (b) the whole
// RunWordReport with a progress window that does nothing; its phases are marked by a thin
// layer over "Word.Application" that notes when the object was created, when Documents.Open
// returned and when the document was made visible. After each round the office is ended.
// A first, untimed start creates the profile. Prints the medians beside the targets.
//
// Usage: viltar_bench_report [rounds] [--members]   (default 5 rounds; --members also prints
// the calls and time of each member of "Word.Application" between the open and the show)

#include "BenchDriver.h"
#include "BenchReport.h"
#include "OfficeSandbox.h"

#include "Automation.h"
#include "NumberText.h"
#include "ReportPlan.h"
#include "ReportRun.h"
#include "Unit1.h"
#include "WordAutomation.h"
#include "WriterApplication.h"
#include "toolkit/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace viltar::bench {
namespace {

using Clock = std::chrono::steady_clock;
using automation::IDispatch;
using automation::Variant;

constexpr double MaxFillsSeconds = 1.0;
constexpr double MaxRunRatio = 1.5;
// The template's fixed 103 fills and the extra ones of the fill plan's table.
int ExpectedFills()
{
    int fills = 0;
    for (const TFillBlock& block : ReportFillBlocks()) {
        for (const TPlaceholderUse& use : block.Placeholders) {
            fills += use.Fills;
        }
    }
    return fills;
}
constexpr int ExpectedLines = 6 * SectionCount + 2;

// What the layer over "Word.Application" saw in one run.
struct TTimeline
{
    std::optional<Clock::time_point> Created;
    std::optional<Clock::time_point> Opened;
    std::optional<Clock::time_point> ShowStarted;
    int FillsFound = 0;
    int LinesAdded = 0;
    // Calls and time of each member between the open and the show ("Find get", "Execute …").
    std::map<std::string, std::pair<int, Clock::duration>> Members;
};

const char* CallKind(unsigned flags)
{
    if ((flags & automation::DispatchPropertyPut) != 0) {
        return "присваивание";
    }
    return (flags & automation::DispatchMethod) != 0 ? "вызов" : "чтение";
}

// Passes every call on to the real object and wraps every object it hands out.
class TTimingDispatch final : public IDispatch
{
public:
    TTimingDispatch(std::shared_ptr<IDispatch> inner, std::shared_ptr<TTimeline> timeline)
        : inner_(std::move(inner))
        , timeline_(std::move(timeline))
    {}

    automation::DispId GetIDOfName(std::u16string_view name) override
    {
        const automation::DispId id = inner_->GetIDOfName(name);
        names_.insert_or_assign(id, std::u16string(name));
        return id;
    }

    Variant Invoke(automation::DispId member, unsigned flags, std::span<Variant> arguments,
                   std::span<const automation::DispId> namedArguments) override
    {
        const auto named = names_.find(member);
        const std::u16string_view name =
            named != names_.end() ? std::u16string_view(named->second) : std::u16string_view();
        const bool put = (flags & automation::DispatchPropertyPut) != 0;
        if (put && automation::SameMemberName(name, u"Visible") && arguments.size() == 1 &&
            arguments[0].GetKind() == Variant::Kind::Bool && arguments[0].AsBool() &&
            !timeline_->ShowStarted) {
            timeline_->ShowStarted = Clock::now();
        }
        const Clock::time_point start = Clock::now();
        Variant result = inner_->Invoke(member, flags, arguments, namedArguments);
        if (timeline_->Opened && !timeline_->ShowStarted) {
            auto& [calls, time] =
                timeline_->Members[automation::ToUtf8(name) + " (" + CallKind(flags) + ")"];
            ++calls;
            time += Clock::now() - start;
        }
        if (automation::SameMemberName(name, u"Open")) {
            timeline_->Opened = Clock::now();
        } else if (automation::SameMemberName(name, u"Execute") &&
                   result.GetKind() == Variant::Kind::Bool && result.AsBool()) {
            ++timeline_->FillsFound;
        } else if (automation::SameMemberName(name, u"AddLine")) {
            ++timeline_->LinesAdded;
        }
        if (result.GetKind() == Variant::Kind::Dispatch && result.DispatchValue()) {
            return Variant::FromDispatch(
                std::make_shared<TTimingDispatch>(result.DispatchValue(), timeline_));
        }
        return result;
    }

private:
    std::shared_ptr<IDispatch> inner_;
    std::shared_ptr<TTimeline> timeline_;
    std::map<automation::DispId, std::u16string> names_;
};

class TSilentProgressWindow final : public TReportRunWindow
{
public:
    void StartProgress() override {}
    void AdvanceProgress(int) override {}
    void ShowProgressStatus(const std::string&) override {}
    void FinishProgress() override {}
    void ShowReportMessage(const std::string& text) override { Messages.push_back(text); }

    std::vector<std::string> Messages;
};

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Milliseconds(double seconds)
{
    return FormatFigure(seconds * 1000.0) + " мс";
}

class TReportBenchmark
{
public:
    TReportBenchmark(TOfficeSandbox& sandbox, TCircuitData circuit)
        : sandbox_(sandbox)
        , circuit_(std::move(circuit))
        , places_{ReportTemplatePath(), writer::WriterOptions{}.OfficeExecutable}
    {
        if (!std::filesystem::exists(places_.TemplatePath)) {
            Fail("the template " + places_.TemplatePath + " has not been built");
        }
    }

    // Start and open as the run does them, then quit; the seconds until the template was open.
    double StartAndOpen()
    {
        const std::shared_ptr<TTimeline> timeline = Register();
        const Clock::time_point start = Clock::now();
        const bool opened =
            WordStart() && WordSetVisible(false) && WordOpenDocument(places_.TemplatePath);
        const Clock::time_point end = Clock::now();
        WordQuit();
        EndOffice();
        if (!opened || !timeline->Opened) {
            Fail("the office did not start or did not open " + places_.TemplatePath);
        }
        return Seconds(end - start);
    }

    struct TRunTimes
    {
        double StartSeconds;
        double OpenSeconds;
        double FillsSeconds;
        double ShowSeconds;
        double WholeSeconds;
    };

    TRunTimes ReportRun()
    {
        const std::shared_ptr<TTimeline> timeline = Register();
        TSilentProgressWindow window;
        const Clock::time_point start = Clock::now();
        try {
            RunWordReport(circuit_, places_, window);
        } catch (...) {
            EndOffice();
            throw;
        }
        const Clock::time_point end = Clock::now();
        WordRelease();
        EndOffice();
        if (!window.Messages.empty()) {
            Fail("the report run ended with the message: " + window.Messages.front());
        }
        if (!timeline->Created || !timeline->Opened || !timeline->ShowStarted) {
            Fail("the report run did not start, open and show the document");
        }
        if (timeline->FillsFound != ExpectedFills() || timeline->LinesAdded != ExpectedLines) {
            Fail("the report run made " + std::to_string(timeline->FillsFound) + " fills and " +
                 std::to_string(timeline->LinesAdded) + " lines");
        }
        for (const auto& [member, record] : timeline->Members) {
            auto& [calls, time] = members_[member];
            calls += record.first;
            time += record.second;
        }
        ++reportRuns_;
        return {Seconds(*timeline->Created - start),
                Seconds(*timeline->Opened - *timeline->Created),
                Seconds(*timeline->ShowStarted - *timeline->Opened),
                Seconds(end - *timeline->ShowStarted), Seconds(end - start)};
    }

    bool EveryOfficeEndedOnRequest() const { return signalsNeeded_ == 0; }

    // Where the time between the open and the show goes, per run, the costliest first.
    void PrintMembers() const
    {
        std::vector<std::pair<std::string, std::pair<int, Clock::duration>>> members(
            members_.begin(), members_.end());
        std::sort(members.begin(), members.end(),
                  [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        for (const auto& [member, record] : members) {
            const double perRun = Seconds(record.second) / reportRuns_;
            std::printf("  %s: %d за прогон, %s, %s на вызов\n", member.c_str(),
                        record.first / reportRuns_, Milliseconds(perRun).c_str(),
                        (FormatFigure(perRun * 1e6 * reportRuns_ / record.first) + " мкс").c_str());
        }
    }

private:
    std::shared_ptr<TTimeline> Register()
    {
        writer::WriterOptions options;
        options.ProfileDirectory = sandbox_.ProfileDirectory().string();
        options.PipeName = sandbox_.NewPipeName();
        options.Headless = true;
        pipeName_ = options.PipeName;
        auto timeline = std::make_shared<TTimeline>();
        automation::RegisterClass(writer::WordApplicationProgId, [options, timeline] {
            if (TOfficeSandbox::IsInterrupted()) {
                throw automation::EAutomationError("the benchmark is being interrupted");
            }
            std::shared_ptr<IDispatch> application = writer::CreateWordApplication(options);
            timeline->Created = Clock::now();
            return std::make_shared<TTimingDispatch>(std::move(application), timeline);
        });
        return timeline;
    }

    void EndOffice()
    {
        if (!sandbox_.EndOffice(pipeName_)) {
            ++signalsNeeded_;
        }
    }

    TOfficeSandbox& sandbox_;
    TCircuitData circuit_;
    TReportRunPlaces places_;
    std::string pipeName_;
    int signalsNeeded_ = 0;
    std::map<std::string, std::pair<int, Clock::duration>> members_;
    int reportRuns_ = 0;
};

// The benchmark circuit as the windows leave it after "Расчёт".
TCircuitData CalculatedCircuit()
{
    return CalculatedMainWindow()->CircuitData();
}

int Run(TOfficeSandbox& sandbox, int rounds, bool printMembers, int argc, char** argv)
{
    toolkit::TApplication application(argc, argv);
    SetDecimalSeparator(',');
    automation::CoInitialize();
    TReportBenchmark benchmark(sandbox, CalculatedCircuit());

    benchmark.StartAndOpen(); // creates the profile
    std::vector<double> baseline, start, open, fills, show, whole, ratio;
    for (int round = 0; round < rounds; ++round) {
        // Alternating order, so that neither side always meets a freshly ended office.
        double startAndOpen = 0;
        TReportBenchmark::TRunTimes run{};
        if (round % 2 == 0) {
            startAndOpen = benchmark.StartAndOpen();
            run = benchmark.ReportRun();
        } else {
            run = benchmark.ReportRun();
            startAndOpen = benchmark.StartAndOpen();
        }
        baseline.push_back(startAndOpen);
        start.push_back(run.StartSeconds);
        open.push_back(run.OpenSeconds);
        fills.push_back(run.FillsSeconds);
        show.push_back(run.ShowSeconds);
        whole.push_back(run.WholeSeconds);
        ratio.push_back(run.WholeSeconds / startAndOpen);
    }
    automation::UnregisterClass(writer::WordApplicationProgId);
    automation::CoUninitialize();

    const std::string roundsText = " (медиана " + std::to_string(rounds) + " прогонов)";
    PrintInformation("Отчёт: запуск офиса (WordStart)" + roundsText, Milliseconds(Median(start)));
    PrintInformation("Отчёт: открытие шаблона" + roundsText, Milliseconds(Median(open)));
    const bool fillsMet =
        PrintFigure("Отчёт: " + std::to_string(ExpectedFills()) + " заполнений и схема из " +
                        std::to_string(ExpectedLines) + " линий" + roundsText,
                    Milliseconds(Median(fills)), "≤ " + FormatLimit(MaxFillsSeconds) + " с",
                    Median(fills) <= MaxFillsSeconds);
    PrintInformation("Отчёт: показ документа" + roundsText, Milliseconds(Median(show)));
    PrintInformation("Отчёт: весь прогон RunWordReport" + roundsText, Milliseconds(Median(whole)));
    PrintInformation("Отчёт: запуск офиса и открытие шаблона отдельно" + roundsText,
                     Milliseconds(Median(baseline)));
    const bool ratioMet =
        PrintFigure("Отчёт: весь прогон / запуск офиса и открытие шаблона" + roundsText,
                    FormatDecimal(Median(ratio), 2), "≤ " + FormatLimit(MaxRunRatio),
                    Median(ratio) <= MaxRunRatio);
    if (printMembers) {
        std::printf("Отчёт: члены \"Word.Application\" между открытием и показом:\n");
        benchmark.PrintMembers();
    }
    if (!benchmark.EveryOfficeEndedOnRequest()) {
        std::fprintf(stderr, "замечание: офис пришлось завершать сигналом\n");
    }
    return fillsMet && ratioMet ? 0 : 1;
}

// The arguments, then the office sandbox (before any thread starts), then the run.
int RunInSandbox(int argc, char** argv)
{
    int rounds = 5;
    bool printMembers = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--members") {
            printMembers = true;
        } else if (argument.find_first_not_of("0123456789") == std::string::npos &&
                   std::atoi(argument.c_str()) > 0) {
            rounds = std::atoi(argument.c_str());
        } else {
            std::fprintf(stderr,
                         "использование: viltar_bench_report [число прогонов] [--members]\n");
            return 2;
        }
    }
    std::optional<TOfficeSandbox> sandbox;
    try {
        sandbox.emplace();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "замер не начат: %s\n", error.what());
        return 2;
    }
    return Run(*sandbox, rounds, printMembers, argc, argv);
}

} // namespace
} // namespace viltar::bench

int main(int argc, char** argv)
{
    return viltar::bench::BenchmarkMain(argc, argv, viltar::bench::RunInSandbox);
}
