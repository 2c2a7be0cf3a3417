#include "WriterApplication.h"

#include "OfficeProcess.h"
#include "UnoConnection.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/TextVerticalAdjust.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/util/theMacroExpander.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace viltar::writer {

namespace {

namespace uno = css::uno;
using automation::DispId;
using automation::EAutomationError;
using automation::Variant;

// How long an office this server started may take to end after terminate() before it is
// signalled, and how long the signals may take.
constexpr std::chrono::milliseconds OfficeExitWait{10000};
constexpr std::chrono::milliseconds SignalGrace{3000};

// Coordinates farther than this from the page are garbage, not a drawing.
constexpr double MaxCoordinatePt = 100000.0;
// Office's msoTextOrientationHorizontal, the only text box orientation served.
constexpr std::int32_t TextOrientationHorizontal = 1;
constexpr float LabelCharHeightPt = 8.0F;

[[noreturn]] void Fail(const std::string& message)
{
    throw EAutomationError("LibreOffice: " + message);
}

// One open document and the selection kept on it.
struct DocumentState
{
    uno::Reference<css::text::XTextDocument> Model;
    uno::Reference<css::text::XText> Body;
    // A model text range: a cursor at first, then each hit or each inserted text.
    uno::Reference<css::text::XTextRange> Selection;
    // Set by Delete: the next InsertAfter replaces the selected text with its own, which keeps
    // the selection's character formatting. Any other call deletes it first.
    bool PendingDelete = false;
    // The selection is StartCursor, collapsed at the body's start, and nothing moved it since.
    bool CollapsedAtBodyStart = false;
    // The last hit of Find; while it is the selection, the selection holds the (non-empty)
    // search text, which saves asking the office.
    uno::Reference<css::text::XTextRange> LastHit;
    // Made once per document, so that a fill or a line costs fewer round trips to the office.
    uno::Reference<css::text::XTextCursor> StartCursor;
    uno::Reference<css::util::XSearchable> Searchable;
    uno::Reference<css::util::XSearchDescriptor> Descriptor;
    std::u16string DescriptorText;
    uno::Reference<css::lang::XMultiServiceFactory> Factory;
    uno::Reference<css::drawing::XDrawPage> DrawPage;
    // Where the coordinates of new lines and text boxes count from, on page 1.
    css::awt::Point DrawingOrigin;
};

// A document may say where its drawing goes: the top-left corner of a shape named
// DrawingOriginName is where new lines and text boxes count their coordinates from, so the
// drawing follows the text it belongs to. Without one they count from the page's corner.
constexpr std::string_view DrawingOriginName = "Начало координат";

// Where a shape anchored in the text lies on page 1: across as its position says (counted from
// the page's edge), down as the layout placed it. The layout counts from its own origin, off
// the page by the same border across and down; it keeps a shape's box inside the page across.
css::awt::Point PagePositionOf(const uno::Reference<css::drawing::XShape>& shape)
{
    const css::awt::Point position = shape->getPosition();
    css::awt::Rectangle bounds;
    uno::Reference<css::beans::XPropertySet>(shape, uno::UNO_QUERY_THROW)
        ->getPropertyValue("BoundRect") >>= bounds;
    const sal_Int32 border = bounds.X - std::max<sal_Int32>(position.X, 0);
    return css::awt::Point(position.X, bounds.Y - border);
}

css::awt::Point DrawingOriginOf(const uno::Reference<css::drawing::XDrawPage>& drawPage)
{
    const rtl::OUString name = ToOUString(DrawingOriginName);
    for (sal_Int32 i = 0; i < drawPage->getCount(); ++i) {
        const uno::Reference<css::drawing::XShape> shape(drawPage->getByIndex(i), uno::UNO_QUERY);
        const uno::Reference<css::container::XNamed> named(shape, uno::UNO_QUERY);
        if (named.is() && named->getName() == name) {
            return PagePositionOf(shape);
        }
    }
    return {};
}

// Replaces the text of a range through a cursor over it, which keeps the character formatting
// of the range's start and afterwards spans the new text: the new selection.
uno::Reference<css::text::XTextRange>
ReplaceText(const uno::Reference<css::text::XTextRange>& range, std::u16string_view value)
{
    // A search hit is such a cursor already.
    if (const uno::Reference<css::text::XTextCursor> hit(range, uno::UNO_QUERY); hit.is()) {
        hit->setString(ToOUString(value));
        return range;
    }
    const uno::Reference<css::text::XTextCursor> cursor =
        range->getText()->createTextCursorByRange(range);
    cursor->setString(ToOUString(value));
    return cursor.get();
}

// The state shared by an Application and every object obtained from it; the office is let go
// when the last of them is released.
class Session
{
public:
    explicit Session(const WriterOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // EAutomationError once the office has been let go.
    void RequireConnected() const;
    void SettlePendingDelete();

    std::shared_ptr<DocumentState> Open(const std::u16string& path);
    std::shared_ptr<DocumentState> ActiveDocument() const;
    void Close(const std::shared_ptr<DocumentState>& document);
    void Show();
    void Quit();

    std::u16string FindText;
    bool FindForward = true;

private:
    void CloseAllDocuments() noexcept;
    bool MayEndOffice() const;
    bool OtherComponentsOpen() const;
    void EndOwnOffice() noexcept;
    void LetGo() noexcept;

    std::unique_ptr<OfficeProcess> process_;
    std::shared_ptr<OfficeLink> link_;
    uno::Reference<css::frame::XDesktop2> desktop_;
    std::vector<std::shared_ptr<DocumentState>> documents_;
    // Whether the office we talk to is the process we spawned (not one it handed over to).
    bool ownsOffice_ = false;
    bool released_ = false;
};

Session::Session(const WriterOptions& options)
{
    OfficeLaunch launch;
    launch.Executable = options.OfficeExecutable;
    launch.ProfileDirectory = options.ProfileDirectory;
    launch.PipeName = options.PipeName.empty() ? MakeUniquePipeName() : options.PipeName;
    launch.Headless = options.Headless.value_or(NoDisplay());
    launch.Token = MakeUniquePipeName();
    if (!launch.ProfileDirectory.empty()) {
        launch.ProfileDirectory = std::filesystem::absolute(launch.ProfileDirectory).string();
    }

    process_ = std::make_unique<OfficeProcess>(launch);
    try {
        const auto deadline = std::chrono::steady_clock::now() + options.ConnectTimeout;
        // A launcher that ended with success handed its arguments to an office already running
        // on this profile: that office opens our pipe, so keep trying.
        link_ = ConnectToOffice(launch.PipeName, deadline, [this]() -> std::string {
            const std::optional<int> status = process_->WaitStatus();
            if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)) {
                return {};
            }
            return "процесс офиса завершился (состояние " + std::to_string(*status) + ")";
        });
        desktop_ = css::frame::Desktop::create(link_->OfficeContext());
        const rtl::OUString token =
            css::util::theMacroExpander::get(link_->OfficeContext())
                ->expandMacros(ToOUString(std::string("$") + OfficeTokenVariable));
        ownsOffice_ = token == ToOUString(launch.Token);
        link_->ChangeApplications(+1);
    } catch (...) {
        desktop_.clear();
        link_.reset();
        // Our own launcher still running here is an office that never answered.
        process_->EndProcessGroup(SignalGrace);
        try {
            throw;
        } catch (const uno::Exception& error) {
            Fail("не удалось подключиться к офису: " + MessageOf(error));
        }
    }
}

