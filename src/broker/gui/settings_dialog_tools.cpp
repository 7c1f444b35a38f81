/*
 * Attaches the connection-test button and the PEM helpers to the settings dialog. The button takes
 * dialog.values() at each test, and the dialog gets a pair of functions: one reads a PEM file, the
 * other turns PEM text into a two-line summary of its first certificate in the current language.
 */
#include "broker/gui/settings_dialog_tools.h"

#include <ctime>
#include <string>

#include "app/app_state.h"
#include "broker/gui/connection_test_button.h"
#include "broker/tls_material.h"
#include "messages/message_ref.h"
#include "pargen/gui/par_gen_dialog.h"

namespace tessera {

namespace {

// What a certificate field's text holds.
constexpr int kMsgSubject = 1409;
constexpr int kMsgValidUntil = 1410;
constexpr int kMsgExpiredOn = 1411;
constexpr int kMsgNotValidBefore = 1412;
constexpr int kMsgNotACertificate = 1413;

// Line one names the subject; line two gives one date, not_before when the certificate is not yet
// valid and otherwise not_after, worded as expired or valid until. Text that cannot be read gives
// a single line carrying the reader's error.
std::string describe_certificate(const AppState& state, const std::string& pem) {
    const broker::CertificateText read = broker::read_certificate_text(pem, std::time(nullptr));
    if (!read.ok()) return state.messages.text(MessageRef{kMsgNotACertificate, {read.error}});
    const broker::CertificateInfo& first = read.certificates.front();
    // Expiry is checked before "not yet valid", so a certificate flagged both is reported as
    // expired, though with its not_before date.
    const int when = first.expired ? kMsgExpiredOn : first.not_yet_valid ? kMsgNotValidBefore : kMsgValidUntil;
    const std::string& date = first.not_yet_valid ? first.not_before : first.not_after;
    return state.messages.text(MessageRef{kMsgSubject, {first.subject}}) + "\n" +
           state.messages.text(MessageRef{when, {date}});
}

}  // namespace

void attach_to_settings_dialog(TFParGen& dialog, AppState& state, Prompter& prompter) {
    // The button is owned through its Qt parent, the dialog's button panel; the lambda reads the
    // dialog's values at each test.
    new ConnectionTestButton(dialog, state, prompter, [&dialog] { return dialog.values(); });
    dialog.set_pem_reading({[](const std::filesystem::path& file) { return broker::read_pem_file(file); },
                            [&state](const std::string& pem) { return describe_certificate(state, pem); }});
}

}  // namespace tessera
