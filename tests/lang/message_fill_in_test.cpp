#include <gtest/gtest.h>

#include "messages/message_fill_in.h"

namespace tessera {
namespace {

TEST(FillInMessage, ReplacesNumberedPlaceholdersOnly) {
    EXPECT_EQ(fill_in_message("%2-%1 %3 100% %%1 %0 end%", {"a", "b"}), "b-a %3 100% %a %0 end%");
    EXPECT_EQ(fill_in_message("%1 and %2", {"%2", "x"}), "%2 and x") << "arguments are not searched again";
}

}  // namespace
}  // namespace tessera
