#include <gtest/gtest.h>

#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "messages/message_text.h"

namespace tessera {
namespace {

TEST(FillInMessage, ReplacesNumberedPlaceholdersOnly) {
    EXPECT_EQ(fill_in_message("%2-%1 %3 100% %%1 %0 end%", {"a", "b"}), "b-a %3 100% %a %0 end%");
    EXPECT_EQ(fill_in_message("%1 and %2", {"%2", "x"}), "%2 and x") << "arguments are not searched again";
}

// A place filled with texts of the table is shown in the language of the message around it,
// wherever the translation puts the place; words and texts of the table mix in one message.
TEST(MessagePlaces, ATextOfTheTableInAPlaceIsShownInTheSameLanguage) {
    // 1250 "row %1, column %2: %3"; 1248 "QoS takes 0, 1 or 2, not \"%1\""; 751 "Error row ".
    const MessageText text = MessageRef{1250, {"7"}}
                                 .with(2, words_as_they_stand("QoS"))
                                 .with(3, MessageText(1248, {"5"}) + MessageText(751));
    EXPECT_EQ(text.english(), "row 7, column QoS: QoS takes 0, 1 or 2, not \"5\"Error row ");

    MessageTable english;
    english.Default_Messages();
    EXPECT_EQ(english.text(text), text.english());

    MessageTable other;
    other.Default_Messages();
    other.apply_language_text("STR1250 = %3 (Zeile %1, Spalte %2)\nSTR1248 = QoS nicht \"%1\"\nSTR0751 = !\n");
    EXPECT_EQ(other.text(text), "QoS nicht \"5\"! (Zeile 7, Spalte QoS)");

    // A place beyond the words given, and a place that replaces a word given.
    EXPECT_EQ(other.text(MessageRef{1250, {"1", "2", "3"}}.with(1, MessageText(751))),
              "3 (Zeile !, Spalte 2)");
    EXPECT_EQ(MessageRef{1250}.with(3, words_as_they_stand("x")).english(), "row %1, column %2: x");
    const MessageRef one = MessageRef{1250, {"7"}}.with(2, MessageText(751));
    const MessageRef other_place = MessageRef{1250, {"7"}}.with(2, MessageText(752));
    EXPECT_NE(one, other_place) << "places take part in the comparison";
}

}  // namespace
}  // namespace tessera
