#pragma once

// The "Word.Application" server as a module the program loads when the first report starts,
// so that the program itself loads no office library. Plain C++, no UNO.

#include <string>

namespace viltar::writer {

// The module's file, next to the program's executable.
inline constexpr const char* WordServerModuleFileName = "viltar-word-server.so";
// Its entry points (automation::ModuleEntryPoint): the class object of "Word.Application" with
// the default options (the system's LibreOffice, the user's profile), and the same never
// showing a window of the office (for reports written to a file).
inline constexpr const char* WordServerEntryPointName = "ViltarWordApplicationClass";
inline constexpr const char* HeadlessWordServerEntryPointName =
    "ViltarHeadlessWordApplicationClass";

// Where the module is: next to the executable, or where this environment variable says (an
// unloadable path stands for a machine without the office's libraries).
inline constexpr const char* WordServerModuleVariable = "VILTAR_WORD_SERVER";
std::string WordServerModulePath();

} // namespace viltar::writer
