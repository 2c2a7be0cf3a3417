#include "Automation.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace viltar::automation {

namespace {

std::string_view KindName(Variant::Kind kind)
{
    switch (kind) {
    case Variant::Kind::Empty:
        return "пусто";
    case Variant::Kind::Bool:
        return "логическое";
    case Variant::Kind::Int32:
        return "целое";
    case Variant::Kind::DoubleRef:
        return "число по ссылке";
    case Variant::Kind::TextRef:
        return "текст по ссылке";
    case Variant::Kind::Dispatch:
        return "объект";
    }
    return "?";
}

[[noreturn]] void RaiseWrongKind(Variant::Kind held, std::string_view wanted)
{
    throw EAutomationError("Значение вида «" + std::string(KindName(held)) +
                           "» нельзя получить как «" + std::string(wanted) + "»");
}

char16_t AsciiLower(char16_t c) noexcept
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

char AsciiLower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowerCopy(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return AsciiLower(c); });
    return result;
}

// Registry contents; one lock guards both maps.
struct ClassRegistry
{
    std::mutex mutex;
    std::map<std::string, ClassId> classIdsByProgId; // key: ProgID in ASCII lower case
    std::map<ClassId, ClassFactory> factories;
    unsigned long long lastSerial = 0;
};

ClassRegistry& Registry()
{
    static ClassRegistry registry;
    return registry;
}

thread_local int initialisationDepth = 0;

void RequireInitialised()
{
    if (initialisationDepth <= 0) {
        throw EAutomationError("Автоматизация не инициализирована в этом потоке");
    }
}

ClassId MakeClassId(unsigned long long serial)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{5649004C-5441-5200-0000-%012llX}", serial);
    return buffer;
}

[[noreturn]] void RaiseMalformedText()
{
    throw EAutomationError("Текст содержит недопустимую последовательность символов");
}

} // namespace

Variant Variant::FromBool(bool value)
{
    Variant result;
    result.kind_ = Kind::Bool;
    result.integer_ = value ? -1 : 0;
    return result;
}

Variant Variant::FromInt32(std::int32_t value)
{
    Variant result;
    result.kind_ = Kind::Int32;
    result.integer_ = value;
    return result;
}

Variant Variant::FromDoubleRef(double* value)
{
    Variant result;
    result.kind_ = Kind::DoubleRef;
    result.double_ = value;
    return result;
}

Variant Variant::FromTextRef(std::u16string* value)
{
    Variant result;
    result.kind_ = Kind::TextRef;
    result.text_ = value;
    return result;
}

Variant Variant::FromText(std::u16string value)
{
    Variant result;
    result.kind_ = Kind::TextRef;
    result.ownedText_ = std::make_shared<std::u16string>(std::move(value));
    result.text_ = result.ownedText_.get();
    return result;
}

Variant Variant::FromDispatch(std::shared_ptr<IDispatch> value)
{
    Variant result;
    result.kind_ = Kind::Dispatch;
    result.dispatch_ = std::move(value);
    return result;
}

std::int16_t Variant::BoolValue() const
{
    if (kind_ != Kind::Bool) {
        RaiseWrongKind(kind_, KindName(Kind::Bool));
    }
    return static_cast<std::int16_t>(integer_);
}

std::int32_t Variant::Int32Value() const
{
    if (kind_ != Kind::Int32) {
        RaiseWrongKind(kind_, KindName(Kind::Int32));
    }
    return integer_;
}

double* Variant::DoubleRef() const
{
    if (kind_ != Kind::DoubleRef) {
        RaiseWrongKind(kind_, KindName(Kind::DoubleRef));
    }
    return double_;
}

std::u16string* Variant::TextRef() const
{
    if (kind_ != Kind::TextRef) {
        RaiseWrongKind(kind_, KindName(Kind::TextRef));
    }
    return text_;
}

const std::shared_ptr<IDispatch>& Variant::DispatchValue() const
{
    if (kind_ != Kind::Dispatch) {
        RaiseWrongKind(kind_, KindName(Kind::Dispatch));
    }
    return dispatch_;
}

bool Variant::AsBool() const
{
    if (kind_ == Kind::Bool || kind_ == Kind::Int32) {
        return integer_ != 0;
    }
    RaiseWrongKind(kind_, KindName(Kind::Bool));
}

std::u16string Variant::AsText() const
{
    if (kind_ != Kind::TextRef) {
        RaiseWrongKind(kind_, "текст");
    }
    if (text_ == nullptr) {
        throw EAutomationError("Пустая ссылка на текст");
    }
    return *text_;
}

double Variant::AsDouble() const
{
    if (kind_ == Kind::Int32) {
        return integer_;
    }
    if (kind_ != Kind::DoubleRef) {
        RaiseWrongKind(kind_, "число");
    }
    if (double_ == nullptr) {
        throw EAutomationError("Пустая ссылка на число");
    }
    return *double_;
}

