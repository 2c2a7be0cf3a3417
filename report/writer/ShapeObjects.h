#pragma once

// The drawing: Shapes (AddLine, AddTextbox), the new shape's name, and a text box's text.

#include "AutomationObject.h"

#include <memory>

namespace viltar::writer {

// The Shapes collection of a document.
std::shared_ptr<automation::IDispatch> MakeShapes(std::shared_ptr<Session> session,
                                                  std::shared_ptr<DocumentState> document);

} // namespace viltar::writer
