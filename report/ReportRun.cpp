#include "ReportRun.h"

#include "LineDiagram.h"
#include "ReportPlan.h"
#include "WordAutomation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace viltar {

namespace {

constexpr std::string_view OfficeLostMessage =
    "Связь с LibreOffice потеряна во время формирования отчёта. Повторите формирование отчёта.";

std::string NoOfficeMessage(const std::string& officeExecutable)
{
    std::error_code error;
    if (!std::filesystem::exists(officeExecutable, error)) {
        return "Не удалось запустить LibreOffice Writer (" + officeExecutable +
               "). Установите пакет libreoffice-writer и повторите.";
    }
    // Installed, yet it did not start or did not answer in time.
    return "Не удалось запустить LibreOffice Writer (" + officeExecutable +
           "): программа не ответила. Повторите формирование отчёта.";
}

std::string TemplateNotOpenedMessage(const std::string& templatePath)
{
    return "Не удалось открыть шаблон отчёта: " + templatePath + ". Файл «" +
           std::string(ReportTemplateFileName) + "» должен лежать рядом с программой.";
}

std::string MissingPlaceholdersMessage(const std::vector<std::string>& placeholders)
{
    std::string list;
    for (const std::string& placeholder : placeholders) {
        list += (list.empty() ? "" : ", ") + placeholder;
    }
    if (placeholders.size() == 1) {
        return "В шаблоне отчёта не найдено поле: " + list + ". Отчёт сформирован без него.";
    }
    return "В шаблоне отчёта не найдены поля: " + list + ". Отчёт сформирован без них.";
}

// Makes the fills of one phase, moving the bar to each fill's position, and keeps the
// placeholders the template lacked (each once, in the order they were missed).
class TReportFiller
{
public:
    explicit TReportFiller(TReportRunWindow& window)
        : window_(window)
    {}

    // False when the office stopped answering; the remaining fills are not made.
    bool Fill(const std::vector<TReportFill>& fills)
    {
        for (const TReportFill& fill : fills) {
            const TFillResult result = FillPlaceholder(fill.Placeholder, fill.Value);
            if (result == TFillResult::OfficeLost) {
                return false;
            }
            if (result == TFillResult::NotFound &&
                std::find(missing_.begin(), missing_.end(), fill.Placeholder) == missing_.end()) {
                missing_.push_back(fill.Placeholder);
            }
            if (fill.ProgressPosition > position_) {
                window_.AdvanceProgress(fill.ProgressPosition - position_);
                position_ = fill.ProgressPosition;
            }
        }
        return true;
    }

    const std::vector<std::string>& Missing() const { return missing_; }

private:
    TReportRunWindow& window_;
    int position_ = 0;
    std::vector<std::string> missing_;
};

// An office that no longer answers has nothing left to show; letting go of it at once keeps
// the run short and makes the next run start a new office.
void EndWithOfficeLost(TReportRunWindow& window)
{
    window.FinishProgress();
    WordQuit();
    window.ShowReportMessage(std::string(OfficeLostMessage));
}

} // namespace

std::string ReportTemplatePath()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    if (error) {
        return std::string(ReportTemplateFileName);
    }
    return (executable.parent_path() / std::string(ReportTemplateFileName)).string();
}

TFillResult FillPlaceholder(const std::string& placeholder, const std::string& value)
{
    WordSelectionToStart();
    // A second attempt covers a transient refusal; a missing placeholder fails both.
    if (WordReplaceOnce(placeholder, value) || WordReplaceOnce(placeholder, value)) {
        return TFillResult::Filled;
    }
    // Moving the selection cannot fail while the office answers.
    return WordSelectionToStart() ? TFillResult::NotFound : TFillResult::OfficeLost;
}

void DrawLineDiagram(int sectionCount)
{
    for (const TDiagramLine& line : LineDiagramLines(sectionCount)) {
        std::string shapeName;
        WordAddLine(shapeName, line.BeginX, line.BeginY, line.EndX, line.EndY);
    }
}

void DrawLineDiagramLabels(const TCircuitData& circuit, int sectionCount)
{
    for (const TDiagramLabel& label : LineDiagramLabels(circuit, sectionCount)) {
        std::string shapeName;
        WordAddTextBox(shapeName, label.Left, label.Top, label.Width, label.Height, label.Text);
    }
}

void RunWordReport(const TCircuitData& circuit, const TReportRunPlaces& places,
                   TReportRunWindow& window)
{
    window.StartProgress();
    if (!WordStart()) {
        window.FinishProgress();
        window.ShowReportMessage(NoOfficeMessage(places.OfficeExecutable));
        return;
    }
    WordSetVisible(false);
    if (!WordOpenDocument(places.TemplatePath)) {
        window.FinishProgress();
        // Nothing was opened: no hidden office may stay behind.
        WordQuit();
        window.ShowReportMessage(TemplateNotOpenedMessage(places.TemplatePath));
        return;
    }

    TReportFiller filler(window);
    bool officeAnswers = true;
    try {
        const int sectionCount = ReportSectionCount(circuit).value_or(0);
        bool diagramDrawn = false;
        for (const TFillBlock& block : ReportFillBlocks()) {
            const bool withSections = block.Condition == TFillCondition::WithSections;
            if (!officeAnswers || (withSections && sectionCount == 0)) {
                continue;
            }
            // Every text a block reads is read before its first fill, and before the diagram.
            const std::vector<TReportFill> fills = block.Fills(circuit, sectionCount);
            if (withSections && !diagramDrawn) {
                DrawLineDiagram(sectionCount);
                diagramDrawn = true;
            }
            officeAnswers = filler.Fill(fills);
        }
        if (officeAnswers && sectionCount > 0) {
            DrawLineDiagramLabels(circuit, sectionCount);
        }
    } catch (...) {
        // A half-filled hidden document is of no use to anyone.
        window.FinishProgress();
        WordCloseActiveDocument();
        WordQuit();
        throw;
    }

    if (!officeAnswers || !WordSetVisible(true)) {
        EndWithOfficeLost(window);
        return;
    }
    window.FinishProgress();
    if (!filler.Missing().empty()) {
        window.ShowReportMessage(MissingPlaceholdersMessage(filler.Missing()));
    }
}

} // namespace viltar
