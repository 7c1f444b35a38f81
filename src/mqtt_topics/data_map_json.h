#pragma once

#include <string>

#include "mqtt_topics/data_map.h"

namespace tessera {

// The data map as one JSON object: {"publish": T, "subscribe": T}, each T being
// {"area", "exchanged", "rows": [{"row", "topic", "start", "end"}], "past_area": [rows],
//  "overlaps": [{"rows": [a, b], "start", "end"}], "outside_exchanged": [rows],
//  "not_mapped": [rows], "duplicates": [{"rows": [first, later]}],
//  "refused_topics": [{"row", "problem"}]}, with every "end" exclusive; a problem is
// "control_character", "too_long", "wildcard" or "wildcard_level". Texts that are not valid UTF-8 carry
// U+FFFD in place of each bad sequence, so the output is always valid JSON.
std::string data_map_json(const DataMap& map);

}  // namespace tessera