Session::~Session()
{
    // Documents that were never shown are of no use to anyone once released.
    if (!released_) {
        Quit();
    }
}

void Session::RequireConnected() const
{
    if (released_) {
        Fail("объект отпустил офис и больше не принимает вызовов");
    }
}

void Session::SettlePendingDelete()
{
    for (const std::shared_ptr<DocumentState>& document : documents_) {
        if (document->PendingDelete) {
            document->PendingDelete = false;
            document->Selection = ReplaceText(document->Selection, {});
            document->CollapsedAtBodyStart = false;
        }
    }
}

namespace {

// A text document is its own model (XTextDocument derives from XModel).
bool IsPlainTextImport(const uno::Reference<css::text::XTextDocument>& document)
{
    const uno::Sequence<css::beans::PropertyValue> arguments = document->getArgs();
    for (sal_Int32 i = 0; i < arguments.getLength(); ++i) {
        rtl::OUString filter;
        if (arguments[i].Name == "FilterName" && (arguments[i].Value >>= filter)) {
            return filter == "Text" || filter.startsWith("Text (encoded)");
        }
    }
    return false;
}

} // namespace

std::shared_ptr<DocumentState> Session::Open(const std::u16string& path)
{
    const std::string pathUtf8 = automation::ToUtf8(path);
    const rtl::OUString url = FileUrlFromSystemPath(pathUtf8);
    // A new untitled document based on the file: the file itself is never locked or written.
    // Without an interaction handler, load problems raise instead of asking.
    const css::beans::PropertyValue properties[] = {
        Property("Hidden", uno::Any(true)),
        Property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        Property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
        Property("AsTemplate", uno::Any(true)),
    };
    uno::Reference<css::lang::XComponent> component;
    try {
        component = desktop_->loadComponentFromURL(
            url, "_blank", 0,
            uno::Sequence<css::beans::PropertyValue>(properties, std::size(properties)));
    } catch (const uno::Exception& error) {
        Fail("не удалось открыть «" + pathUtf8 + "»: " + MessageOf(error));
    }
    if (!component.is()) {
        Fail("не удалось открыть «" + pathUtf8 + "»");
    }
    uno::Reference<css::text::XTextDocument> model(component, uno::UNO_QUERY);
    const auto closeUnsaved = [&component] {
        try {
            uno::Reference<css::util::XCloseable>(component, uno::UNO_QUERY_THROW)->close(true);
        } catch (const uno::Exception&) {
            component->dispose();
        }
    };
    if (!model.is()) {
        closeUnsaved();
        Fail("«" + pathUtf8 + "» не текстовый документ");
    }
    // LibreOffice reads a file it recognises as nothing else as plain text; a document that
    // holds such bytes is no document at all.
    if (IsPlainTextImport(model)) {
        closeUnsaved();
        Fail("«" + pathUtf8 + "» не документ: LibreOffice прочёл его как простой текст");
    }
    auto document = std::make_shared<DocumentState>();
    document->Model = model;
    document->Body = model->getText();
    document->StartCursor = document->Body->createTextCursorByRange(document->Body->getStart());
    document->Selection = document->StartCursor.get();
    document->CollapsedAtBodyStart = true;
    // No view or layout updates while the hidden document is filled; showing unlocks.
    model->lockControllers();
    documents_.push_back(document);
    return document;
}

