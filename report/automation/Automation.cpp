#include "Automation.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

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

ClassId MakeClassId(unsigned long long serial)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{5649004C-5441-5200-0000-%012llX}", serial);
    return buffer;
}

// One registered class: a factory, a class object, or a module that gives the class object.
struct ClassEntry
{
    ClassFactory Factory;
    std::string ModulePath;
    std::string EntryPointName;
    // Guards Object and the module's loading.
    std::mutex Mutex;
    std::shared_ptr<IClassObject> Object;
    std::atomic<bool> Preparing{false};
    std::thread Preparation;

    ClassEntry() = default;
    ClassEntry(const ClassEntry&) = delete;
    ClassEntry& operator=(const ClassEntry&) = delete;
    // A preparation only loads a module and starts its server's own work: soon done.
    ~ClassEntry()
    {
        if (Preparation.joinable()) {
            Preparation.join();
        }
    }
};

// Registry contents; one lock guards both maps. Entries live to the end of the run, so that
// a preparation can still be waited for and ended after its class was registered again.
struct ClassRegistry
{
    std::mutex mutex;
    std::map<std::string, ClassId> classIdsByProgId; // key: ProgID in ASCII lower case
    std::map<ClassId, std::shared_ptr<ClassEntry>> factories;
    std::vector<std::shared_ptr<ClassEntry>> everyEntry;
    unsigned long long lastSerial = 0;
};

ClassRegistry& Registry()
{
    static ClassRegistry registry;
    return registry;
}

void AddClass(const std::string& progId, std::shared_ptr<ClassEntry> entry)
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
    registry.factories[classId] = entry;
    if (entry->Object || !entry->ModulePath.empty()) {
        registry.everyEntry.push_back(std::move(entry));
    }
}

// The class object of a module class, loading the module on first use. Null for a class
// registered with a plain factory.
std::shared_ptr<IClassObject> ClassObjectOf(ClassEntry& entry)
{
    const std::lock_guard lock(entry.Mutex);
    if (entry.Object || entry.ModulePath.empty()) {
        return entry.Object;
    }
    // Never unloaded: the objects it made may outlive every reference the caller keeps.
    void* module = dlopen(entry.ModulePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
        const char* reason = dlerror();
        throw EAutomationError("не удалось загрузить модуль сервера «" + entry.ModulePath +
                               "»: " + (reason != nullptr ? reason : "неизвестная ошибка"));
    }
    const auto entryPoint =
        reinterpret_cast<ModuleEntryPoint>(dlsym(module, entry.EntryPointName.c_str()));
    IClassObject* object = entryPoint != nullptr ? entryPoint() : nullptr;
    if (object == nullptr) {
        throw EAutomationError("модуль сервера «" + entry.ModulePath + "» не отдал объект класса");
    }
    // The module keeps its class object; the registry only refers to it.
    entry.Object = std::shared_ptr<IClassObject>(object, [](IClassObject*) {});
    return entry.Object;
}

std::shared_ptr<ClassEntry> EntryOfProgId(const std::string& progId)
{
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.classIdsByProgId.find(AsciiLowerCopy(progId));
    if (found == registry.classIdsByProgId.end()) {
        return nullptr;
    }
    return registry.factories.at(found->second);
}

thread_local int initialisationDepth = 0;

void RequireInitialised()
{
    if (initialisationDepth <= 0) {
        throw EAutomationError("Автоматизация не инициализирована в этом потоке");
    }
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
    auto entry = std::make_shared<ClassEntry>();
    entry->Factory = std::move(factory);
    AddClass(progId, std::move(entry));
}

void RegisterClassObject(const std::string& progId, std::shared_ptr<IClassObject> classObject)
{
    auto entry = std::make_shared<ClassEntry>();
    entry->Object = std::move(classObject);
    AddClass(progId, std::move(entry));
}

void RegisterModuleClass(const std::string& progId, std::string modulePath,
                         std::string entryPointName)
{
    auto entry = std::make_shared<ClassEntry>();
    entry->ModulePath = std::move(modulePath);
    entry->EntryPointName = std::move(entryPointName);
    AddClass(progId, std::move(entry));
}

void PrepareClassInBackground(const std::string& progId, const std::string& documentPath)
{
    const std::shared_ptr<ClassEntry> entry = EntryOfProgId(progId);
    if (!entry || entry->Factory || entry->Preparing.exchange(true)) {
        return;
    }
    if (entry->Preparation.joinable()) {
        // The earlier preparation has finished.
        entry->Preparation.join();
    }
    try {
        entry->Preparation = std::thread([entry, documentPath] {
            try {
                if (const std::shared_ptr<IClassObject> object = ClassObjectOf(*entry)) {
                    if (documentPath.empty()) {
                        object->Prepare();
                    } else {
                        object->PrepareFor(documentPath);
                    }
                }
            } catch (...) {
                // Creating the instance tries again and reports why.
            }
            entry->Preparing = false;
        });
    } catch (...) {
        entry->Preparing = false;
    }
}

void EndClassPreparations() noexcept
{
    std::vector<std::shared_ptr<ClassEntry>> entries;
    {
        ClassRegistry& registry = Registry();
        const std::lock_guard lock(registry.mutex);
        entries = registry.everyEntry;
    }
    for (const std::shared_ptr<ClassEntry>& entry : entries) {
        if (entry->Preparation.joinable()) {
            entry->Preparation.join();
        }
        std::shared_ptr<IClassObject> object;
        {
            const std::lock_guard lock(entry->Mutex);
            object = entry->Object;
        }
        if (object) {
            object->EndPrepared();
        }
    }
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
    std::shared_ptr<ClassEntry> entry;
    {
        ClassRegistry& registry = Registry();
        const std::lock_guard lock(registry.mutex);
        const auto found = registry.factories.find(classId);
        if (found == registry.factories.end()) {
            throw EAutomationError("Неизвестный класс " + classId);
        }
        entry = found->second;
    }
    // The factory runs unlocked: starting a server may take long or use the registry itself.
    std::shared_ptr<IDispatch> instance;
    try {
        if (entry->Factory) {
            instance = entry->Factory();
        } else if (const std::shared_ptr<IClassObject> object = ClassObjectOf(*entry)) {
            instance = object->CreateInstance();
        }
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
