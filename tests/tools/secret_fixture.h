#pragma once

// A project whose every secret setting holds a value no other setting or text contains, so a
// test can look for each in whatever a command printed.

#include <array>
#include <string>
#include <string_view>

#include "pargen/pargen_settings.h"

namespace tessera::testing {

struct SecretValue {
    std::string_view key;
    std::string_view value;
    std::string_view marker;  // a part of the value on one line, found however a line break prints
};

inline constexpr std::array<SecretValue, 6> kFixtureSecrets = {{
    {"MQTT_Password", "pw-Quokka-1", "pw-Quokka-1"},
    {"WiFi_PWD", "wifi-Quokka-2", "wifi-Quokka-2"},
    {"TLS_Client_Auth_Key", "-----BEGIN PRIVATE KEY-----\nkey-Quokka-3\n-----END PRIVATE KEY-----\n",
     "key-Quokka-3"},
    {"TLS_Client_Auth_Key_Password", "keypass-Quokka-4", "keypass-Quokka-4"},
    {"GSM_GPRS_PIN", "80613579", "80613579"},
    {"GSM_GPRS_PASSWORD", "gsm-Quokka-6", "gsm-Quokka-6"},
}};

// Settings that pass the settings dialog's checks, with every secret set.
inline TParGenSettings settings_with_secrets() {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("NTP_Poll_Time", "3600");
    for (const SecretValue& secret : kFixtureSecrets) s.set_text(secret.key, secret.value);
    return s;
}

// The keys of the fixture's secrets found in text; empty when none is.
inline std::string secrets_in(const std::string& text) {
    std::string found;
    for (const SecretValue& secret : kFixtureSecrets) {
        if (text.find(secret.marker) != std::string::npos) found += std::string(secret.key) + " ";
    }
    return found;
}

}  // namespace tessera::testing