std::shared_ptr<DocumentState> Session::ActiveDocument() const
{
    if (documents_.empty()) {
        Fail("нет открытого документа");
    }
    return documents_.back();
}

void Session::Close(const std::shared_ptr<DocumentState>& document)
{
    const auto found = std::find(documents_.begin(), documents_.end(), document);
    if (found == documents_.end()) {
        Fail("документ уже закрыт");
    }
    documents_.erase(found);
    uno::Reference<css::util::XCloseable>(document->Model, uno::UNO_QUERY_THROW)->close(true);
}

void Session::Show()
{
    for (const std::shared_ptr<DocumentState>& document : documents_) {
        const uno::Reference<css::text::XTextDocument>& model = document->Model;
        while (model->hasControllersLocked()) {
            model->unlockControllers();
        }
        const uno::Reference<css::frame::XController> controller =
            document->Model->getCurrentController();
        if (!controller.is()) {
            continue;
        }
        const uno::Reference<css::frame::XFrame> frame = controller->getFrame();
        if (!frame.is()) {
            continue;
        }
        if (const uno::Reference<css::awt::XWindow> window = frame->getContainerWindow();
            window.is()) {
            window->setVisible(true);
        }
        frame->activate();
    }
    // The document now belongs to the user; an open bridge would keep the office alive after
    // the user closes its window.
    LetGo();
}

void Session::Quit()
{
    CloseAllDocuments();
    if (MayEndOffice()) {
        EndOwnOffice();
    }
    LetGo();
}

void Session::CloseAllDocuments() noexcept
{
    while (!documents_.empty()) {
        const std::shared_ptr<DocumentState> document = documents_.back();
        documents_.pop_back();
        try {
            uno::Reference<css::util::XCloseable>(document->Model, uno::UNO_QUERY_THROW)
                ->close(true);
        } catch (...) {
            // A dead office has closed it already; a veto leaves it to its owner.
        }
    }
}

bool Session::MayEndOffice() const
{
    // Another Application on the same office may be about to open its document.
    return ownsOffice_ && link_->ChangeApplications(0) == 1 && !OtherComponentsOpen();
}

bool Session::OtherComponentsOpen() const
{
    try {
        const uno::Reference<css::container::XEnumeration> components =
            desktop_->getComponents()->createEnumeration();
        return components->hasMoreElements();
    } catch (...) {
        return true;
    }
}

void Session::EndOwnOffice() noexcept
{
    try {
        desktop_->terminate();
    } catch (...) {
        // The office often closes the bridge while answering.
    }
    LetGo();
    if (!process_->WaitForExit(OfficeExitWait)) {
        process_->EndProcessGroup(SignalGrace);
    }
}

void Session::LetGo() noexcept
{
    documents_.clear();
    desktop_.clear();
    // Closes the bridge unless another Application still talks to this office through it.
    if (link_) {
        link_->ChangeApplications(-1);
        link_.reset();
    }
    released_ = true;
}

