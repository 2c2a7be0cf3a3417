#pragma once

// A small stand-in for the COM automation run time: variants, late-bound dispatch,
// reference counting by shared_ptr, a ProgID registry and per-thread initialisation.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace viltar::automation {

using DispId = std::int32_t;
// The named argument that marks the value of a property put.
inline constexpr DispId DispIdPropertyPut = -3;

// Invoke flags, combinable as in COM.
enum InvokeFlag : unsigned {
    DispatchMethod = 1,
    DispatchPropertyGet = 2,
    DispatchPropertyPut = 4,
};

class IDispatch;

// An error raised by the run time or by a server; callers catch it.
class EAutomationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value passed to or returned by Invoke. Texts and doubles go by reference, as the
// caller keeps them alive for the call.
class Variant
{
public:
    enum class Kind { Empty, Bool, Int32, DoubleRef, TextRef, Dispatch };

    Variant() = default;
    static Variant FromBool(bool value); // stored as -1 (true) or 0 (false)
    static Variant FromInt32(std::int32_t value);
    static Variant FromDoubleRef(double* value);
    static Variant FromTextRef(std::u16string* value);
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
    // Bool/Int32, text from TextRef, double from DoubleRef/Int32; EAutomationError otherwise.
    bool AsBool() const;
    std::u16string AsText() const;
    double AsDouble() const;

    // Drops a held dispatch reference (the variant becomes empty).
    void Clear() noexcept;

private:
    Kind kind_ = Kind::Empty;
    std::int32_t integer_ = 0;
    double* double_ = nullptr;
    std::u16string* text_ = nullptr;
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

// Class registry: ProgID -> class id -> factory.
using ClassId = std::string;
using ClassFactory = std::function<std::shared_ptr<IDispatch>()>;

void RegisterClass(const std::string& progId, ClassFactory factory);
void UnregisterClass(const std::string& progId);

// Per-thread initialisation; the registry calls below fail on a thread that has not
// initialised. Calls nest: each CoInitialize is matched by one CoUninitialize.
void CoInitialize();
void CoUninitialize();

// EAutomationError when the ProgID is not registered.
ClassId CLSIDFromProgID(std::string_view progId);
// A new instance of the class; EAutomationError when the class is unknown or its factory fails.
std::shared_ptr<IDispatch> CoCreateInstance(const ClassId& classId);

// UTF-8 <-> UTF-16 for texts crossing the interface.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

} // namespace viltar::automation
