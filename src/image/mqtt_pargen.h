#pragma once

#include <string>

#include <pugixml.hpp>

#include "image/mqtt_record.h"

namespace tessera {

// Applies the MQTT, TLS and NTP keys of ParGen.xml to the MQTT record and sets Mode 2.
// settings_root is the document's first top-level node (whatever its kind or name); called
// only when the file exists. Texts are taken exactly as the element text; integers (the check
// boxes too) are the keys' image numbers of the settings table, stored in the field's width. A text that is
// not valid UTF-8 stops the build (ProjectError naming the file and the key), since the
// device reads every text as UTF-8.
void Read_ParGen_MQTT(TMQTT& record, pugi::xml_node settings_root, const std::string& file_name);

}  // namespace tessera