// Checks of the calling convention.
void RequireGet(unsigned flags, std::span<Variant> arguments)
{
    if ((flags & (automation::DispatchPropertyGet | automation::DispatchMethod)) == 0) {
        Fail("свойство доступно только для чтения");
    }
    if (!arguments.empty()) {
        Fail("свойство не принимает аргументов");
    }
}

const Variant& RequirePut(unsigned flags, std::span<Variant> arguments,
                          std::span<const DispId> namedArguments)
{
    if ((flags & automation::DispatchPropertyPut) == 0 || arguments.size() != 1 ||
        namedArguments.size() != 1 || namedArguments[0] != automation::DispIdPropertyPut) {
        Fail("ожидалось присваивание свойству одного значения");
    }
    return arguments[0];
}

void RequireMethod(unsigned flags, std::span<Variant> arguments, std::size_t count)
{
    if ((flags & automation::DispatchMethod) == 0) {
        Fail("член вызывается как метод");
    }
    if (arguments.size() != count) {
        Fail("метод ожидает аргументов: " + std::to_string(count));
    }
}

std::int32_t IntegerArgument(const Variant& value)
{
    switch (value.GetKind()) {
    case Variant::Kind::Int32:
        return value.Int32Value();
    case Variant::Kind::Bool:
        return value.BoolValue();
    default:
        Fail("ожидалось целое число");
    }
}

void RequireDoNotSave(const Variant& value)
{
    if (IntegerArgument(value) != 0) {
        Fail("поддерживается только закрытие без сохранения (0)");
    }
}

sal_Int32 HundredthsMmFromPoints(double points)
{
    if (!std::isfinite(points) || std::fabs(points) > MaxCoordinatePt) {
        Fail("недопустимая координата");
    }
    return static_cast<sal_Int32>(std::lround(points * 2540.0 / 72.0));
}

// Hits outside the body (headers, footers, frames, notes) are not accepted: the search never
// comes back into the body once it has left it. The body text takes ranges in the cells of its
// tables as its own, and refuses the others.
bool InBodyText(const uno::Reference<css::text::XText>& body,
                const uno::Reference<css::text::XTextRange>& range)
{
    if (range->getText() == body) {
        return true;
    }
    try {
        uno::Reference<css::text::XTextRangeCompare>(body, uno::UNO_QUERY_THROW)
            ->compareRegionStarts(body->getStart(), range);
        return true;
    } catch (const css::lang::IllegalArgumentException&) {
        return false;
    }
}

struct Member
{
    std::u16string_view Name;
    DispId Id;
};

class AutomationObject : public automation::IDispatch
{
public:
    DispId GetIDOfName(std::u16string_view name) override
    {
        for (const Member& member : members_) {
            if (automation::SameMemberName(member.Name, name)) {
                return member.Id;
            }
        }
        Fail("неизвестный член «" + automation::ToUtf8(name) + "»");
    }

    Variant Invoke(DispId member, unsigned flags, std::span<Variant> arguments,
                   std::span<const DispId> namedArguments) override
    {
        try {
            session_->RequireConnected();
            if (TouchesDocument(member)) {
                session_->SettlePendingDelete();
            }
            return Call(member, flags, arguments, namedArguments);
        } catch (const EAutomationError&) {
            throw;
        } catch (const uno::Exception& error) {
            Fail("ошибка офиса: " + MessageOf(error));
        } catch (const std::exception& error) {
            Fail(error.what());
        } catch (...) {
            Fail("неизвестная ошибка офиса");
        }
    }

protected:
    AutomationObject(std::shared_ptr<Session> session, std::span<const Member> members)
        : session_(std::move(session))
        , members_(members)
    {}

    virtual Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                         std::span<const DispId> namedArguments) = 0;
    // Whether the member reads or changes a document or the selection: a pending delete is
    // carried out before it. Getting the objects on the way to InsertAfter is not.
    virtual bool TouchesDocument(DispId member) const = 0;

    [[noreturn]] static void Unknown() { Fail("неизвестный член"); }

    std::shared_ptr<Session> session_;

private:
    std::span<const Member> members_;
};

// The text of a text box: TextFrame.TextRange.Text.
class TextRange final : public AutomationObject
{
public:
    TextRange(std::shared_ptr<Session> session, uno::Reference<css::drawing::XShape> shape)
        : AutomationObject(std::move(session), Members)
        , shape_(std::move(shape))
    {}

private:
    enum : DispId
    {
        TextId = 1
    };
    static constexpr Member Members[] = {{u"Text", TextId}};

