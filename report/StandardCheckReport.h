#pragma once

// The report's section on the check by ГОСТ 28249-93: its placeholders and fills, made after
// the template's fixed fills. The check is that of the circuit as the record holds it.

#include "CircuitData.h"
#include "ReportPlan.h"

#include <vector>

namespace viltar {

// Every placeholder of the section, once each.
const std::vector<TPlaceholderUse>& StandardCheckPlaceholders();

// The fills in document order: the transformer's impedance, one table row per section (empty
// beyond the filled ones), the current's formula, the rule, the check's line and how it
// compares with the main verdict. When the check could not be made, only its line says why.
std::vector<TReportFill> StandardCheckReportFills(const TCircuitData& circuit, int sectionCount);

} // namespace viltar
