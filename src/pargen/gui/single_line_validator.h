#pragma once

#include <QString>
#include <QValidator>

#include <functional>

#include "messages/message_ref.h"
#include "pargen/typing_limits.h"

class QLineEdit;

namespace tessera::gui {

// Keeps a single-line field to one line of text and to its typing limit: a line break at the
// end of a paste is left out, a text with a line break or other control character inside is
// not taken, a paste over the limit is cut to it; `noted` hears why (an empty note when an
// edit was taken whole). Texts the program sets (a loaded file) are taken as they are.
class SingleLineValidator final : public QValidator {
public:
    using Noted = std::function<void(QLineEdit*, const MessageRef&)>;
    SingleLineValidator(const pargen::TypingLimit* limit, QLineEdit* edit, const bool& program_sets,
                        Noted noted);
    State validate(QString& input, int& cursor) const override;

private:
    const pargen::TypingLimit* limit_;
    QLineEdit* edit_;
    const bool& program_sets_;
    Noted noted_;
    QString accepted_;
    mutable QString given_;
};

}  // namespace tessera::gui
