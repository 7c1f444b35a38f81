#pragma once

#include <string>
#include <vector>

namespace tessera {

struct MessageRef;
struct MessageText;

// A place of a message filled with messages of the table instead of words: a table's name, a
// column's caption, the text of a check, shown in the same language as the message around it.
struct MessagePlace {
    int place = 0;  // 1 for %1 ... 9 for %9
    std::vector<MessageRef> parts;

    friend bool operator==(const MessagePlace&, const MessagePlace&) = default;
};

// A message of the table with the words that fill its places, for texts the core composes and
// a dialog shows in the user's language (MessageTable::text). The arguments are names, numbers
// and the system's own words, never English sentences; a place that holds a text of the table
// is given as such (with), so that it is shown in the language of the whole.
struct MessageRef {
    int index = -1;  // -1: no message
    std::vector<std::string> arguments = {};
    std::vector<MessagePlace> places = {};  // they take the place of the argument of the same number

    bool empty() const { return index < 0; }
    // The same message with %place filled by a text of the table.
    MessageRef with(int place, const MessageText& text) &&;
    // The words of every place, a place's text made by part_text for each of its messages.
    template <typename PartText>
    std::vector<std::string> filled_arguments(const PartText& part_text) const {
        std::vector<std::string> filled = arguments;
        for (const MessagePlace& p : places) {
            if (p.place < 1 || p.place > 9) continue;
            // A place before it without words stays as it is written, as with too few arguments.
            while (filled.size() < static_cast<std::size_t>(p.place)) filled.push_back("%" + std::to_string(filled.size() + 1));
            std::string text;
            for (const MessageRef& part : p.parts) text += part_text(part);
            filled[static_cast<std::size_t>(p.place) - 1] = std::move(text);
        }
        return filled;
    }
    // The text with the English defaults (logs, the command-line tools, test output).
    std::string english() const;

    friend bool operator==(const MessageRef&, const MessageRef&) = default;
};

// The English default of one index: a single blank for an index without a text of its own.
const char* english_default(int index);

// The message that shows its one argument as it stands ("%1"): another program's own words, a
// number or a name placed between messages.
inline constexpr int kSystemWordsMessage = 56;

// Words shown as they stand, as a part of a composed text.
inline MessageRef words_as_they_stand(std::string words) { return MessageRef{kSystemWordsMessage, {std::move(words)}}; }

}  // namespace tessera
