/*
 * Opens, compares and saves the communication settings for the dialog, with no widgets involved.
 * open records the file and the values read from it. discard_question compares the values on
 * screen with opened_. save checks the values, takes the project lock, keeps a damaged copy if
 * needed, writes the file, and then makes the saved values the new baseline. loaded_value_notes
 * lists the loaded single-line values that their fields would not take.
 */
#include "pargen/par_gen_editor.h"

#include <exception>
#include <optional>

#include "common/project_error.h"
#include "common/project_lock.h"
#include "pargen/controllo_dati.h"
#include "pargen/damaged_copy.h"
#include "common/text.h"
#include "pargen/par_gen_rows.h"
#include "pargen/pargen_file.h"
#include "pargen/single_line_edit.h"
#include "pargen/typing_limits.h"

namespace tessera::pargen {

using namespace par_gen_editor_message;

const TParGenSettings& ParGenEditor::open(const std::filesystem::path& file) {
    file_ = file;
    // Resetting first means that a readable file opened after a damaged one leaves no damaged flag
    // or notice behind.
    file_damaged_ = false;
    damaged_notice_ = {};
    try {
        loaded_ = load_pargen_file(file);
    } catch (const std::exception& e) {
        // Any exception while reading gives the new-project values and marks the file damaged.
        loaded_ = TParGenSettings::new_project();
        file_damaged_ = true;
        damaged_notice_ = message_of(e) + words_as_they_stand("\n\n") + MessageText(kDamagedNewValues) +
                          words_as_they_stand("\n") + MessageText(kDamagedKeptOnOk);
    }
    // opened_ starts as the loaded values; the dialog can replace it through
    // on_screen_after_opening.
    opened_ = loaded_;
    return loaded_;
}

std::optional<MessageText> ParGenEditor::discard_question(const TParGenSettings& on_screen) const {
    if (!changed(on_screen)) return std::nullopt;
    return MessageText(kDiscardSettings);
}

std::optional<MessageText> ParGenEditor::save(const TParGenSettings& settings) {
    const CheckResult check = Controllo_Dati(settings);
    // A failed check returns before the lock is taken, so nothing is written.
    if (!check.ok()) return check.text();
    try {
        // No other program changes the project between the damaged copy and the save.
        const ProjectLock lock(file_.parent_path(), lock_wait_);
        if (file_damaged_) {
            try {
                // If the damaged file cannot be copied, the method returns before
                // save_pargen_file, so the damaged file is not overwritten.
                keep_damaged_copy(file_);
            } catch (const std::exception& e) {
                return MessageText(kDamagedNotKept) + words_as_they_stand("\n") + message_of(e);
            }
        }
        save_pargen_file(file_, settings);
    } catch (const std::exception& e) {
        return message_of(e);
    }
    // This is reached only after a successful write. The file then counts as undamaged, and Cancel
    // compares with the saved values.
    file_damaged_ = false;
    damaged_notice_ = {};
    loaded_ = settings;
    opened_ = settings;
    return std::nullopt;
}

std::optional<MessageText> loaded_value_notes(const TParGenSettings& settings) {
    MessageText lines;
    for (const RowSpec& spec : kRows) {
        const bool octets = spec.kind == RowKind::Octets || spec.kind == RowKind::GatewayOctets;
        if (spec.kind != RowKind::Edit && !octets) continue;  // the single-line fields
        const auto controls =
            octets ? octet_controls(spec) : std::array<std::string, 4>{std::string(spec.name)};
        for (const std::string& control : controls) {
            const auto id = find_field_by_control(control);
            // Controls that have no field are skipped.
            if (!id) continue;
            const MessageRef note =
                loaded_text_note(typing_limit(control), utf8_to_utf16(settings.text(*id)));
            if (note.empty()) continue;
            lines += words_as_they_stand("\n") + MessageText(spec.caption) + words_as_they_stand(": ") +
                     MessageText(note);
        }
    }
    // When every value fits its field the result is nothing, so no warning is shown.
    if (lines.empty()) return std::nullopt;
    return MessageText(kLoadedKeptAsTheyAre) + lines;
}

}  // namespace tessera::pargen
