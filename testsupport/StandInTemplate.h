#pragma once

#include <string>

namespace viltar::support {

// A non-empty file named "Отчёт.doc" in a temporary directory that lasts until the process
// ends: a template path that passes the report run's checks, for runs against the recording
// fake, which never reads it.
const std::string& StandInTemplatePath();

} // namespace viltar::support
