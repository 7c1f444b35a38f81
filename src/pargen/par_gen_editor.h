#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "messages/message_text.h"
#include "pargen/pargen_settings.h"

namespace tessera::pargen {

// Texts of the settings dialog's opening and saving.
namespace par_gen_editor_message {
// After the reason a ParGen.xml could not be read: the dialog shows the new-project values,
// and OK keeps the file beside the new one.
inline constexpr int kDamagedNewValues = 406;
inline constexpr int kDamagedKeptOnOk = 407;
// OK could not keep the damaged file; the reason follows on the next line.
inline constexpr int kDamagedNotKept = 408;
// Cancel, Escape or the close box while a value on screen differs from the opened ones.
inline constexpr int kDiscardSettings = 1680;
// Before the lines of the values a field would not take, kept as the file holds them.
inline constexpr int kLoadedKeptAsTheyAre = 1417;
}  // namespace par_gen_editor_message

// What the communication settings dialog (TFParGen) does between its opening and its closing,
// without widgets: reading ParGen.xml (a file that cannot be read opens at the new-project
// values and is kept beside the new one on OK), what Cancel would discard, and OK's checks and
// save. The dialog shows the values and hands them back; every text comes back as messages of
// the table for the dialog to show.
class ParGenEditor {
public:
    // lock_wait: how long a save waits for another program's lock on the project.
    explicit ParGenEditor(std::chrono::milliseconds lock_wait = std::chrono::milliseconds(2000))
        : lock_wait_(lock_wait) {}

    // The opening: the values of the file (no file: the new-project values). A file that
    // cannot be read gives the new-project values, nothing of it and nothing of an earlier
    // opening, and counts as damaged until a save. The values opened are also what Cancel
    // compares with until on_screen_after_opening says otherwise.
    const TParGenSettings& open(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }
    bool file_damaged() const { return file_damaged_; }
    // The error box of a damaged opening: the reason, a blank line, kDamagedNewValues, a line
    // break and kDamagedKeptOnOk. Empty when the file was read.
    const MessageText& damaged_notice() const { return damaged_notice_; }
    // The values of the last opening or save: a field the dialog has no control for keeps them.
    const TParGenSettings& loaded() const { return loaded_; }

    // The values as the controls show them right after the opening: a value a control cannot
    // show as stored is then no edit.
    void on_screen_after_opening(const TParGenSettings& on_screen) { opened_ = on_screen; }
    // Whether a value on screen differs from the opened ones: what Cancel would discard.
    bool changed(const TParGenSettings& on_screen) const { return !(on_screen == opened_); }
    // Cancel, Escape and the close box: the question to ask (kDiscardSettings, No its default
    // answer) before the values on screen go; nothing when they may go at once.
    std::optional<MessageText> discard_question(const TParGenSettings& on_screen) const;

    // OK: the checks (Controllo_Dati), then, holding the project's lock, the damaged file kept
    // beside (ParGen.xml.damaged) and the values written atomically. Returns the text of the
    // error box when the values are refused or cannot be saved: the first failing check, a
    // project locked by another program, kDamagedNotKept and the reason, or why the file cannot
    // be written; nothing is written then and the old file stays. Nothing when saved: the saved
    // values are then the opened ones, and the file is no longer damaged.
    std::optional<MessageText> save(const TParGenSettings& settings);

private:
    std::chrono::milliseconds lock_wait_;
    std::filesystem::path file_;
    TParGenSettings loaded_;
    TParGenSettings opened_;
    bool file_damaged_ = false;
    MessageText damaged_notice_;
};

// The warning after an opening whose values a single-line field would not take (longer than
// its typing limit, or holding a control character), which are kept as they are:
// kLoadedKeptAsTheyAre, then a line "caption: why" for each, in the order of the rows. Nothing
// when every value fits its field.
std::optional<MessageText> loaded_value_notes(const TParGenSettings& settings);

}  // namespace tessera::pargen