    bool TouchesDocument(DispId) const override { return false; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId> namedArguments) override
    {
        if (member != TextId) {
            Unknown();
        }
        const uno::Reference<css::text::XTextRange> text(shape_, uno::UNO_QUERY_THROW);
        if ((flags & automation::DispatchPropertyPut) != 0) {
            text->setString(ToOUString(RequirePut(flags, arguments, namedArguments).AsText()));
            // New text takes the office's defaults: the label's size and centring again.
            const uno::Reference<css::beans::XPropertySet> properties(shape_, uno::UNO_QUERY_THROW);
            properties->setPropertyValue("CharHeight", uno::Any(LabelCharHeightPt));
            properties->setPropertyValue("ParaAdjust",
                                         uno::Any(sal_Int16(css::style::ParagraphAdjust_CENTER)));
            return {};
        }
        RequireGet(flags, arguments);
        text_ = ToU16String(text->getString());
        return Variant::FromTextRef(&text_);
    }

    uno::Reference<css::drawing::XShape> shape_;
    std::u16string text_;
};

class TextFrame final : public AutomationObject
{
public:
    TextFrame(std::shared_ptr<Session> session, uno::Reference<css::drawing::XShape> shape)
        : AutomationObject(std::move(session), Members)
        , shape_(std::move(shape))
    {}

private:
    enum : DispId
    {
        TextRangeId = 1
    };
    static constexpr Member Members[] = {{u"TextRange", TextRangeId}};

    bool TouchesDocument(DispId) const override { return false; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId>) override
    {
        if (member != TextRangeId) {
            Unknown();
        }
        RequireGet(flags, arguments);
        return Variant::FromDispatch(std::make_shared<TextRange>(session_, shape_));
    }

    uno::Reference<css::drawing::XShape> shape_;
};

class Shape final : public AutomationObject
{
public:
    Shape(std::shared_ptr<Session> session, uno::Reference<css::drawing::XShape> shape)
        : AutomationObject(std::move(session), Members)
        , shape_(std::move(shape))
    {}

private:
    enum : DispId
    {
        NameId = 1,
        TextFrameId
    };
    static constexpr Member Members[] = {{u"Name", NameId}, {u"TextFrame", TextFrameId}};

    bool TouchesDocument(DispId) const override { return false; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId>) override
    {
        if (member == TextFrameId) {
            RequireGet(flags, arguments);
            return Variant::FromDispatch(std::make_shared<TextFrame>(session_, shape_));
        }
        if (member != NameId) {
            Unknown();
        }
        RequireGet(flags, arguments);
        // The answer refers to this object's copy, which lives as long as the shape object.
        name_ = ToU16String(
            uno::Reference<css::container::XNamed>(shape_, uno::UNO_QUERY_THROW)->getName());
        return Variant::FromTextRef(&name_);
    }

    uno::Reference<css::drawing::XShape> shape_;
    std::u16string name_;
};

class Shapes final : public AutomationObject
{
public:
    Shapes(std::shared_ptr<Session> session, std::shared_ptr<DocumentState> document)
        : AutomationObject(std::move(session), Members)
        , document_(std::move(document))
    {}

private:
    enum : DispId
    {
        AddLineId = 1,
        AddTextboxId
    };
    static constexpr Member Members[] = {{u"AddLine", AddLineId}, {u"AddTextbox", AddTextboxId}};

    bool TouchesDocument(DispId) const override { return true; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId>) override
    {
        if (member == AddTextboxId) {
            return AddTextbox(flags, arguments);
        }
        if (member != AddLineId) {
            Unknown();
        }
        RequireMethod(flags, arguments, 4);
        const css::awt::Point beginPt(HundredthsMmFromPoints(arguments[0].AsDouble()),
                                      HundredthsMmFromPoints(arguments[1].AsDouble()));
        const css::awt::Point endPt(HundredthsMmFromPoints(arguments[2].AsDouble()),
                                    HundredthsMmFromPoints(arguments[3].AsDouble()));

        PrepareDrawing();
        const css::awt::Point begin = OnPage(beginPt);
        const css::awt::Point end = OnPage(endPt);
        // In this order, or the line lands offset or shrinks to a dot.
        const uno::Reference<css::drawing::XShape> shape(
            document_->Factory->createInstance("com.sun.star.drawing.LineShape"),
            uno::UNO_QUERY_THROW);
        const uno::Reference<css::beans::XPropertySet> properties(shape, uno::UNO_QUERY_THROW);
        properties->setPropertyValue("AnchorType",
                                     uno::Any(css::text::TextContentAnchorType_AT_PAGE));
        document_->DrawPage->add(shape);
        properties->setPropertyValue("AnchorPageNo", uno::Any(sal_Int16(1)));
        const css::awt::Point points[] = {begin, end};
        const uno::Sequence<css::awt::Point> polygon(points, 2);
        properties->setPropertyValue(
            "PolyPolygon", uno::Any(uno::Sequence<uno::Sequence<css::awt::Point>>(&polygon, 1)));
        shape->setPosition(css::awt::Point(std::min(begin.X, end.X), std::min(begin.Y, end.Y)));
        properties->setPropertyValue("LineColor", uno::Any(sal_Int32(0)));
        return Variant::FromDispatch(std::make_shared<Shape>(session_, shape));
    }

