#pragma once

#include <exception>
#include <stdexcept>

#include "messages/message_text.h"

namespace tessera {

// The one exception of the project: unreadable XML, a file that cannot be written, a build
// stopped by a missing attribute. It carries its text as messages of the table, so that the
// GUI shows it in the user's language (MessageTable::text(error.message())); what() is the
// English text, for the command-line tools and logs. The text names the file (and, where
// known, the table, row and attribute) in plain words. The GUI catches it at the boundary of
// the operation, shows it and abandons that operation.
class ProjectError : public std::runtime_error {
public:
    explicit ProjectError(MessageText message)
        : std::runtime_error(message.english()), message_(std::move(message)) {}

    const MessageText& message() const { return message_; }

private:
    MessageText message_;
};

// The message of a failure that has no words at all (another exception's own words are shown
// as they stand: kSystemWordsMessage).
inline constexpr int kUnexpectedErrorMessage = 44;

// The text of any exception: a ProjectError's messages, else the exception's own words.
MessageText message_of(const std::exception& error);

}  // namespace tessera
