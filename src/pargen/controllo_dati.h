#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "messages/message_text.h"
#include "pargen/pargen_settings.h"

namespace tessera {

// Which Wi-Fi mode a check step needs. Station means WiFi_Type is anything but 0 (access
// point) and the Wi-Fi interface does not take its address by DHCP.
enum class CheckMode { Always, AccessPoint, StationStatic };

// One row of the checks run before ParGen.xml is saved: when mode and the optional flag
// hold, each of `count` fields in file order from `first` must read as a number within
// [min, max]; the n-th field's failure is message first_message + n, followed by suffix.
struct CheckStep {
    CheckMode mode;
    std::optional<pargen::FieldId> flag;
    pargen::FieldId first;
    std::size_t count;
    std::int64_t min;
    std::int64_t max;
    int first_message;
    std::string_view suffix;
};

// The checks in the order they run.
std::span<const CheckStep> check_steps();

// The outcome of the checks: the first failure's message index and the text that follows
// it, or success.
struct CheckResult {
    int message = -1;
    std::string suffix;

    bool ok() const { return message < 0; }
    // The error box's text: the message, then the suffix as it is written.
    MessageText text() const;

    friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

// A field's text as a whole decimal number; empty text or text that is not a whole number
// reads as -1, which every range refuses.
std::int64_t read_check_number(std::string_view text);

// A field holds a character ParGen.xml cannot hold; the key and the character follow
// ("MQTT_Password, U+0001").
inline constexpr int kUnwritableCharacterMessage = 1352;

// Runs the checks in order and returns the first failure; nothing else is checked. After the
// steps, every field's text is checked for characters ParGen.xml cannot hold
// (first_unwritable_xml_character): kUnwritableCharacterMessage.
CheckResult Controllo_Dati(const TParGenSettings& settings);

}  // namespace tessera