    void PrepareDrawing()
    {
        if (document_->Factory.is()) {
            return;
        }
        document_->Factory.set(document_->Model, uno::UNO_QUERY_THROW);
        document_->DrawPage = DrawPageOf(document_->Model);
        document_->DrawingOrigin = DrawingOriginOf(document_->DrawPage);
    }

    css::awt::Point OnPage(const css::awt::Point& point) const
    {
        return css::awt::Point(point.X + document_->DrawingOrigin.X,
                               point.Y + document_->DrawingOrigin.Y);
    }

    // AddTextbox(orientation, left, top, width, height): a label of a drawing, anchored to the
    // page like the lines, without frame or fill, in 8 pt centred text.
    Variant AddTextbox(unsigned flags, std::span<Variant> arguments)
    {
        RequireMethod(flags, arguments, 5);
        if (IntegerArgument(arguments[0]) != TextOrientationHorizontal) {
            Fail("поддерживается только горизонтальная надпись (1)");
        }
        const css::awt::Point topLeft(HundredthsMmFromPoints(arguments[1].AsDouble()),
                                      HundredthsMmFromPoints(arguments[2].AsDouble()));
        const css::awt::Size size(HundredthsMmFromPoints(arguments[3].AsDouble()),
                                  HundredthsMmFromPoints(arguments[4].AsDouble()));
        if (size.Width <= 0 || size.Height <= 0) {
            Fail("недопустимый размер надписи");
        }
        PrepareDrawing();
        const css::awt::Point position = OnPage(topLeft);
        const uno::Reference<css::drawing::XShape> shape(
            document_->Factory->createInstance("com.sun.star.drawing.TextShape"),
            uno::UNO_QUERY_THROW);
        const uno::Reference<css::beans::XPropertySet> properties(shape, uno::UNO_QUERY_THROW);
        properties->setPropertyValue("AnchorType",
                                     uno::Any(css::text::TextContentAnchorType_AT_PAGE));
        document_->DrawPage->add(shape);
        properties->setPropertyValue("AnchorPageNo", uno::Any(sal_Int16(1)));
        shape->setSize(size);
        shape->setPosition(position);
        properties->setPropertyValue("TextAutoGrowHeight", uno::Any(false));
        properties->setPropertyValue("TextAutoGrowWidth", uno::Any(false));
        properties->setPropertyValue("LineStyle", uno::Any(css::drawing::LineStyle_NONE));
        properties->setPropertyValue("FillStyle", uno::Any(css::drawing::FillStyle_NONE));
        for (const char* distance :
             {"TextLeftDistance", "TextRightDistance", "TextUpperDistance", "TextLowerDistance"}) {
            properties->setPropertyValue(rtl::OUString::createFromAscii(distance),
                                         uno::Any(sal_Int32(0)));
        }
        properties->setPropertyValue("TextVerticalAdjust",
                                     uno::Any(css::drawing::TextVerticalAdjust_TOP));
        properties->setPropertyValue("ParaAdjust",
                                     uno::Any(sal_Int16(css::style::ParagraphAdjust_CENTER)));
        properties->setPropertyValue("CharHeight", uno::Any(LabelCharHeightPt));
        return Variant::FromDispatch(std::make_shared<Shape>(session_, shape));
    }

    std::shared_ptr<DocumentState> document_;
};

class Document final : public AutomationObject
{
public:
    Document(std::shared_ptr<Session> session, std::shared_ptr<DocumentState> document)
        : AutomationObject(std::move(session), Members)
        , document_(std::move(document))
    {}

private:
    enum : DispId
    {
        ShapesId = 1,
        CloseId
    };
    static constexpr Member Members[] = {{u"Shapes", ShapesId}, {u"Close", CloseId}};

    bool TouchesDocument(DispId member) const override { return member == CloseId; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId>) override
    {
        switch (member) {
        case ShapesId:
            RequireGet(flags, arguments);
            return Variant::FromDispatch(std::make_shared<Shapes>(session_, document_));
        case CloseId:
            RequireMethod(flags, arguments, 1);
            RequireDoNotSave(arguments[0]);
            session_->Close(document_);
            return {};
        default:
            Unknown();
        }
    }

