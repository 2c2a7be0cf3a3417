#pragma once

// GCC 12.2 at -O3 reports -Wrestrict overlaps inside std::string's copy that cannot happen
// (GCC bug 105329). These two bracket the one statement that draws it.
#if defined(__GNUC__) && !defined(__clang__)
#define VILTAR_BEGIN_STRING_RESTRICT_FALSE_POSITIVE                                                \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VILTAR_END_STRING_RESTRICT_FALSE_POSITIVE _Pragma("GCC diagnostic pop")
#else
#define VILTAR_BEGIN_STRING_RESTRICT_FALSE_POSITIVE
#define VILTAR_END_STRING_RESTRICT_FALSE_POSITIVE
#endif
