/*
 * Checks the column layout of the publish and subscribe topic tables, the Y check-box test, and
 * the row rules of TopicTable. publish_with_topics builds a publish table with one empty_row per
 * topic and only the Topic cell filled, so length() can be judged on the Topic column alone. The
 * row tests go through append_row, insert_row, erase_row, cell and set_cell, and check which calls
 * throw which standard exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mqtt_topics/topic_table.h"

namespace tessera {
namespace {

TEST(TopicColumns, PublishAndSubscribeColumnsFollowTheFileOrderWithHeadersAndVisibility) {
    const auto pub = topic_columns(TopicTableKind::Publish);
    ASSERT_EQ(pub.size(), 15u);
    std::string names;
    std::string hidden;
    // Each attribute is joined with a trailing comma, so the expected list ends in one; only
    // columns whose shown flag is false go into hidden.
    for (const auto& c : pub) {
        names += std::string(c.attribute) + ",";
        if (!c.shown) hidden += std::string(c.attribute) + ",";
    }
    EXPECT_EQ(names,
              "Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,FormatHex,InputTemplate,"
              "Template,OnChange,OnCMD,OnTimer,Time,Mnemonic,");
    EXPECT_EQ(hidden, "IPAddress,FormatHex,InputTemplate,");
    // header_message is the message number the column's caption is taken from; Time and FormatHex
    // are spot-checked by their publish_column index.
    EXPECT_EQ(pub[publish_column::Time].header_message, 785);
    EXPECT_EQ(pub[publish_column::FormatHex].header_message, 5000);

    const auto sub = topic_columns(TopicTableKind::Subscribe);
    // The subscribe table has two columns fewer than the publish one: it has Port and EthType but
    // none of OnChange, OnCMD, OnTimer or Time, and it also hides Retained.
    ASSERT_EQ(sub.size(), 13u);
    names.clear();
    hidden.clear();
    for (const auto& c : sub) {
        names += std::string(c.attribute) + ",";
        if (!c.shown) hidden += std::string(c.attribute) + ",";
    }
    EXPECT_EQ(names,
              "Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,Port,EthType,"
              "InputTemplate,FormatHex,Template,Mnemonic,");
    EXPECT_EQ(hidden, "Retained,IPAddress,Port,EthType,InputTemplate,FormatHex,");
    EXPECT_EQ(sub[subscribe_column::Template].header_message, 746);
    EXPECT_EQ(sub[subscribe_column::FormatHex].header_message, 5001);

    EXPECT_STREQ(topic_table_element(TopicTableKind::Publish), "MQTT_Publish");
    EXPECT_STREQ(topic_table_element(TopicTableKind::Subscribe), "MQTT_Subscribe");
}

// is_checked takes the text exactly as it is: no trimming, no other yes-words, so " Y" and "YES"
// count as unchecked.
TEST(TopicCheckBox, OnlyYInEitherCaseIsChecked) {
    EXPECT_TRUE(is_checked("Y"));
    EXPECT_TRUE(is_checked("y"));
    for (const char* text : {"N", "", " Y", "Y ", "YES", "1"}) {
        EXPECT_FALSE(is_checked(text)) << '"' << text << '"';
    }
}

// Appends the rows in the given order; the empty list gives a table with no rows.
TopicTable publish_with_topics(std::initializer_list<const char*> topics) {
    TopicTable t(TopicTableKind::Publish);
    for (const char* topic : topics) {
        TopicRow row = t.empty_row();
        row[kTopicColumn] = topic;
        t.append_row(row);
    }
    return t;
}

// length() counts rows up to the first Topic that is blank after trimming. {"a", "   ", "c"} gives
// 1 because spaces and a tab both trim to nothing, while " a " trims to "a" and still counts.
TEST(TopicTableLength, EndsAtTheFirstRowWhoseTrimmedTopicIsEmpty) {
    EXPECT_EQ(publish_with_topics({}).length(), 0u);
    EXPECT_EQ(publish_with_topics({"a", "b", "c"}).length(), 3u);
    EXPECT_EQ(publish_with_topics({"", "b"}).length(), 0u);
    EXPECT_EQ(publish_with_topics({"a", "   ", "c"}).length(), 1u);
    EXPECT_EQ(publish_with_topics({"a", "\t", "c"}).length(), 1u);
    EXPECT_EQ(publish_with_topics({" a ", "b", ""}).length(), 2u);
}

// insert_row at 1 pushes the old row 1 down to 2, and erase_row(0) then moves everything up by
// one.
TEST(TopicTableRows, CellsAreAddressedByRowAndColumnAndRowsMoveWhole) {
    TopicTable t(TopicTableKind::Subscribe);
    EXPECT_EQ(t.column_count(), 13u);
    EXPECT_EQ(t.column_of("EthType"), subscribe_column::EthType);
    EXPECT_EQ(t.column_of("OnTimer"), std::nullopt);  // a publish-only column
    t.append_row(t.empty_row());
    t.append_row(t.empty_row());
    t.set_cell(0, subscribe_column::Topic, "first");
    t.set_cell(1, subscribe_column::Topic, "second");
    t.set_cell(1, subscribe_column::Port, "502");
    TopicRow inserted = t.empty_row();
    inserted[subscribe_column::Topic] = "inserted";
    t.insert_row(1, inserted);
    EXPECT_EQ(t.cell(1, subscribe_column::Topic), "inserted");
    EXPECT_EQ(t.cell(2, subscribe_column::Topic), "second");
    EXPECT_EQ(t.cell(2, subscribe_column::Port), "502");  // hidden fields move with their row
    t.erase_row(0);
    EXPECT_EQ(t.row_count(), 2u);
    EXPECT_EQ(t.cell(0, subscribe_column::Topic), "inserted");
    // After the erase there are two rows, so row index 2 and column index 13 (of 13 columns) are
    // both out of range.
    EXPECT_THROW(t.cell(2, 0), std::out_of_range);
    EXPECT_THROW(t.set_cell(0, 13, "x"), std::out_of_range);
    EXPECT_THROW(t.erase_row(2), std::out_of_range);
    EXPECT_THROW(t.insert_row(3, t.empty_row()), std::out_of_range);
}

// A TopicRow of 13 cells has the subscribe width and does not fit the 15 publish columns, so it is
// refused as malformed.
TEST(TopicTableRows, RefusesMalformedRowsAndMoreThan1024Rows) {
    TopicTable t(TopicTableKind::Publish);
    EXPECT_THROW(t.append_row(TopicRow(13)), std::invalid_argument);
    for (std::size_t i = 0; i < kMaxTopicRows; ++i) t.append_row(t.empty_row());
    // Once kMaxTopicRows rows are there, appending and inserting both throw length_error, and the
    // row count stays at the limit.
    EXPECT_THROW(t.append_row(t.empty_row()), std::length_error);
    EXPECT_THROW(t.insert_row(0, t.empty_row()), std::length_error);
    EXPECT_EQ(t.row_count(), kMaxTopicRows);
}

}  // namespace
}  // namespace tessera
