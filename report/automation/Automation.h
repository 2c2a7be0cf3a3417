#pragma once

// A small stand-in for the COM automation run time: variants, late-bound dispatch,
// reference counting by shared_ptr, a ProgID registry and per-thread initialisation.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace viltar::automation {

using DispId = std::int32_t;
// The named argument that marks the value of a property put.
inline constexpr DispId DispIdPropertyPut = -3;

// Invoke flags, combinable as in COM.
enum InvokeFlag : unsigned
{
    DispatchMethod = 1,
    DispatchPropertyGet = 2,
    DispatchPropertyPut = 4,
};

class IDispatch;

// What kind of failure an error reports, so that a caller can tell a server that stopped
// answering from a call it refused.
enum class TAutomationFault
{
    Failed,
    // The server's process is gone or the connection to it was closed.
    Disconnected,
    // The server did not answer in time; the connection to it was cut.
    TimedOut,
};

// An error raised by the run time or by a server; callers catch it.
class EAutomationError : public std::runtime_error
{
public:
    explicit EAutomationError(const std::string& message,
                              TAutomationFault fault = TAutomationFault::Failed)
        : std::runtime_error(message)
        , fault_(fault)
    {}
    explicit EAutomationError(const char* message)
        : EAutomationError(std::string(message))
    {}

    TAutomationFault Fault() const noexcept { return fault_; }

private:
    TAutomationFault fault_;
};

// A value passed to or returned by Invoke. Texts and doubles go by reference, as the
// caller keeps them alive for the call.
class Variant
{
public:
    enum class Kind
    {
        Empty,
        Bool,
        Int32,
        DoubleRef,
        TextRef,
        Dispatch
    };

    Variant() = default;
    static Variant FromBool(bool value); // stored as -1 (true) or 0 (false)
    static Variant FromInt32(std::int32_t value);
    static Variant FromDoubleRef(double* value);
    static Variant FromTextRef(std::u16string* value);
    // A text the variant owns, for results (a returned string is the caller's to release):
    // it reads as a TextRef that stays valid while the variant or one of its copies lives.
    static Variant FromText(std::u16string value);
    static Variant FromDispatch(std::shared_ptr<IDispatch> value);

    Kind GetKind() const noexcept { return kind_; }
    bool IsEmpty() const noexcept { return kind_ == Kind::Empty; }

    // Each accessor raises EAutomationError when the variant holds another kind.
    std::int16_t BoolValue() const; // -1 or 0
    std::int32_t Int32Value() const;
    double* DoubleRef() const;
    std::u16string* TextRef() const;
    const std::shared_ptr<IDispatch>& DispatchValue() const;

    // Conversions a server or caller applies to an argument or a result: bool from
    // Bool/Int32, text from TextRef, double from DoubleRef/Int32; EAutomationError otherwise
    // (also for a null reference).
    bool AsBool() const;
    std::u16string AsText() const;
    double AsDouble() const;

    // Drops a held dispatch reference or owned text (the variant becomes empty).
    void Clear() noexcept;

private:
    Kind kind_ = Kind::Empty;
    std::int32_t integer_ = 0;
    double* double_ = nullptr;
    std::u16string* text_ = nullptr;
    std::shared_ptr<std::u16string> ownedText_;
    std::shared_ptr<IDispatch> dispatch_;
};

// Late-bound interface of an automation object. Member names are matched
// case-insensitively. Arguments are passed in their natural order (first argument first).
class IDispatch
{
public:
    virtual ~IDispatch() = default;
    // The id of one member; EAutomationError for an unknown name.
    virtual DispId GetIDOfName(std::u16string_view name) = 0;
    // Invokes a member; a property put passes its value as the one argument with the named
    // argument DispIdPropertyPut. Errors are raised as EAutomationError (or any std::exception).
    virtual Variant Invoke(DispId member, unsigned flags, std::span<Variant> arguments,
                           std::span<const DispId> namedArguments) = 0;
};

// Member names as servers match them: ASCII letters compare without regard to case.
bool SameMemberName(std::u16string_view left, std::u16string_view right) noexcept;

// A server's member names and their ids, for GetIDOfName and for naming an id in errors.
class MemberTable
{
public:
    MemberTable(std::initializer_list<std::pair<std::u16string_view, DispId>> members);

    std::optional<DispId> Find(std::u16string_view name) const noexcept;
    // EAutomationError naming the member when the table does not hold it.
    DispId IdOf(std::u16string_view name) const;
    // The name as the table holds it; empty for an unknown id.
    std::u16string_view NameOf(DispId id) const noexcept;

private:
    std::vector<std::pair<std::u16string, DispId>> members_;
};

// Class registry: ProgID -> class id -> factory. ProgIDs compare without regard to ASCII case;
// registering a ProgID again replaces its class (the old class id becomes unknown).
using ClassId = std::string;
using ClassFactory = std::function<std::shared_ptr<IDispatch>()>;

void RegisterClass(const std::string& progId, ClassFactory factory);
void UnregisterClass(const std::string& progId);

// The class object of a server: it makes the instances, and may get ready for the next one
// before it is asked for it (start the program it drives, say).
class IClassObject
{
public:
    virtual ~IClassObject() = default;
    virtual std::shared_ptr<IDispatch> CreateInstance() = 0;
    // An instance will probably be asked for soon: get ready without blocking the caller.
    virtual void Prepare() {}
    // The same, and the instance will probably be asked to open this document: a server may
    // get it ready too.
    virtual void PrepareFor(const std::string& /*documentPath*/) { Prepare(); }
    // The run ends: whatever Prepare made ready and no instance took is let go.
    virtual void EndPrepared() noexcept {}
};

// Registers a class whose object is made by the caller (replacing an earlier registration).
void RegisterClassObject(const std::string& progId, std::shared_ptr<IClassObject> classObject);

// The entry point a server module exports under the name given at registration: the module's
// class object, which lives as long as the process.
using ModuleEntryPoint = IClassObject* (*)();

// Registers a class served by a module, as an in-process server is: the shared library is
// loaded the first time an instance is created or prepared, never at registration, and stays
// loaded. A module that cannot be loaded makes that creation fail with the loader's reason; a
// later one tries again.
void RegisterModuleClass(const std::string& progId, std::string modulePath,
                         std::string entryPointName);

// Asks the class of progId to get ready for an instance, on a thread of its own (loading its
// module first): returns at once. With a document path, the instance will probably open that
// document. Does nothing for a class without preparation or an unknown ProgID, and while an
// earlier preparation of the class is still under way.
void PrepareClassInBackground(const std::string& progId, const std::string& documentPath = {});
// Waits for the preparations under way, then lets every class object let go of what it made
// ready for nobody. The program calls it once, at its end.
void EndClassPreparations() noexcept;

// Per-thread initialisation; the registry calls below fail on a thread that has not
// initialised. Calls nest: each CoInitialize is matched by one CoUninitialize; an unmatched
// CoUninitialize does nothing.
void CoInitialize();
void CoUninitialize();

// EAutomationError when the ProgID is not registered or the thread has not initialised.
ClassId CLSIDFromProgID(std::string_view progId);
// A new instance of the class; EAutomationError when the class is unknown, the thread has not
// initialised, or the factory fails (throws, or gives no object).
std::shared_ptr<IDispatch> CoCreateInstance(const ClassId& classId);

// UTF-8 <-> UTF-16 for texts crossing the interface; EAutomationError for a malformed text
// (invalid UTF-8 sequence, unpaired surrogate), which is never passed on altered.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

} // namespace viltar::automation
