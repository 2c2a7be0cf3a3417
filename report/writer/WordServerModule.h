#pragma once

// The "Word.Application" server as a module the program loads when the first report starts,
// so that the program itself loads no office library. Plain C++, no UNO.

namespace viltar::writer {

// The module's file, next to the program's executable.
inline constexpr const char* WordServerModuleFileName = "viltar-word-server.so";
// Its entry point (an automation::ModuleEntryPoint): the class object of "Word.Application"
// with the default options (the system's LibreOffice, the user's profile).
inline constexpr const char* WordServerEntryPointName = "ViltarWordApplicationClass";

} // namespace viltar::writer
