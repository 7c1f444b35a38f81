/*
 * Holds the indexed message texts: it builds them from the English defaults, lays a language
 * file's lines over them, and composes messages by filling their places. Load_Language always
 * resets the table first, so any entry a file does not give keeps its default. Each place's
 * messages are looked up recursively in the same table.
 */
#include "lang/message_table.h"

#include <system_error>

#include "common/bounded_read.h"
#include "common/project_error.h"
#include "lang/language_file.h"
#include "messages/message_defaults.h"
#include "messages/message_fill_in.h"

namespace fs = std::filesystem;

namespace tessera {

void MessageTable::Default_Messages() {
    // Every index without a given default keeps a single blank. Each given index must lie below
    // kSize.
    entries_.assign(kSize, " ");
    for (const MessageDefault& d : message_defaults_given()) entries_[d.index] = d.text;
}

void MessageTable::apply_language_text(std::string_view bytes) {
    for (const std::u16string& line : decode_text_lines(bytes)) {
        // A parsed line whose index lies past the table is skipped, so a file never grows the
        // table. A later line for the same index overwrites an earlier one.
        if (auto parsed = parse_language_line(line);
            parsed && parsed->index < static_cast<int>(entries_.size())) {
            entries_[parsed->index] = std::move(parsed->text);
        }
    }
}

void MessageTable::Read_Language_File(const fs::path& path) {
    std::string bytes;
    try {
        bytes = read_file_bytes(path);
    } catch (const ProjectError&) {
        return;  // an unreadable language file leaves the defaults standing
    }
    apply_language_text(bytes);
}

const std::string& MessageTable::operator[](int index) const {
    static const std::string kBlank = " ";
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return kBlank;
    return entries_[index];
}

std::string MessageTable::text(const MessageRef& message) const {
    if (message.empty()) return std::string();
    // With places, each place's messages are first turned into text in this same table and put in
    // the argument slot of their number.
    if (message.places.empty()) return fill_in_message((*this)[message.index], message.arguments);
    return fill_in_message((*this)[message.index],
                           message.filled_arguments([this](const MessageRef& part) { return text(part); }));
}

std::string MessageTable::text(const MessageText& message) const {
    std::string composed;
    for (const MessageRef& part : message.parts) composed += text(part);
    return composed;
}

std::optional<MessageText> Load_Language(MessageTable& table, const fs::path& language_folder,
                                         std::string& current_language) {
    table.Default_Messages();
    std::error_code ec;
    const fs::path chosen = language_folder / (current_language + ".lng");
    // A language is a file name inside the language folder, never a path out of it.
    const bool plain_name = !current_language.empty() &&
                            current_language.find_first_of("/\\") == std::string::npos &&
                            current_language != "..";
    std::optional<MessageText> refusal;
    // With ec, is_regular_file reports false instead of throwing, so a missing or unreachable file
    // falls through to English without a refusal.
    if (plain_name && fs::is_regular_file(chosen, ec)) {
        try {
            table.apply_language_text(read_file_bytes(chosen));
            return std::nullopt;
        } catch (const ProjectError& e) {
            refusal = e.message();  // the language the user named is not the one shown
        }
    }
    current_language = "English";
    const fs::path english = language_folder / "English.lng";
    if (fs::is_regular_file(english, ec)) table.Read_Language_File(english);
    return refusal;
}

}  // namespace tessera
