#pragma once

#include <string>

#include "pargen/pargen_settings.h"

namespace tessera::testing {

// New-project settings whose MQTT client talks to a test broker on this machine's loopback
// address, on `port`, as `client_id`.
inline TParGenSettings local_broker_settings(int port, const std::string& client_id = "plant-gw") {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("MQTT_Server_URL", "127.0.0.1");
    s.set_text("MQTT_Server_Port", std::to_string(port));
    s.set_text("MQTT_Client_ID", client_id);
    return s;
}

}  // namespace tessera::testing
