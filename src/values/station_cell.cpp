/*
 * Converts station ids to their names and back by scanning one small table, so a station added to
 * the enum needs a row here to be known in either direction.
 */
#include "values/station_cell.h"

#include <array>
#include <utility>

namespace vh {
namespace {
// The count must match the rows: a spare one would be value-initialised to unknown with an empty
// name, which parseStationId would then accept.
constexpr std::array<std::pair<StationId, std::string_view>, 13> kNames{{
    {StationId::unknown, "unknown"},
    {StationId::alpha, "alpha"},
    {StationId::alpha2, "alpha2"},
    {StationId::beta, "beta"},
    {StationId::gamma, "gamma"},
    {StationId::delta, "delta"},
    {StationId::epsilon, "epsilon"},
    {StationId::zeta, "zeta"},
    {StationId::eta, "eta"},
    {StationId::theta, "theta"},
    {StationId::iota, "iota"},
    {StationId::kappa, "kappa"},
    {StationId::lambda, "lambda"},
}};
}  // namespace

std::string_view stationIdName(StationId id) {
    for (const auto& [value, name] : kNames)
        if (value == id) return name;
    return "unknown";
}

std::optional<StationId> parseStationId(std::string_view name) {
    for (const auto& [value, n] : kNames)
        if (n == name) return value;
    return std::nullopt;
}

}  // namespace vh
