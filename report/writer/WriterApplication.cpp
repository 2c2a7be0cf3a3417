#include "WriterApplication.h"

#include "CallWatchdog.h"
#include "OfficeProcess.h"
#include "UnoConnection.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/TextVerticalAdjust.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/text/SectionFileLink.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/util/theMacroExpander.hpp>
#include <cppuhelper/implbase1.hxx>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace viltar::writer {

namespace {

namespace uno = css::uno;
using automation::DispId;
using automation::EAutomationError;
using automation::Variant;

// How long an office this server started may take to end after terminate() before it is
// signalled, how long the signals may take, and how long a killed office may take to go.
constexpr std::chrono::milliseconds OfficeExitWait{3000};
constexpr std::chrono::milliseconds SignalGrace{1000};
constexpr std::chrono::milliseconds KillWait{3000};

// Coordinates farther than this from the page are garbage, not a drawing.
constexpr double MaxCoordinatePt = 100000.0;
// Office's msoTextOrientationHorizontal, the only text box orientation served.
constexpr std::int32_t TextOrientationHorizontal = 1;
constexpr float LabelCharHeightPt = 8.0F;

[[noreturn]] void Fail(const std::string& message)
{
    throw EAutomationError(message);
}

std::string SecondsText(std::chrono::milliseconds duration)
{
    const auto tenths = (duration.count() + 50) / 100;
    return std::to_string(tenths / 10) +
           (tenths % 10 != 0 ? "," + std::to_string(tenths % 10) : "");
}

// Every question the office would ask while loading (update links? which filter? repair?) is
// answered "no" at once: the run never waits for a dialog.
class RefusingInteractionHandler final
    : public cppu::WeakImplHelper1<css::task::XInteractionHandler>
{
public:
    void SAL_CALL handle(const uno::Reference<css::task::XInteractionRequest>& request) override
    {
        const uno::Sequence<uno::Reference<css::task::XInteractionContinuation>> continuations =
            request->getContinuations();
        uno::Reference<css::task::XInteractionContinuation> disapprove;
        for (const auto& continuation : continuations) {
            if (uno::Reference<css::task::XInteractionAbort>(continuation, uno::UNO_QUERY).is()) {
                continuation->select();
                return;
            }
            if (uno::Reference<css::task::XInteractionDisapprove>(continuation, uno::UNO_QUERY)
                    .is()) {
                disapprove = continuation;
            }
        }
        if (disapprove.is()) {
            disapprove->select();
        }
    }
};

// The office keeps its profile under the user's home unless told otherwise; a profile it cannot
// write makes it fail late and without a word.
void RequireWritableProfile(const std::string& profileDirectory)
{
    namespace fs = std::filesystem;
    const auto writable = [](const fs::path& path) {
        return access(path.c_str(), W_OK | X_OK) == 0;
    };
    fs::path profile = profileDirectory;
    if (profile.empty()) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            Fail("не задана домашняя папка (HOME): LibreOffice негде хранить свой профиль");
        }
        std::error_code error;
        if (!fs::is_directory(home, error)) {
            Fail(std::string("домашняя папка ") + home + " не существует");
        }
        const char* config = std::getenv("XDG_CONFIG_HOME");
        profile = (config != nullptr && *config == '/')
                      ? fs::path(config) / "libreoffice"
                      : fs::path(home) / ".config" / "libreoffice";
    }
    // The nearest part of the path that exists must be writable, so the rest can be made.
    fs::path existing = profile;
    std::error_code error;
    while (!existing.empty() && !fs::exists(existing, error)) {
        existing = existing.parent_path();
    }
    if (existing.empty() || !fs::is_directory(existing, error) || !writable(existing)) {
        Fail("папка профиля LibreOffice " + profile.string() + " недоступна для записи");
    }
}

// One open document and the selection kept on it.
struct DocumentState
{
    uno::Reference<css::text::XTextDocument> Model;
    uno::Reference<css::text::XText> Body;
    // A model text range: each hit or each inserted text; stale while AtBodyStart.
    uno::Reference<css::text::XTextRange> Selection;
    // The selection is collapsed at the body's start. Kept here alone: the office is asked only
    // when a search or an edit needs the position.
    bool AtBodyStart = true;
    // Set by Delete: the next InsertAfter replaces the selected text with its own, which keeps
    // the selection's character formatting. Any other call deletes it first.
    bool PendingDelete = false;
    // The last hit of Find; while it is the selection, the selection holds the (non-empty)
    // search text, which saves asking the office.
    uno::Reference<css::text::XTextRange> LastHit;
    // Made once per document, so that a fill or a line costs fewer round trips to the office.
    uno::Reference<css::text::XTextCursor> StartCursor;

