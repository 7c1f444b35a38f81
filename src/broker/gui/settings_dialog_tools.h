#pragma once

namespace tessera {

struct AppState;
class Prompter;
class TFParGen;

// What the settings dialog gets from the MQTT and TLS side, attached by the program's shell:
// the "Test Connection" button left of OK (it tests the values on screen, nothing is saved),
// reading a certificate or key file into a field, and the subject and dates of the first
// certificate under a certificate field.
void attach_to_settings_dialog(TFParGen& dialog, AppState& state, Prompter& prompter);

}  // namespace tessera
