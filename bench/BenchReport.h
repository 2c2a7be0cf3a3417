#pragma once

// One line per figure, beside its target:
//   GroupBox2MouseMove (главное окно): 3,1 мкс — цель ≤ 20 мкс — OK

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace viltar::bench {

// A decimal with a comma, as the interface writes numbers.
inline std::string FormatDecimal(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result(text);
    for (char& c : result) {
        if (c == '.') {
            c = ',';
        }
    }
    return result;
}

// Two or three significant digits for a measured figure.
inline std::string FormatFigure(double value)
{
    const double magnitude = std::fabs(value);
    return FormatDecimal(value, magnitude < 1.0     ? 3
                                : magnitude < 10.0  ? 2
                                : magnitude < 100.0 ? 1
                                                    : 0);
}

// A target as written: whole numbers without decimals.
inline std::string FormatLimit(double value)
{
    return value == std::floor(value) ? FormatDecimal(value, 0) : FormatFigure(value);
}

// Prints the line and returns whether the target is met.
inline bool PrintFigure(std::string_view label, std::string_view figure, std::string_view target,
                        bool met)
{
    std::printf("%.*s: %.*s — цель %.*s — %s\n", static_cast<int>(label.size()), label.data(),
                static_cast<int>(figure.size()), figure.data(), static_cast<int>(target.size()),
                target.data(), met ? "OK" : "НЕ ВЫПОЛНЕНО");
    std::fflush(stdout);
    return met;
}

// A figure printed without a target, for what explains the others.
inline void PrintInformation(std::string_view label, std::string_view figure)
{
    std::printf("%.*s: %.*s\n", static_cast<int>(label.size()), label.data(),
                static_cast<int>(figure.size()), figure.data());
    std::fflush(stdout);
}

} // namespace viltar::bench
