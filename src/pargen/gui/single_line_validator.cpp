#include "pargen/gui/single_line_validator.h"

#include <QLineEdit>

#include <utility>

#include "pargen/single_line_edit.h"

namespace tessera::gui {

SingleLineValidator::SingleLineValidator(const pargen::TypingLimit* limit, QLineEdit* edit,
                                         const bool& program_sets, Noted noted)
    : QValidator(edit), limit_(limit), edit_(edit), program_sets_(program_sets), noted_(std::move(noted)) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        accepted_ = text;
        given_.clear();
    });
}

QValidator::State SingleLineValidator::validate(QString& input, int& cursor) const {
    // The control validates the text this validator gave it once more: that is no new edit.
    if (program_sets_ || input == accepted_ || input == given_) return Acceptable;
    const pargen::SingleLineEdit edit =
        pargen::single_line_edit(limit_, accepted_.toStdU16String(), input.toStdU16String());
    noted_(edit_, edit.note);
    if (!edit.taken) return Invalid;
    // An edit taken as it is keeps the cursor where the control put it: from the texts alone
    // the place of an edit is ambiguous (selecting "1883" and typing "3" looks like deleting
    // "188", which would put the cursor in front and turn a typed 38713 into 87133).
    const QString kept = QString::fromStdU16String(edit.text);
    if (kept != input) {
        input = kept;
        cursor = static_cast<int>(edit.cursor);
    }
    given_ = input;
    return Acceptable;
}

}  // namespace tessera::gui
