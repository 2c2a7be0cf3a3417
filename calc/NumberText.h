#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace viltar {

// A text that does not read as a number. The message is Russian and names the text;
// the window layer shows it as the application's standard error report.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const std::string& text, bool expectedInteger);
    const std::string& Text() const noexcept { return text_; }

private:
    std::string text_;
};

// The user's decimal separator (',' in the Russian locale). Read once at start-up from
// LC_NUMERIC; tests set it explicitly. Every number text below uses it.
char DecimalSeparator() noexcept;
void SetDecimalSeparator(char separator) noexcept;
// The separator of the environment's locale ("" locale), '.' when it cannot be read.
char LocaleDecimalSeparator();

// Both forms round the value's 18-significant-digit decimal expansion half away from zero.
// Non-finite values give "NAN", "INF" and "-INF".
// General form with up to 15 significant digits: 0,065; 5E-5; 2E20; 220.
std::string FormatGeneral(double value);
// Fixed form with one decimal and at most 6 significant digits: 0,3; 123457,0; 1,23457E6.
std::string FormatFixed1(double value);
// [blanks][+|-]digits[sep digits][(E|e)[+|-]digits][blanks]; throws EConvertError otherwise.
double ParseNumber(const std::string& text);
// [blanks][+|-]digits within the signed 32-bit range; throws EConvertError otherwise.
std::int32_t ParseInteger(const std::string& text);
// Plain decimal digits, "-" for negatives.
std::string IntegerText(std::int32_t value);

} // namespace viltar