    std::shared_ptr<DocumentState> document_;
};

class Documents final : public AutomationObject
{
public:
    explicit Documents(std::shared_ptr<Session> session)
        : AutomationObject(std::move(session), Members)
    {}

private:
    enum : DispId
    {
        OpenId = 1
    };
    static constexpr Member Members[] = {{u"Open", OpenId}};

    bool TouchesDocument(DispId) const override { return true; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId>) override
    {
        if (member != OpenId) {
            Unknown();
        }
        RequireMethod(flags, arguments, 1);
        return Variant::FromDispatch(
            std::make_shared<Document>(session_, session_->Open(arguments[0].AsText())));
    }
};

class Find final : public AutomationObject
{
public:
    explicit Find(std::shared_ptr<Session> session)
        : AutomationObject(std::move(session), Members)
    {}

private:
    enum : DispId
    {
        ForwardId = 1,
        TextId,
        ExecuteId
    };
    static constexpr Member Members[] = {
        {u"Forward", ForwardId}, {u"Text", TextId}, {u"Execute", ExecuteId}};

    bool TouchesDocument(DispId member) const override { return member == ExecuteId; }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId> namedArguments) override
    {
        const bool put = (flags & automation::DispatchPropertyPut) != 0;
        switch (member) {
        case ForwardId:
            if (put) {
                session_->FindForward = RequirePut(flags, arguments, namedArguments).AsBool();
                return {};
            }
            RequireGet(flags, arguments);
            return Variant::FromBool(session_->FindForward);
        case TextId:
            if (put) {
                session_->FindText = RequirePut(flags, arguments, namedArguments).AsText();
                return {};
            }
            RequireGet(flags, arguments);
            text_ = session_->FindText;
            return Variant::FromTextRef(&text_);
        case ExecuteId:
            RequireGet(flags, arguments);
            return Variant::FromBool(Execute());
        default:
            Unknown();
        }
    }

    bool Execute()
    {
        if (!session_->FindForward) {
            Fail("поддерживается только поиск вперёд");
        }
        const std::shared_ptr<DocumentState> document = session_->ActiveDocument();
        if (session_->FindText.empty()) {
            return false;
        }
        if (!document->Searchable.is()) {
            document->Searchable.set(document->Model, uno::UNO_QUERY_THROW);
            document->Descriptor = document->Searchable->createSearchDescriptor();
            uno::Reference<css::beans::XPropertySet>(document->Descriptor, uno::UNO_QUERY_THROW)
                ->setPropertyValue("SearchCaseSensitive", uno::Any(true));
        }
        const uno::Reference<css::util::XSearchable>& searchable = document->Searchable;
        const uno::Reference<css::util::XSearchDescriptor>& descriptor = document->Descriptor;
        if (document->DescriptorText != session_->FindText) {
            descriptor->setSearchString(ToOUString(session_->FindText));
            document->DescriptorText = session_->FindText;
        }
        // The search starts at the end of the range given and never wraps.
        const uno::Reference<css::text::XTextRange> hit(
            searchable->findNext(document->Selection, descriptor), uno::UNO_QUERY);
        if (!hit.is() || !InBodyText(document->Body, hit)) {
            return false;
        }
        document->Selection = hit;
        document->LastHit = hit;
        document->CollapsedAtBodyStart = false;
        return true;
    }

    std::u16string text_;
};

class Selection final : public AutomationObject
{
public:
    explicit Selection(std::shared_ptr<Session> session)
        : AutomationObject(std::move(session), Members)
    {}

private:
    enum : DispId
    {
        StartId = 1,
        EndId,
        FindId,
        DeleteId,
        InsertAfterId
    };
    static constexpr Member Members[] = {{u"Start", StartId},
                                         {u"End", EndId},
                                         {u"Find", FindId},
                                         {u"Delete", DeleteId},
                                         {u"InsertAfter", InsertAfterId}};

