#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace viltar {

// An input that an operation needs and lacks, or holds in a form it cannot use: the control
// to put the focus on, and a Russian message that names the field and what it expects.
template <typename Field>
struct TInputProblem
{
    Field Where;
    std::string Message;
};

template <typename Field>
using TInputCheck = std::optional<TInputProblem<Field>>;

// An operation was asked to use an input that its check refuses; the message is the check's.
class EInputProblem : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A user's text quoted in a message: «text», cut after a sensible length (at a whole UTF-8
// character) so that a long pasted text cannot blow the message box up.
inline std::string QuotedInput(std::string_view text)
{
    constexpr std::size_t MaxQuotedBytes = 60;
    if (text.size() <= MaxQuotedBytes) {
        return "«" + std::string(text) + "»";
    }
    std::size_t cut = MaxQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return "«" + std::string(text.substr(0, cut)) + "…»";
}

} // namespace viltar
