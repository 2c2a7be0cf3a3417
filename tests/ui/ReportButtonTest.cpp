#include "GuiTestSupport.h"

#include "Automation.h"
#include "RecordingWordApplication.h"
#include "StandInTemplate.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit9.h"
#include "WordAutomation.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <string>

namespace viltar::test {
namespace {

const std::string TemplatePath = support::StandInTemplatePath();
const std::string OfficePath = "/opt/office/soffice";

// "Отчёт в Word" from the summary page, with the word processor replaced by the recording
// fake: the button drives the whole run through the progress window.
class ReportButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        automation::CoInitialize();
        form_ = CreateWindows();
        form_->SetReportPlaces({TemplatePath, OfficePath});
        ShowWindow(form_.get());
        DescribeOneSectionCircuit();
        MoveOverFreeSurface(Find<toolkit::TGroupBox>(form_.get(), QStringLiteral("GroupBox2")));
        Click(Button(QStringLiteral("Button3")));
        Click(Button(QStringLiteral("Button1")));
    }

    void TearDown() override
    {
        form_.reset();
        WordRelease();
        automation::CoUninitialize();
    }

    // What the lists, a confirmed section and the device dialog leave in the record: 400 kV·A
    // 6-10 kV Y/Y0, 100 m of PVC aluminium cable 120/120, breaker 16 A × 1.1 × 5, 15 mΩ.
    void DescribeOneSectionCircuit()
    {
        TCircuitData& circuit = form_->CircuitData();
        circuit.Transformer.PowerText = "400";
        circuit.Transformer.VoltageClassText = "6-10";
        circuit.Transformer.SchemeText = "Y/Y0";
        circuit.Transformer.ZtOver3Ohm = 0.065;
        TLineSection& section = circuit.Section(1);
        section = {"Кабель с ПВХ изоляцией",
                   "Алюминий",
                   "100",
                   "120",
                   "120",
                   "0,0506",
                   "1",
                   "1",
                   "0,0253",
                   "0,0253"};
        form_->ShowSections();
        circuit.Device = {"88", "Автомат. выкл.", "16", "1,1", "5"};
        form_->ShowDeviceRow();
        TypeText(Find<toolkit::TEdit>(form_.get(), QStringLiteral("Edit1")), QStringLiteral("15"));
    }

    QPushButton* Button(const QString& name) { return Find<QPushButton>(form_.get(), name); }
    TForm9* ProgressWindow() { return qobject_cast<TForm9*>(FindWindow(QStringLiteral("TForm9"))); }

    std::size_t CountCalls(const std::string& object, const std::string& member) const
    {
        return static_cast<std::size_t>(
            std::count_if(word_.Calls().begin(), word_.Calls().end(), [&](const auto& call) {
                return call.object == object && call.member == member;
            }));
    }

    fake::RecordingWordApplication word_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(ReportButtonTest, FillsTheTemplateAndShowsTheDocument)
{
    bool progressShownDuringRun = false;
    word_.SetExecuteAnswer([&](const std::string&) {
        progressShownDuringRun = progressShownDuringRun || ProgressWindow()->isVisible();
        return true;
    });

    ExpectNoMessageBox([&] { Click(Button(QStringLiteral("Button6"))); });

    const auto& calls = word_.Calls();
    ASSERT_FALSE(calls.empty());
    const auto open = std::find_if(calls.begin(), calls.end(),
                                   [](const auto& call) { return call.member == "Open"; });
    ASSERT_NE(open, calls.end());
    EXPECT_EQ(open->arguments.at(0).text, TemplatePath);
    EXPECT_EQ(CountCalls("Application.Selection", "InsertAfter"), 103u);
    EXPECT_EQ(CountCalls("Application.ActiveDocument.Shapes", "AddLine"), 8u);
    EXPECT_EQ(calls.back().member, "visible");
    EXPECT_EQ(calls.back().arguments.at(0).integer, -1);

    EXPECT_TRUE(progressShownDuringRun);
    EXPECT_FALSE(ProgressWindow()->isVisible());
    EXPECT_EQ(Find<QProgressBar>(ProgressWindow(), QStringLiteral("ProgressBar1"))->value(), 100);
}

// The progress window is on screen, painted and saying what the run waits for before the
// office is started, which may take long.
TEST_F(ReportButtonTest, TheProgressIsOnScreenBeforeTheOfficeStarts)
{
    bool shown = false;
    bool exposed = false;
    QString status;
    automation::RegisterClass("Word.Application", [&]() -> std::shared_ptr<automation::IDispatch> {
        TForm9* progress = ProgressWindow();
        shown = progress->isVisible();
        exposed = progress->windowHandle() != nullptr && progress->windowHandle()->isExposed();
        status = Find<QLabel>(progress, QStringLiteral("Label1"))->text();
        throw std::runtime_error("нет офиса");
    });

    ExpectOneMessageBox([&] { Click(Button(QStringLiteral("Button6"))); });

    EXPECT_TRUE(shown);
    EXPECT_TRUE(exposed);
    EXPECT_EQ(status, QStringLiteral("Запуск LibreOffice…"));
    EXPECT_FALSE(ProgressWindow()->isVisible());
}

// A click on "Отчёт в Word" that reaches the button while a run is going starts nothing.
TEST_F(ReportButtonTest, ASecondClickDuringARunStartsNoOtherRun)
{
    int executes = 0;
    word_.SetExecuteAnswer([&](const std::string&) {
        if (++executes == 1) {
            Click(Button(QStringLiteral("Button6")));
        }
        return true;
    });

    ExpectNoMessageBox([&] { Click(Button(QStringLiteral("Button6"))); });

    EXPECT_EQ(word_.ApplicationsCreated(), 1);
    EXPECT_EQ(CountCalls("Application.Selection", "InsertAfter"), 103u);
    EXPECT_FALSE(ProgressWindow()->isVisible());
}

TEST_F(ReportButtonTest, WithoutAnOfficeSaysWhatIsMissing)
{
    word_.FailCreation();

    const TMessageBoxSeen box =
        ExpectOneMessageBox([&] { Click(Button(QStringLiteral("Button6"))); });

    EXPECT_TRUE(box.Text.contains(QString::fromStdString(OfficePath))) << box.Text.toStdString();
    EXPECT_TRUE(box.Text.contains(QStringLiteral("libreoffice-writer"))) << box.Text.toStdString();
    EXPECT_FALSE(ProgressWindow()->isVisible());
    EXPECT_TRUE(word_.Calls().empty());
}

TEST_F(ReportButtonTest, AConversionErrorIsReportedAndTheHiddenDocumentClosed)
{
    // A section whose only confirmation failed on its length has no codes yet.
    form_->CircuitData().Section(1).KindCodeText.clear();

    const TMessageBoxSeen box =
        ExpectOneMessageBox([&] { Click(Button(QStringLiteral("Button6"))); });

    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_TRUE(box.Text.contains(QStringLiteral("«»"))) << box.Text.toStdString();
    EXPECT_FALSE(ProgressWindow()->isVisible());
    EXPECT_EQ(CountCalls("Application.ActiveDocument", "Close"), 1u);
    EXPECT_EQ(CountCalls("Application", "Quit"), 1u);
    // The common fills were made before the section texts were read.
    EXPECT_EQ(CountCalls("Application.Selection", "InsertAfter"), 13u);
}

} // namespace
} // namespace viltar::test

int main(int argc, char** argv)
{
    return viltar::test::RunGuiTests(argc, argv);
}
