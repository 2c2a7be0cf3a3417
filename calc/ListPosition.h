#pragma once

#include <cstddef>
#include <cstdint>

namespace viltar {

// Whether a list position names an entry; -1 (nothing selected) and positions past the end
// do not.
template <typename List>
constexpr bool IsPositionIn(const List& list, int position)
{
    return position >= 0 && static_cast<std::size_t>(position) < list.size();
}

// Code of a list entry: its position + 1; any other position (a text that is no entry)
// clears the code, so a code never outlives the entry it stood for.
template <typename List>
constexpr void SetCodeFromPosition(std::int32_t& code, const List& list, int position)
{
    code = IsPositionIn(list, position) ? position + 1 : 0;
}

} // namespace viltar
