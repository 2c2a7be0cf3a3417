#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace viltar {

// Position in the kind list + 1; 0 = not chosen yet.
using TConductorKind = std::int32_t;
inline constexpr TConductorKind PvcCable = 1;
inline constexpr TConductorKind PaperCable = 2;
inline constexpr TConductorKind BareWire = 3;
inline constexpr TConductorKind Busbar = 4;

// 0 = not chosen yet.
using TConductorMaterial = std::int32_t;
inline constexpr TConductorMaterial Aluminium = 1;
inline constexpr TConductorMaterial Copper = 2;

inline constexpr std::array<std::string_view, 4> ConductorKindEntries = {
    "Кабель с ПВХ изоляцией", "Кабель с бумажной изоляцией", "Неизолированный провод", "Шина"};
// Material list of kinds 1, 2 and 4; position 0 gives code 1, position 1 code 2.
inline constexpr std::array<std::string_view, 2> TwoMaterialEntries = {"Алюминий", "Медь"};
// Material list of bare wire; position 0 gives code 1.
inline constexpr std::array<std::string_view, 1> AluminiumOnlyEntries = {"Алюминий"};

// Cross-sections in mm²; the comma in "1,5" belongs to the entry text.
inline constexpr std::array<std::string_view, 15> CableCrossSectionEntries = {
    "1,5", "2,5", "4", "6", "10", "16", "25", "35", "50", "70", "95", "120", "150", "185", "240"};
inline constexpr std::array<std::string_view, 8> BareWireCrossSectionEntries = {
    "16", "25", "35", "50", "70", "95", "120", "150"};
// Width × thickness in mm; the "х" is the Cyrillic letter (U+0445).
inline constexpr std::array<std::string_view, 16> BusbarCrossSectionEntries = {
    "25х3", "30х4", "40х4",  "40х5",  "50х5",  "50х6",   "60х6",  "60х8",
    "80х6", "80х8", "80х10", "100х6", "100х8", "100х10", "120х8", "120х10"};

// The cross-section list of a kind; empty for a code outside 1..4.
std::span<const std::string_view> CrossSectionEntries(TConductorKind kind);

// Resistance per km (Ω/km) of one conductor: nothing when the kind is not 1..4, the position
// is outside the kind's list (-1 included), or, for kinds other than bare wire, the material
// is neither 1 nor 2. Bare wire has its aluminium table only and ignores the material.
std::optional<double> ResistancePerKm(TConductorKind kind, TConductorMaterial material,
                                      int position);

// The report's words: "жила кабеля", "жила провода", "шина"; "Алюминиевая", "Медная".
// Empty for a code outside the lists.
std::string_view ConductorKindWord(TConductorKind kind);
std::string_view ConductorMaterialWord(TConductorMaterial material);

} // namespace viltar
