#pragma once

#include <memory>

namespace viltar {

class TForm1;

// Sets the application title and creates the eight windows in their fixed order: TForm1 (the
// main window), TForm2, TForm3, TForm4, TForm5, TForm6, TForm7, TForm9. The main window owns
// the other seven; the caller owns the main window, which is not shown yet.
std::unique_ptr<TForm1> CreateWindows();

struct TDialogWindows;
// The seven windows after the main one, in their order, for that main window.
TDialogWindows CreateDialogs(TForm1& mainWindow);

} // namespace viltar