    // The selection as a range in the office, made when it is still the body's start.
    const uno::Reference<css::text::XTextRange>& SelectionRange()
    {
        if (AtBodyStart) {
            if (!StartCursor.is()) {
                StartCursor = Body->createTextCursor();
            }
            StartCursor->gotoStart(false);
            Selection = StartCursor.get();
            AtBodyStart = false;
        }
        return Selection;
    }
    uno::Reference<css::util::XSearchable> Searchable;
    uno::Reference<css::util::XSearchDescriptor> Descriptor;
    std::u16string DescriptorText;
    // Whether a search text occurs outside the body (headers, footers, frames), asked once per
    // text: hits of a text that does not need no check that they lie in the body. Only the body
    // is ever edited, so the answer holds for the document's life.
    std::map<std::u16string, bool> OccursOutsideBody;
    uno::Reference<css::text::XTextRange> BodyEnd;
    uno::Reference<css::lang::XMultiServiceFactory> Factory;
    uno::Reference<css::drawing::XDrawPage> DrawPage;
    // Where the coordinates of new lines and text boxes count from, on page 1.
    css::awt::Point DrawingOrigin;
    uno::Reference<css::frame::XFrame> Frame;
    uno::Reference<css::document::XUndoManager> UndoManager;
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

// The frames of hidden documents being filled are named with this prefix and their session's
// token, which begins with the id of the process.
constexpr std::string_view HiddenFramePrefix = "viltar_hidden_";

// The tokens of the sessions alive in this process.
struct LiveTokens
{
    std::mutex Mutex;
    std::vector<std::string> Tokens;
};

LiveTokens& Live()
{
    static LiveTokens* live = new LiveTokens;
    return *live;
}

// Replaces the text of a range through a cursor over it, which keeps the character formatting
// of the range's start and afterwards spans the new text: the new selection.
uno::Reference<css::text::XTextRange>
ReplaceText(const uno::Reference<css::text::XTextRange>& range,
            const uno::Reference<css::text::XTextRange>& lastHit, std::u16string_view value)
{
    // A search hit is such a cursor already.
    if (range.get() == lastHit.get()) {
        range->setString(ToOUString(value));
        return range;
    }
    if (const uno::Reference<css::text::XTextCursor> hit(range, uno::UNO_QUERY); hit.is()) {
        hit->setString(ToOUString(value));
        return range;
    }
    const uno::Reference<css::text::XTextCursor> cursor =
        range->getText()->createTextCursorByRange(range);
    cursor->setString(ToOUString(value));
    return cursor.get();
}

void CloseUnsaved(const uno::Reference<css::lang::XComponent>& component) noexcept
{
    if (!component.is()) {
        return;
    }
    try {
        uno::Reference<css::util::XCloseable>(component, uno::UNO_QUERY_THROW)->close(true);
    } catch (...) {
        try {
            component->dispose();
        } catch (...) {
            // A dead office has closed it already.
        }
    }
}

enum class CallLength
{
    Short,
    // Loading a document.
    Loading,
    // Showing a document.
    Showing,
    // Closing documents and ending the office.
    Ending,
};

// The state shared by an Application and every object obtained from it; the office is let go
// when the last of them is released.
class Session
{
public:
    explicit Session(const WriterOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // EAutomationError once the office has been let go or lost.
    void RequireConnected();
    // Whether a session made ready earlier can still be used: connected, and the office answers.
    bool StillAnswers() noexcept;
    void SettlePendingDelete();

    // Runs call under the watchdog: when it overruns limit, the connection is cut (the call
    // fails at once) and an office this server started is killed.
    template <typename Call>
    decltype(auto) Bounded(std::chrono::milliseconds limit, Call&& call)
    {
        return watchdog_.Bounded(
            CallWatchdog::Clock::now() + limit, [this, limit] { Overrun(limit); },
            std::forward<Call>(call));
    }
    std::chrono::milliseconds Limit(CallLength length) const
    {
        switch (length) {
        case CallLength::Loading:
            return deadlines_.Open;
        case CallLength::Showing:
            return deadlines_.Show;
        case CallLength::Ending:
            return deadlines_.End;
        case CallLength::Short:
            break;
        }
        return deadlines_.Call;
    }
    // The call failed because the office went away: later calls fail with why.
    void MarkLost(const std::string& reason, automation::TAutomationFault fault);
    // Throws the loss as EAutomationError when the office was lost; returns otherwise.
    void RethrowIfLost() const;

    std::shared_ptr<DocumentState> Open(const std::u16string& path);
    std::shared_ptr<DocumentState> ActiveDocument() const;
    void Close(const std::shared_ptr<DocumentState>& document);
    // Writes the document to a file of Word's WdSaveFormat type; the document stays unbound
    // to the file and hidden.
    void SaveAs(const std::shared_ptr<DocumentState>& document, const std::u16string& path,
                std::int32_t wordFormat);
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
    // Closes the acceptor our launch opened in the office, which now holds the user's document.
    void CloseAcceptor() noexcept;
    bool Lost() const;
    // Closes the hidden documents that runs which lost this office left in it.
    void CloseHiddenLeftovers() noexcept;
    // On the watchdog's thread.
    void Overrun(std::chrono::milliseconds limit) noexcept;

    OfficeLaunch launch_;
    WriterOptions::TDeadlines deadlines_;
    std::unique_ptr<OfficeProcess> process_;
    // What the watchdog's thread may touch, under the mutex.
    mutable std::mutex lossMutex_;
    uno::Reference<css::connection::XConnection> connection_;
    std::weak_ptr<OfficeLink> watchedLink_;
    std::string lostReason_;
    automation::TAutomationFault lostFault_ = automation::TAutomationFault::Disconnected;
    // Destroyed before what its actions use.
    CallWatchdog watchdog_;
    std::shared_ptr<OfficeLink> link_;
    uno::Reference<css::frame::XDesktop2> desktop_;
    std::vector<std::shared_ptr<DocumentState>> documents_;
    // Whether the office we talk to is the process we spawned (not one it handed over to).
    bool ownsOffice_ = false;
    bool released_ = false;
    // Showing began: the documents are the user's from then on and are never closed by us.
    bool handedOver_ = false;
    bool closeAcceptor_ = false;
};

Session::Session(const WriterOptions& options)
    : deadlines_(options.Deadlines)
{
    OfficeLaunch& launch = launch_;
    launch.Executable = options.OfficeExecutable;
    launch.ProfileDirectory = options.ProfileDirectory;
    launch.PipeName = options.PipeName.empty() ? MakeUniquePipeName() : options.PipeName;
    closeAcceptor_ = options.PipeName.empty();
    launch.Headless = options.Headless.value_or(NoDisplay());
    launch.Token = MakeUniquePipeName();
    {
        LiveTokens& live = Live();
        const std::lock_guard lock(live.Mutex);
        live.Tokens.push_back(launch.Token);
    }
    if (!launch.ProfileDirectory.empty()) {
        launch.ProfileDirectory = std::filesystem::absolute(launch.ProfileDirectory).string();
    }
    RequireWritableProfile(launch.ProfileDirectory);
    // Pipes of our earlier offices that were killed.
    RemoveStalePipes("viltar_");

    process_ = std::make_unique<OfficeProcess>(launch);
    try {
        const auto deadline = std::chrono::steady_clock::now() + deadlines_.Start;
        Bounded(deadlines_.Start, [&] {
            // A launcher that ended with success handed its arguments to an office already
            // running on this profile: that office opens our pipe, so keep trying.
            link_ = ConnectToOffice(
                launch.PipeName, deadline,
                [this]() -> std::string {
                    const std::optional<int> status = process_->WaitStatus();
                    if (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)) {
                        return {};
                    }
                    return "процесс LibreOffice завершился при запуске (состояние " +
                           std::to_string(*status) + ")";
                },
                [this](const uno::Reference<css::connection::XConnection>& connection) {
                    const std::lock_guard lock(lossMutex_);
                    connection_ = connection;
                });
            {
                const std::lock_guard lock(lossMutex_);
                connection_ = link_->Connection();
                watchedLink_ = link_;
            }
            desktop_ = css::frame::Desktop::create(link_->OfficeContext());
            const rtl::OUString token =
                css::util::theMacroExpander::get(link_->OfficeContext())
                    ->expandMacros(ToOUString(std::string("$") + OfficeTokenVariable));
            ownsOffice_ = token == ToOUString(launch.Token);
            CloseHiddenLeftovers();
        });
        link_->ChangeApplications(+1);
    } catch (...) {
        desktop_.clear();
        link_.reset();
        // Our own launcher still running here is an office that never answered.
        process_->EndProcessGroup(SignalGrace);
        RethrowIfLost();
        try {
            throw;
        } catch (const uno::Exception& error) {
            Fail("не удалось подключиться к LibreOffice: " + MessageOf(error));
        }
    }
}

Session::~Session()
{
    {
        LiveTokens& live = Live();
        const std::lock_guard lock(live.Mutex);
        std::erase(live.Tokens, launch_.Token);
    }
    // Documents that were never shown are of no use to anyone once released.
    if (!released_) {
        try {
            Bounded(deadlines_.End, [this] { Quit(); });
        } catch (...) {
            // Quit lets go whatever happens.
        }
    }
}

void Session::RequireConnected()
{
    if (link_ && link_->IsGone()) {
        MarkLost("LibreOffice завершился или закрыл соединение",
                 automation::TAutomationFault::Disconnected);
    }
    RethrowIfLost();
    if (released_) {
        Fail("объект отпустил офис и больше не принимает вызовов");
    }
}

bool Session::StillAnswers() noexcept
{
    if (Lost() || released_) {
        return false;
    }
    try {
        Bounded(deadlines_.Call, [this] { desktop_->getCurrentFrame(); });
        return true;
    } catch (...) {
        return false;
    }
}

bool Session::Lost() const
{
    const std::lock_guard lock(lossMutex_);
    return !lostReason_.empty();
}

void Session::MarkLost(const std::string& reason, automation::TAutomationFault fault)
{
    const std::lock_guard lock(lossMutex_);
    if (lostReason_.empty()) {
        lostReason_ = reason;
        lostFault_ = fault;
    }
}

void Session::RethrowIfLost() const
{
    const std::lock_guard lock(lossMutex_);
    if (!lostReason_.empty()) {
        throw EAutomationError(lostReason_, lostFault_);
    }
}

void Session::Overrun(std::chrono::milliseconds limit) noexcept
{
    uno::Reference<css::connection::XConnection> connection;
    std::shared_ptr<OfficeLink> link;
    {
        const std::lock_guard lock(lossMutex_);
        if (lostReason_.empty()) {
            try {
                lostReason_ = "LibreOffice не ответил за " + SecondsText(limit) + " с";
            } catch (...) {
                lostReason_ = "LibreOffice не ответил вовремя";
            }
            lostFault_ = automation::TAutomationFault::TimedOut;
        }
        connection = connection_;
        link = watchedLink_.lock();
    }
    if (link) {
        link->Cut();
    } else {
        CloseQuietly(connection);
    }
    // Only our own process group: the launcher, or the office when it is ours. An office that
    // is the user's is let go, never signalled (our launcher handed over to it and has ended).
    process_->KillProcessGroup(KillWait);
}

void Session::CloseHiddenLeftovers() noexcept
{
    try {
        const uno::Reference<css::container::XIndexAccess> frames(desktop_->getFrames(),
                                                                  uno::UNO_QUERY_THROW);
        for (sal_Int32 index = frames->getCount() - 1; index >= 0; --index) {
            const uno::Reference<css::frame::XFrame> frame(frames->getByIndex(index),
                                                           uno::UNO_QUERY);
            if (!frame.is()) {
                continue;
            }
            const std::string name = ToUtf8String(frame->getName());
            if (name.rfind(HiddenFramePrefix, 0) != 0) {
                continue;
            }
            // Tokens are "viltar_<process id>_…": a run of a program still running is its own.
            const std::string token = name.substr(HiddenFramePrefix.size());
            const long owner =
                std::strtol(token.c_str() + std::string_view("viltar_").size(), nullptr, 10);
            bool running = owner > 1 && kill(static_cast<pid_t>(owner), 0) == 0;
            if (owner == getpid()) {
                LiveTokens& live = Live();
                const std::lock_guard lock(live.Mutex);
                running =
                    std::find(live.Tokens.begin(), live.Tokens.end(), token) != live.Tokens.end();
            }
            if (running) {
                continue;
            }
            if (const uno::Reference<css::frame::XController> controller = frame->getController();
                controller.is()) {
                CloseUnsaved(
                    uno::Reference<css::lang::XComponent>(controller->getModel(), uno::UNO_QUERY));
            }
        }
    } catch (...) {
        // Left for a later run.
    }
}

void Session::SettlePendingDelete()
{
    for (const std::shared_ptr<DocumentState>& document : documents_) {
        if (document->PendingDelete) {
            document->PendingDelete = false;
            document->Selection = ReplaceText(document->Selection, document->LastHit, {});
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

namespace {

// A file the office could read as something other than a document, or wait on (a FIFO), or
// open bound to itself (an empty file) is never handed to it.
void RequireTemplateFile(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) {
        Fail("файл «" + path + "» не найден");
    }
    if (!S_ISREG(status.st_mode)) {
        Fail("«" + path + "» не обычный файл");
    }
    if (status.st_size == 0) {
        Fail("файл «" + path + "» пуст");
    }
    if (access(path.c_str(), R_OK) != 0) {
        Fail("файл «" + path + "» недоступен для чтения");
    }
}

// Links to other files or addresses: the report must not fetch anything when it is shown.
bool HasExternalLinks(const uno::Reference<css::text::XTextDocument>& document)
{
    if (const uno::Reference<css::text::XTextSectionsSupplier> sections(document, uno::UNO_QUERY);
        sections.is()) {
        const uno::Reference<css::container::XNameAccess> all = sections->getTextSections();
        for (const rtl::OUString& name : all->getElementNames()) {
            const uno::Reference<css::beans::XPropertySet> section(all->getByName(name),
                                                                   uno::UNO_QUERY);
            css::text::SectionFileLink link;
            if (section.is() && (section->getPropertyValue("FileLink") >>= link) &&
                !link.FileURL.isEmpty()) {
                return true;
            }
        }
    }
    if (const uno::Reference<css::text::XTextGraphicObjectsSupplier> graphics(document,
                                                                              uno::UNO_QUERY);
        graphics.is()) {
        const uno::Reference<css::container::XNameAccess> all = graphics->getGraphicObjects();
        for (const rtl::OUString& name : all->getElementNames()) {
            const uno::Reference<css::beans::XPropertySet> graphic(all->getByName(name),
                                                                   uno::UNO_QUERY);
            if (!graphic.is()) {
                continue;
            }
            // A linked picture remembers where it came from; an embedded one does not.
            const uno::Reference<css::beans::XPropertySet> picture(
                graphic->getPropertyValue("Graphic"), uno::UNO_QUERY);
            rtl::OUString origin;
            if (picture.is() && (picture->getPropertyValue("OriginURL") >>= origin) &&
                !origin.isEmpty() && !origin.startsWith("vnd.sun.star.")) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::shared_ptr<DocumentState> Session::Open(const std::u16string& path)
{
    const std::string pathUtf8 = automation::ToUtf8(path);
    RequireTemplateFile(pathUtf8);
    const rtl::OUString url = FileUrlFromSystemPath(pathUtf8);
    // A new untitled document based on the file: the file itself is never locked or written.
    // Every question while loading is refused, and links are not updated.
    const css::beans::PropertyValue properties[] = {
        Property("Hidden", uno::Any(true)),
        Property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        Property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
        Property("AsTemplate", uno::Any(true)),
        Property("InteractionHandler", uno::Any(uno::Reference<css::task::XInteractionHandler>(
                                           new RefusingInteractionHandler))),
    };
    uno::Reference<css::lang::XComponent> component;
    try {
        component = desktop_->loadComponentFromURL(
            url, "_blank", 0,
            uno::Sequence<css::beans::PropertyValue>(properties, std::size(properties)));
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const uno::RuntimeException&) {
        throw;
    } catch (const uno::Exception& error) {
        Fail("файл «" + pathUtf8 + "» повреждён: LibreOffice не смог его прочесть (" +
             MessageOf(error) + ")");
    }
    if (!component.is()) {
        Fail("файл «" + pathUtf8 +
             "» повреждён или в неизвестном формате: LibreOffice не открыл его");
    }
    try {
        const uno::Reference<css::text::XTextDocument> model(component, uno::UNO_QUERY);
        if (!model.is()) {
            Fail("«" + pathUtf8 + "» не документ Word: LibreOffice открыл его не как текст");
        }
        // LibreOffice reads a file it recognises as nothing else as plain text; a document that
        // holds such bytes is no document at all.
        if (IsPlainTextImport(model)) {
            Fail("«" + pathUtf8 + "» не документ Word: LibreOffice прочёл его как простой текст");
        }
        // A document bound to the file would let a plain Save overwrite the template.
        if (!model->getURL().isEmpty() ||
            uno::Reference<css::frame::XStorable>(model, uno::UNO_QUERY_THROW)->hasLocation()) {
            Fail("LibreOffice открыл сам файл «" + pathUtf8 +
                 "», а не новый документ на его основе; документ закрыт без сохранения");
        }
        if (HasExternalLinks(model)) {
            Fail("«" + pathUtf8 + "» содержит ссылки на другие файлы или адреса; документ закрыт");
        }
        auto document = std::make_shared<DocumentState>();
        document->Model = model;
        document->Body = model->getText();
        document->AtBodyStart = true;
        // Named, so that a later run can find it should this one lose the office before the
        // end; showing takes the name off.
        if (const uno::Reference<css::frame::XController> controller =
                model->getCurrentController();
            controller.is()) {
            document->Frame = controller->getFrame();
        }
        if (document->Frame.is()) {
            document->Frame->setName(ToOUString(std::string(HiddenFramePrefix) + launch_.Token));
        }
        // No view or layout updates while the hidden document is filled, and no undo steps the
        // user would only have to step through; showing unlocks both.
        model->lockControllers();
        document->UndoManager =
            uno::Reference<css::document::XUndoManagerSupplier>(model, uno::UNO_QUERY_THROW)
                ->getUndoManager();
        document->UndoManager->lock();
        documents_.push_back(document);
        return document;
    } catch (...) {
        // A document that could not be set up is of no use hidden.
        if (!Lost()) {
            CloseUnsaved(component);
        }
        throw;
    }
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

namespace {

// The office's export filter of a Word file format.
const char* FilterOfWordFormat(std::int32_t wordFormat)
{
    switch (wordFormat) {
    case 0: // wdFormatDocument97
        return "MS Word 97";
    case 16: // wdFormatDocumentDefault
        return "MS Word 2007 XML";
    case 17: // wdFormatPDF
        return "writer_pdf_Export";
    case 23: // wdFormatOpenDocumentText
        return "writer8";
    default:
        Fail("формат файла " + std::to_string(wordFormat) + " не поддерживается");
    }
}

} // namespace

void Session::SaveAs(const std::shared_ptr<DocumentState>& document, const std::u16string& path,
                     std::int32_t wordFormat)
{
    const char* filter = FilterOfWordFormat(wordFormat);
    const rtl::OUString url = FileUrlFromSystemPath(automation::ToUtf8(path));
    const css::beans::PropertyValue properties[] = {
        Property("FilterName", uno::Any(rtl::OUString::createFromAscii(filter))),
        Property("Overwrite", uno::Any(true)),
    };
    // To the file without binding the document to it: it stays the untitled report.
    uno::Reference<css::frame::XStorable>(document->Model, uno::UNO_QUERY_THROW)
        ->storeToURL(url,
                     uno::Sequence<css::beans::PropertyValue>(properties, std::size(properties)));
}

void Session::Show()
{
    // From here on the documents are the user's, even if showing fails half-way.
    handedOver_ = true;
    for (const std::shared_ptr<DocumentState>& document : documents_) {
        const uno::Reference<css::text::XTextDocument>& model = document->Model;
        while (model->hasControllersLocked()) {
            model->unlockControllers();
        }
        if (document->UndoManager.is()) {
            while (document->UndoManager->isLocked()) {
                document->UndoManager->unlock();
            }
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
        frame->setName(rtl::OUString());
        if (const uno::Reference<css::awt::XWindow> window = frame->getContainerWindow();
            window.is()) {
            window->setVisible(true);
        }
        frame->activate();
    }
    // The document now belongs to the user; an open bridge would keep the office alive after
    // the user closes its window, and our acceptor would let others in.
    LetGo();
    CloseAcceptor();
}

void Session::Quit()
{
    if (Lost()) {
        // Nothing can be asked of it; an office of ours that was not killed yet is now.
        LetGo();
        if (ownsOffice_) {
            process_->KillProcessGroup(KillWait);
        }
        return;
    }
    if (handedOver_) {
        LetGo();
        CloseAcceptor();
        return;
    }
    CloseAllDocuments();
    if (MayEndOffice()) {
        EndOwnOffice();
    } else if (!released_) {
        LetGo();
        CloseAcceptor();
    }
}

void Session::CloseAllDocuments() noexcept
{
    while (!documents_.empty()) {
        const std::shared_ptr<DocumentState> document = documents_.back();
        documents_.pop_back();
        CloseUnsaved(uno::Reference<css::lang::XComponent>(document->Model, uno::UNO_QUERY));
    }
}

bool Session::MayEndOffice() const
{
    // Another Application on the same office may be about to open its document.
    return ownsOffice_ && link_ && link_->ChangeApplications(0) == 1 && !OtherComponentsOpen();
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
    {
        const std::lock_guard lock(lossMutex_);
        watchedLink_.reset();
        connection_.clear();
    }
    // Closes the bridge unless another Application still talks to this office through it.
    if (link_) {
        link_->ChangeApplications(-1);
        link_.reset();
    }
    released_ = true;
}

void Session::CloseAcceptor() noexcept
{
    // A pipe named by the caller is the caller's to keep.
    if (!closeAcceptor_) {
        return;
    }
    closeAcceptor_ = false;
    try {
        // Handed to the running office, which closes the pipe; the launcher ends by itself.
        OfficeLaunch unaccept = launch_;
        unaccept.Unaccept = true;
        unaccept.Token.clear();
        OfficeProcess closing(unaccept);
    } catch (...) {
        // The pipe stays open until the office ends; only this user can reach it.
    }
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
            return session_->Bounded(session_->Limit(Length(member, flags)), [&] {
                if (TouchesDocument(member)) {
                    session_->SettlePendingDelete();
                }
                return Call(member, flags, arguments, namedArguments);
            });
        } catch (const EAutomationError&) {
            // A call cut by the watchdog fails for that reason, whatever it raised.
            session_->RethrowIfLost();
            throw;
        } catch (const css::lang::DisposedException&) {
            session_->RethrowIfLost();
            session_->MarkLost("LibreOffice завершился или закрыл соединение",
                               automation::TAutomationFault::Disconnected);
            session_->RethrowIfLost();
            throw;
        } catch (const uno::Exception& error) {
            session_->RethrowIfLost();
            Fail("ошибка офиса: " + MessageOf(error));
        } catch (const std::exception& error) {
            session_->RethrowIfLost();
            Fail(error.what());
        } catch (...) {
            session_->RethrowIfLost();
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
    // How long the office may take over the member; most calls are short.
    virtual CallLength Length(DispId, unsigned) const { return CallLength::Short; }

    [[noreturn]] static void Unknown() { Fail("неизвестный член"); }

    std::shared_ptr<Session> session_;

private:
    std::span<const Member> members_;
};

// Several properties of a shape in one call to the office; names in alphabetical order.
void SetProperties(const uno::Reference<css::beans::XMultiPropertySet>& properties,
                   std::initializer_list<std::pair<const char*, uno::Any>> values)
{
    uno::Sequence<rtl::OUString> names(static_cast<sal_Int32>(values.size()));
    uno::Sequence<uno::Any> anys(static_cast<sal_Int32>(values.size()));
    sal_Int32 i = 0;
    for (const auto& [name, value] : values) {
        names.getArray()[i] = rtl::OUString::createFromAscii(name);
        anys.getArray()[i] = value;
        ++i;
    }
    properties->setPropertyValues(names, anys);
}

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
            SetProperties(
                uno::Reference<css::beans::XMultiPropertySet>(shape_, uno::UNO_QUERY_THROW),
                {{"CharHeight", uno::Any(LabelCharHeightPt)},
                 {"ParaAdjust", uno::Any(sal_Int16(css::style::ParagraphAdjust_CENTER))}});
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
    Shape(std::shared_ptr<Session> session, uno::Reference<css::drawing::XShape> shape,
          uno::Reference<css::beans::XMultiPropertySet> properties)
        : AutomationObject(std::move(session), Members)
        , shape_(std::move(shape))
        , properties_(std::move(properties))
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
        rtl::OUString name;
        const rtl::OUString names[] = {"Name"};
        properties_->getPropertyValues(uno::Sequence<rtl::OUString>(names, 1))[0] >>= name;
        name_ = ToU16String(name);
        return Variant::FromTextRef(&name_);
    }

    uno::Reference<css::drawing::XShape> shape_;
    uno::Reference<css::beans::XMultiPropertySet> properties_;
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
        const uno::Reference<css::beans::XMultiPropertySet> properties(shape, uno::UNO_QUERY_THROW);
        SetProperties(properties,
                      {{"AnchorType", uno::Any(css::text::TextContentAnchorType_AT_PAGE)}});
        document_->DrawPage->add(shape);
        // The page, then the points (which give the direction), in one call.
        const css::awt::Point points[] = {begin, end};
        const uno::Sequence<css::awt::Point> polygon(points, 2);
        SetProperties(properties,
                      {{"AnchorPageNo", uno::Any(sal_Int16(1))},
                       {"LineColor", uno::Any(sal_Int32(0))},
                       {"PolyPolygon",
                        uno::Any(uno::Sequence<uno::Sequence<css::awt::Point>>(&polygon, 1))}});
        shape->setPosition(css::awt::Point(std::min(begin.X, end.X), std::min(begin.Y, end.Y)));
        return Variant::FromDispatch(std::make_shared<Shape>(session_, shape, properties));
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
        const uno::Reference<css::beans::XMultiPropertySet> properties(shape, uno::UNO_QUERY_THROW);
        SetProperties(properties,
                      {{"AnchorType", uno::Any(css::text::TextContentAnchorType_AT_PAGE)}});
        document_->DrawPage->add(shape);
        SetProperties(properties, {{"AnchorPageNo", uno::Any(sal_Int16(1))}});
        shape->setSize(size);
        shape->setPosition(position);
        // The label's look in one call.
        SetProperties(properties,
                      {{"CharHeight", uno::Any(LabelCharHeightPt)},
                       {"FillStyle", uno::Any(css::drawing::FillStyle_NONE)},
                       {"LineStyle", uno::Any(css::drawing::LineStyle_NONE)},
                       {"ParaAdjust", uno::Any(sal_Int16(css::style::ParagraphAdjust_CENTER))},
                       {"TextAutoGrowHeight", uno::Any(false)},
                       {"TextAutoGrowWidth", uno::Any(false)},
                       {"TextLeftDistance", uno::Any(sal_Int32(0))},
                       {"TextLowerDistance", uno::Any(sal_Int32(0))},
                       {"TextRightDistance", uno::Any(sal_Int32(0))},
                       {"TextUpperDistance", uno::Any(sal_Int32(0))},
                       {"TextVerticalAdjust", uno::Any(css::drawing::TextVerticalAdjust_TOP)}});
        return Variant::FromDispatch(std::make_shared<Shape>(session_, shape, properties));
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
        CloseId,
        SaveAsId
    };
    static constexpr Member Members[] = {
        {u"Shapes", ShapesId}, {u"Close", CloseId}, {u"SaveAs2", SaveAsId}};

    bool TouchesDocument(DispId member) const override
    {
        return member == CloseId || member == SaveAsId;
    }
    CallLength Length(DispId member, unsigned) const override
    {
        switch (member) {
        case CloseId:
            return CallLength::Ending;
        case SaveAsId:
            // Laying out and writing a document takes as long as loading one.
            return CallLength::Loading;
        default:
            return CallLength::Short;
        }
    }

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
        case SaveAsId:
            // FileName, FileFormat.
            RequireMethod(flags, arguments, 2);
            session_->SaveAs(document_, arguments[0].AsText(), IntegerArgument(arguments[1]));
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
    CallLength Length(DispId, unsigned) const override { return CallLength::Loading; }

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
        auto outside = document->OccursOutsideBody.find(session_->FindText);
        if (outside == document->OccursOutsideBody.end()) {
            // From the body's end the search finds nothing more in the body, and goes on in
            // the headers, footers and frames.
            if (!document->BodyEnd.is()) {
                document->BodyEnd = document->Body->getEnd();
            }
            outside = document->OccursOutsideBody
                          .emplace(session_->FindText,
                                   searchable->findNext(document->BodyEnd, descriptor).is())
                          .first;
        }
        // The search starts at the body's start, or at the end of the range given, and never
        // wraps.
        const uno::Reference<css::text::XTextRange> hit(
            document->AtBodyStart ? searchable->findFirst(descriptor)
                                  : searchable->findNext(document->Selection, descriptor),
            uno::UNO_QUERY);
        if (!hit.is() || (outside->second && !InBodyText(document->Body, hit))) {
            return false;
        }
        document->Selection = hit;
        document->LastHit = hit;
        document->AtBodyStart = false;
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
                !document->AtBodyStart &&
                ((document->LastHit.is() && document->Selection.get() == document->LastHit.get()) ||
                 !document->Selection->getString().isEmpty());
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
        if (member == EndId || document->AtBodyStart) {
            // Both end collapsed at the start, which only the next search or edit needs to know.
            document->AtBodyStart = true;
            return;
        }
        const uno::Reference<css::text::XTextCursor> cursor =
            document->Body->createTextCursorByRange(document->Body->getStart());
        // Start: the selection keeps its end; one that ends outside the body cannot be spanned.
        cursor->gotoRange(document->Selection->getEnd(), true);
        document->Selection = cursor.get();
    }

    void InsertAfter(const std::u16string& value)
    {
        const std::shared_ptr<DocumentState> document = session_->ActiveDocument();
        if (document->PendingDelete) {
            // Setting the string replaces the selected text, keeps its formatting and leaves the
            // range over the new text.
            document->PendingDelete = false;
            document->Selection = ReplaceText(document->Selection, document->LastHit, value);
            return;
        }
        // Without a delete before it, the new text goes after the selection, which grows over it.
        const uno::Reference<css::text::XTextRange>& current = document->SelectionRange();
        const uno::Reference<css::text::XText> text = current->getText();
        const uno::Reference<css::text::XTextCursor> selection =
            text->createTextCursorByRange(current->getStart());
        const uno::Reference<css::text::XTextCursor> inserted =
            text->createTextCursorByRange(current->getEnd());
        inserted->setString(ToOUString(value));
        selection->gotoRange(inserted->getEnd(), true);
        document->Selection = selection.get();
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
    CallLength Length(DispId member, unsigned flags) const override
    {
        if (member == QuitId) {
            return CallLength::Ending;
        }
        const bool put = (flags & automation::DispatchPropertyPut) != 0;
        return member == VisibleId && put ? CallLength::Showing : CallLength::Short;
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

struct WordApplicationClass::TPreparation
{
    std::mutex Mutex;
    std::thread Thread;
    // Ready and not taken by an Application yet.
    std::shared_ptr<Session> Ready;

    // The thread under way, taken out so that it can be waited for unlocked.
    std::shared_ptr<Session> Finish()
    {
        std::thread thread;
        {
            const std::lock_guard lock(Mutex);
            thread = std::move(Thread);
        }
        if (thread.joinable()) {
            thread.join();
        }
        const std::lock_guard lock(Mutex);
        return std::move(Ready);
    }
};

WordApplicationClass::WordApplicationClass(WriterOptions options)
    : options_(std::move(options))
    , preparation_(std::make_unique<TPreparation>())
{}

WordApplicationClass::~WordApplicationClass()
{
    EndPrepared();
}

void WordApplicationClass::Prepare()
{
    const std::lock_guard lock(preparation_->Mutex);
    if (preparation_->Thread.joinable() || preparation_->Ready) {
        return;
    }
    preparation_->Thread = std::thread([this] {
        std::shared_ptr<Session> session;
        try {
            session = std::make_shared<Session>(options_);
        } catch (...) {
            // The report starts it again and says why it cannot.
            return;
        }
        const std::lock_guard ready(preparation_->Mutex);
        preparation_->Ready = std::move(session);
    });
}

bool WordApplicationClass::WaitUntilPrepared()
{
    std::shared_ptr<Session> session = preparation_->Finish();
    const bool ready = session != nullptr;
    const std::lock_guard lock(preparation_->Mutex);
    preparation_->Ready = std::move(session);
    return ready;
}

std::shared_ptr<automation::IDispatch> WordApplicationClass::CreateInstance()
{
    std::shared_ptr<Session> session = preparation_->Finish();
    if (!session || !session->StillAnswers()) {
        session = std::make_shared<Session>(options_);
    }
    return std::make_shared<Application>(std::move(session));
}

void WordApplicationClass::EndPrepared() noexcept
{
    // The session's end lets go of the office, ending it when it is ours and holds nothing.
    preparation_->Finish().reset();
}

void RegisterWordApplication(WriterOptions options)
{
    automation::RegisterClass(WordApplicationProgId, [options = std::move(options)] {
        return CreateWordApplication(options);
    });
}

} // namespace viltar::writer
