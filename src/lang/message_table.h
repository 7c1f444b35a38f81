#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"

namespace tessera {

// The 5300 indexed texts every visible string comes from. Language files replace entries
// below 5100 only; entries 5100 and up always keep their English default.
class MessageTable {
public:
    static constexpr int kSize = 5300;
    static constexpr int kReplaceLimit = 5100;

    // Empties the table and appends the 5300 English defaults in index order.
    void Default_Messages();

    // Applies a language file (see language_file.h for the line rules). A file that cannot
    // be read leaves the table as it is. Never changes the number of entries.
    void Read_Language_File(const std::filesystem::path& path);
    void apply_language_text(std::string_view bytes);

    // Entry by index; an index outside the table gives a single blank.
    const std::string& operator[](int index) const;
    std::size_t size() const { return entries_.size(); }

    // A composed text in this table's language: each message with its places filled in.
    std::string text(const MessageRef& message) const;
    std::string text(const MessageText& message) const;
    // text as a ShowText; the table must outlive it.
    ShowText show() const {
        return [this](const MessageText& message) { return text(message); };
    }

private:
    std::vector<std::string> entries_;
};

// Rebuilds the table from the defaults and applies the language file of current_language
// from language_folder. When that file does not exist or cannot be read (a file over 64 MB,
// one the user may not read), current_language becomes "English" and English.lng is applied
// if present; for a file that exists but cannot be read the reason naming the file comes
// back, so a choice of that language can be refused with it.
std::optional<MessageText> Load_Language(MessageTable& table, const std::filesystem::path& language_folder,
                                         std::string& current_language);

}  // namespace tessera
