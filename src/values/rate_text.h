#pragma once
// The text of a rate or an effect ("earns 1.26 a second"), which the whole number of
// EngNotation::ToString would misstate below a thousand: there two truncated decimals unless the
// value is whole ("1.26", "3", "-0.50"); from a thousand on the same text as ToString.
#include <string>

#include "values/eng_notation.h"

namespace vh {

std::string rateText(const EngNotation& value);

}  // namespace vh
