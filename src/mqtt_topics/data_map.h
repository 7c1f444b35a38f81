#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"
#include "mqtt_topics/topic_syntax.h"
#include "mqtt_topics/topic_table.h"
#include "pargen/pargen_fields.h"

namespace tessera {


// The data map: which bytes of the converter's data areas each topic row reads (publish, from
// the input area) or writes (subscribe, into the output area), and what is wrong with them.
//
// A row of a table (up to its end, the first blank topic) covers the bytes
// [Position, Position + Dimension). Against the area and the EtherNet/IP connection:
// - past the area: the range ends beyond the area's last byte (a warning);
// - overlap, subscribe rows only: two rows write the same bytes, so whichever message arrives
//   last wins (a warning, one per pair of rows); publish rows may read the same bytes;
// - outside the exchanged bytes: the range reaches beyond what the EtherNet/IP connection
//   exchanges with the PLC in that direction (a note: the area is larger than a connection);
// - not mapped: Position or Dimension is not a whole number, or they give no byte range
//   (a negative position, a dimension below 1).
// About the topics themselves, whatever the bytes:
// - the same topic twice: two rows of a table with the same trimmed topic (a warning, naming
//   each later row with the first row that has its topic);
// - a topic a broker refuses (topic_syntax.h; a warning).

// Bytes the EtherNet/IP connection exchanges: ParGen.xml's "Number Bytes Input" (the publish
// side reads it) and "Number Bytes Output" (the subscribe side writes it).
struct ExchangedBytes {
    std::int64_t input = pargen::whole_number_default("EtherNetIP_NB_Input");
    std::int64_t output = pargen::whole_number_default("EtherNetIP_NB_Output");
};

// The sizes from the texts of EtherNetIP_NB_Input and EtherNetIP_NB_Output, read as the image
// builder reads them: a text that is not a whole number takes the field's default, the value
// the builder writes for it; a negative number exchanges nothing (0).
ExchangedBytes exchanged_bytes(std::string_view input_text, std::string_view output_text);

// Row numbers here are the user's, from 1.
struct MappedRow {
    std::size_t row = 0;
    std::string topic;
    std::string data_type;
    std::int64_t start = 0;
    std::int64_t end = 0;  // exclusive
    friend bool operator==(const MappedRow&, const MappedRow&) = default;
};

struct ByteOverlap {
    std::size_t first_row = 0;  // first_row < second_row
    std::size_t second_row = 0;
    std::int64_t start = 0;     // the shared bytes, end exclusive
    std::int64_t end = 0;
    friend bool operator==(const ByteOverlap&, const ByteOverlap&) = default;
};

// A row whose Position and Dimension give no byte range, with the texts as they stand.
struct UnmappedRow {
    std::size_t row = 0;
    std::string topic;
    std::string position;
    std::string dimension;
    friend bool operator==(const UnmappedRow&, const UnmappedRow&) = default;
};

// A row whose trimmed topic an earlier row of the table already has.
struct DuplicateTopic {
    std::size_t first_row = 0;  // the first row with the topic
    std::size_t row = 0;        // the later row
    std::string topic;
    friend bool operator==(const DuplicateTopic&, const DuplicateTopic&) = default;
};

// A row whose topic a broker refuses.
struct RefusedTopic {
    std::size_t row = 0;
    TopicSyntax problem = TopicSyntax::Fine;
    std::string topic;
    friend bool operator==(const RefusedTopic&, const RefusedTopic&) = default;
};

struct AreaMap {
    TopicTableKind kind = TopicTableKind::Publish;
    std::int64_t area = 0;       // bytes in the data area
    std::int64_t exchanged = 0;  // bytes the EtherNet/IP connection exchanges
    std::vector<MappedRow> rows;                 // by start, then by row number
    std::vector<std::size_t> past_area;          // row numbers, ascending
    std::vector<ByteOverlap> overlaps;           // by first row, then second row
    std::vector<std::size_t> outside_exchanged;  // row numbers, ascending
    std::vector<UnmappedRow> not_mapped;         // by row number
    std::vector<DuplicateTopic> duplicates;      // by (later) row number
    std::vector<RefusedTopic> refused_topics;    // by row number

    std::size_t warning_count() const {
        return past_area.size() + overlaps.size() + duplicates.size() + refused_topics.size();
    }
};

struct DataMap {
    AreaMap publish;
    AreaMap subscribe;

    const AreaMap& area(TopicTableKind kind) const {
        return kind == TopicTableKind::Publish ? publish : subscribe;
    }
    std::size_t warning_count() const { return publish.warning_count() + subscribe.warning_count(); }
};

// The map of one table: rows up to table.length(), the area of its kind (1440 bytes).
AreaMap map_topic_table(const TopicTable& table, std::int64_t exchanged);
DataMap build_data_map(const TopicTables& tables, ExchangedBytes exchanged);

// Lanes to draw the rows of an area side by side without covering each other: for each entry of
// area.rows, in that order, the lowest lane (from 0) where it shares no byte with a row placed
// before it. Rows that share no bytes all lie in lane 0.
std::vector<std::size_t> map_lanes(const AreaMap& area);

// The row numbers that take part in a warning of the area (past the area, in an overlap, a
// topic twice or refused), as a flag per row number (index 0 unused).
std::vector<bool> rows_with_warnings(const AreaMap& area);

// The findings in words from the message table, one line each: warnings (rows past the area,
// overlaps, topics twice, refused topics) and notes (rows outside the exchanged bytes, then rows
// not mapped), table by table, publish first.
struct MapFinding {
    std::size_t row = 0;  // the row it is about (of an overlap the first row, of a topic twice the later)
    bool warning = false;
    MessageText text;
};
// All findings of an area: warnings, then notes, in the order described above.
std::vector<MapFinding> area_map_findings(const AreaMap& area);
std::vector<MessageText> data_map_warnings(const DataMap& map);
std::vector<MessageText> data_map_notes(const DataMap& map);
std::vector<MessageText> area_map_warnings(const AreaMap& area);
std::vector<MessageText> area_map_notes(const AreaMap& area);

// Message-table indexes of the map's texts.
namespace data_map_message {
inline constexpr int kTitle = 1150;           // "Data Map"
inline constexpr int kButtonHint = 1151;
inline constexpr int kInputArea = 1152;       // "Input data area (MQTT Publish)"
inline constexpr int kOutputArea = 1153;      // "Output data area (MQTT Subscribe)"
inline constexpr int kExchanged = 1154;       // "%1 bytes exchanged with the PLC"
inline constexpr int kPublishTag = 1155;      // "[MQTT Publish]"
inline constexpr int kSubscribeTag = 1156;    // "[MQTT Subscribe]"
inline constexpr int kPastArea = 1157;
inline constexpr int kOverlap = 1158;
inline constexpr int kOutsideExchanged = 1159;
inline constexpr int kNotMapped = 1160;
inline constexpr int kSegmentTip = 1161;
inline constexpr int kClose = 1162;
inline constexpr int kNoFindings = 1163;
inline constexpr int kWarningsTitle = 1164;   // "Warnings and notes"
inline constexpr int kCloseHint = 1165;
inline constexpr int kMoreFindings = 1166;    // "... and %1 more"
inline constexpr int kFitUsedBytes = 1225;    // "Fit Used Bytes"
inline constexpr int kFitUsedBytesHint = 1226;
inline constexpr int kSameTopic = 1242;
inline constexpr int kPublishWildcard = 1243;
inline constexpr int kWildcardLevel = 1244;
inline constexpr int kControlCharacter = 1245;
inline constexpr int kTopicTooLong = 1246;
}  // namespace data_map_message

}  // namespace tessera