void Variant::Clear() noexcept
{
    *this = Variant();
}

bool SameMemberName(std::u16string_view left, std::u16string_view right) noexcept
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); });
}

MemberTable::MemberTable(std::initializer_list<std::pair<std::u16string_view, DispId>> members)
{
    members_.reserve(members.size());
    for (const auto& [name, id] : members) {
        members_.emplace_back(std::u16string(name), id);
    }
}

std::optional<DispId> MemberTable::Find(std::u16string_view name) const noexcept
{
    for (const auto& [memberName, id] : members_) {
        if (SameMemberName(memberName, name)) {
            return id;
        }
    }
    return std::nullopt;
}

DispId MemberTable::IdOf(std::u16string_view name) const
{
    if (const auto id = Find(name)) {
        return *id;
    }
    // A name that cannot be shown as UTF-8 is still an unknown member.
    std::string shown;
    try {
        shown = ToUtf8(name);
    } catch (const EAutomationError&) {
        shown = "?";
    }
    throw EAutomationError("Неизвестный член объекта: «" + shown + "»");
}

std::u16string_view MemberTable::NameOf(DispId id) const noexcept
{
    for (const auto& [memberName, memberId] : members_) {
        if (memberId == id) {
            return memberName;
        }
    }
    return {};
}

void RegisterClass(const std::string& progId, ClassFactory factory)
{
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const std::string key = AsciiLowerCopy(progId);
    if (const auto old = registry.classIdsByProgId.find(key);
        old != registry.classIdsByProgId.end()) {
        registry.factories.erase(old->second);
    }
    const ClassId classId = MakeClassId(++registry.lastSerial);
    registry.classIdsByProgId[key] = classId;
    registry.factories[classId] = std::move(factory);
}

void UnregisterClass(const std::string& progId)
{
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.classIdsByProgId.find(AsciiLowerCopy(progId));
    if (found == registry.classIdsByProgId.end()) {
        return;
    }
    registry.factories.erase(found->second);
    registry.classIdsByProgId.erase(found);
}

void CoInitialize()
{
    ++initialisationDepth;
}

void CoUninitialize()
{
    if (initialisationDepth > 0) {
        --initialisationDepth;
    }
}

ClassId CLSIDFromProgID(std::string_view progId)
{
    RequireInitialised();
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.classIdsByProgId.find(AsciiLowerCopy(progId));
    if (found == registry.classIdsByProgId.end()) {
        throw EAutomationError("Класс «" + std::string(progId) + "» не зарегистрирован");
    }
    return found->second;
}

std::shared_ptr<IDispatch> CoCreateInstance(const ClassId& classId)
{
    RequireInitialised();
    ClassFactory factory;
    {
        ClassRegistry& registry = Registry();
        const std::lock_guard lock(registry.mutex);
        const auto found = registry.factories.find(classId);
        if (found == registry.factories.end()) {
            throw EAutomationError("Неизвестный класс " + classId);
        }
        factory = found->second;
    }
    // The factory runs unlocked: starting a server may take long or use the registry itself.
    std::shared_ptr<IDispatch> instance;
    try {
        instance = factory();
    } catch (const EAutomationError&) {
        // A server's own error names its fault already.
        throw;
    } catch (const std::exception& error) {
        throw EAutomationError("Не удалось создать объект класса " + classId + ": " + error.what());
    } catch (...) {
        throw EAutomationError("Не удалось создать объект класса " + classId +
                               ": неизвестная ошибка");
    }
    if (!instance) {
        throw EAutomationError("Сервер класса " + classId + " не создал объект");
    }
    return instance;
}

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string result;
    result.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t codePoint = 0;
        std::size_t length = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            codePoint = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            codePoint = lead & 0x1Fu;
            length = 2;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            codePoint = lead & 0x0Fu;
            length = 3;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            codePoint = lead & 0x07u;
            length = 4;
            smallest = 0x10000;
        } else {
            RaiseMalformedText();
        }
        if (utf8.size() - i < length) {
            RaiseMalformedText();
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                RaiseMalformedText();
            }
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        if (codePoint < smallest || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            RaiseMalformedText();
        }
        if (codePoint >= 0x10000) {
            const char32_t offset = codePoint - 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FFu)));
        } else {
            result.push_back(static_cast<char16_t>(codePoint));
        }
        i += length;
    }
    return result;
}

std::string ToUtf8(std::u16string_view utf16)
{
    std::string result;
    result.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t codePoint = utf16[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) {
                RaiseMalformedText();
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            RaiseMalformedText();
        }
        if (codePoint < 0x80) {
            result.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            result.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            result.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            result.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return result;
}

} // namespace viltar::automation