    bool TouchesDocument(DispId member) const override
    {
        return member != FindId && member != InsertAfterId;
    }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId> namedArguments) override
    {
        switch (member) {
        case StartId:
        case EndId:
            MoveTo(member, IntegerArgument(RequirePut(flags, arguments, namedArguments)));
            return {};
        case FindId:
            RequireGet(flags, arguments);
            return Variant::FromDispatch(std::make_shared<Find>(session_));
        case DeleteId: {
            RequireMethod(flags, arguments, 0);
            const std::shared_ptr<DocumentState> document = session_->ActiveDocument();
            document->PendingDelete =
                (document->LastHit.is() && document->Selection.get() == document->LastHit.get()) ||
                !document->Selection->getString().isEmpty();
            return {};
        }
        case InsertAfterId:
            RequireMethod(flags, arguments, 1);
            InsertAfter(arguments[0].AsText());
            return {};
        default:
            Unknown();
        }
    }

    // Only the start of the body text is a position the report needs; other positions would
    // have to count characters as Word does.
    void MoveTo(DispId member, std::int32_t position)
    {
        if (position != 0) {
            Fail("поддерживается только позиция 0 (начало документа)");
        }
        const std::shared_ptr<DocumentState> document = session_->ActiveDocument();
        if (member == EndId || document->CollapsedAtBodyStart) {
            // Both end collapsed at the start: one call, which also tells whether the office
            // still answers.
            document->StartCursor->gotoStart(false);
            document->Selection = document->StartCursor.get();
            document->CollapsedAtBodyStart = true;
            return;
        }
        const uno::Reference<css::text::XTextCursor> cursor =
            document->Body->createTextCursorByRange(document->Body->getStart());
        // Start: the selection keeps its end; one that ends outside the body cannot be spanned.
        cursor->gotoRange(document->Selection->getEnd(), true);
        document->Selection = cursor.get();
        document->CollapsedAtBodyStart = false;
    }

    void InsertAfter(const std::u16string& value)
    {
        const std::shared_ptr<DocumentState> document = session_->ActiveDocument();
        if (document->PendingDelete) {
            // Setting the string replaces the selected text, keeps its formatting and leaves the
            // range over the new text.
            document->PendingDelete = false;
            document->Selection = ReplaceText(document->Selection, value);
            document->CollapsedAtBodyStart = false;
            return;
        }
        // Without a delete before it, the new text goes after the selection, which grows over it.
        const uno::Reference<css::text::XText> text = document->Selection->getText();
        const uno::Reference<css::text::XTextCursor> selection =
            text->createTextCursorByRange(document->Selection->getStart());
        const uno::Reference<css::text::XTextCursor> inserted =
            text->createTextCursorByRange(document->Selection->getEnd());
        inserted->setString(ToOUString(value));
        selection->gotoRange(inserted->getEnd(), true);
        document->Selection = selection.get();
        document->CollapsedAtBodyStart = false;
    }
};

class Application final : public AutomationObject
{
public:
    explicit Application(std::shared_ptr<Session> session)
        : AutomationObject(std::move(session), Members)
    {}

private:
    enum : DispId
    {
        VisibleId = 1,
        DocumentsId,
        SelectionId,
        ActiveDocumentId,
        QuitId
    };
    static constexpr Member Members[] = {{u"Visible", VisibleId},
                                         {u"Documents", DocumentsId},
                                         {u"Selection", SelectionId},
                                         {u"ActiveDocument", ActiveDocumentId},
                                         {u"Quit", QuitId}};

    bool TouchesDocument(DispId member) const override
    {
        return member == VisibleId || member == QuitId;
    }

    Variant Call(DispId member, unsigned flags, std::span<Variant> arguments,
                 std::span<const DispId> namedArguments) override
    {
        switch (member) {
        case VisibleId:
            if ((flags & automation::DispatchPropertyPut) != 0) {
                // Documents are hidden already: only showing does something.
                if (RequirePut(flags, arguments, namedArguments).AsBool()) {
                    session_->Show();
                }
                return {};
            }
            RequireGet(flags, arguments);
            return Variant::FromBool(false);
        case DocumentsId:
            RequireGet(flags, arguments);
            return Variant::FromDispatch(std::make_shared<Documents>(session_));
        case SelectionId:
            RequireGet(flags, arguments);
            session_->ActiveDocument();
            return Variant::FromDispatch(std::make_shared<Selection>(session_));
        case ActiveDocumentId:
            RequireGet(flags, arguments);
            return Variant::FromDispatch(
                std::make_shared<Document>(session_, session_->ActiveDocument()));
        case QuitId:
            RequireMethod(flags, arguments, 1);
            RequireDoNotSave(arguments[0]);
            session_->Quit();
            return {};
        default:
            Unknown();
        }
    }
};

} // namespace

std::shared_ptr<automation::IDispatch> CreateWordApplication(const WriterOptions& options)
{
    return std::make_shared<Application>(std::make_shared<Session>(options));
}

void RegisterWordApplication(WriterOptions options)
{
    automation::RegisterClass(WordApplicationProgId, [options = std::move(options)] {
        return CreateWordApplication(options);
    });
}

} // namespace viltar::writer
