#include "mqtt_topics/topic_checks.h"

#include <algorithm>

#include "common/project_files.h"
#include "common/text.h"
#include "mqtt_topics/topic_file.h"

namespace tessera {

namespace {

// The messages of one table's checks.
struct CheckMessages {
    int data_type;
    int qos;
    int int_dimension;
    int float_dimension;
    int other_dimension;
    int position;
    int template_keywords;
    int timer;  // -1: the table has no timer
};

// clang-format off
constexpr CheckMessages kPublishMessages{752, topic_check_message::kPublishQoS, 753, 754, 755, 756, 778, 789};
constexpr CheckMessages kSubscribeMessages{757, topic_check_message::kSubscribeQoS, 758, 759, 760, 761, 780,
                                           -1};
// clang-format on

constexpr std::int64_t kMaxTimerMs = 999999999;

// A cell holds a character MQTT_Set_Topic.xml cannot hold; the column and the character follow.
constexpr int kUnwritablePublish = 1350;
constexpr int kUnwritableSubscribe = 1351;

// Columns of the checked fields in a table of either kind.
struct CheckedColumns {
    std::size_t data_type, qos, dimension, position, template_text;
    std::optional<std::size_t> on_timer, time;
};

CheckedColumns checked_columns(TopicTableKind kind) {
    if (kind == TopicTableKind::Publish) {
        return {publish_column::DataType, publish_column::QoS,      publish_column::Dimension,
                publish_column::Position, publish_column::Template, publish_column::OnTimer,
                publish_column::Time};
    }
    return {subscribe_column::DataType, subscribe_column::QoS,      subscribe_column::Dimension,
            subscribe_column::Position, subscribe_column::Template, std::nullopt,
            std::nullopt};
}

std::int64_t cell_number(std::string_view text) { return parse_whole_number(text).value_or(-1); }

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return out;
}

}  // namespace

bool Error_In_Topic_Template(std::string_view template_text) {
    return std::count(template_text.begin(), template_text.end(), '$') % 2 != 0;
}

MessageText TopicCheckResult::text() const {
    if (ok()) return {};
    MessageText text = MessageText(751) + MessageText(words_as_they_stand(std::to_string(row))) + MessageText(message);
    if (!suffix.empty()) text += MessageText(words_as_they_stand(suffix));
    return text;
}

std::vector<TopicCheckResult> check_topic_row_failures(const TopicTable& table, std::size_t index) {
    const TopicTableKind kind = table.kind();
    const CheckMessages& m = kind == TopicTableKind::Publish ? kPublishMessages : kSubscribeMessages;
    const CheckedColumns col = checked_columns(kind);
    const int area_bytes = kind == TopicTableKind::Publish ? kInputAreaBytes : kOutputAreaBytes;
    std::vector<TopicCheckResult> failures;
    // Each failure names the column its check found wrong, together with the check's message.
    const auto fail = [&](std::size_t column, int message, std::string suffix = {}) {
        failures.push_back(TopicCheckResult{message, kind, index + 1, column, std::move(suffix)});
    };

    // A character the topic file cannot hold comes first: nothing else about the row can be
    // saved while it is there.
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        if (const auto bad = first_unwritable_xml_character(table.cell(index, c))) {
            const int message = kind == TopicTableKind::Publish ? kUnwritablePublish : kUnwritableSubscribe;
            fail(c, message, std::string(table.columns()[c].attribute) + ", " + character_name(*bad));
        }
    }

    const std::string data_type = upper_ascii(trim(table.cell(index, col.data_type)));
    if (data_type.empty()) fail(col.data_type, m.data_type);

    // The device sends the QoS to the broker as it stands; MQTT knows only 0, 1 and 2, and a
    // row without one cannot be built into the device image.
    const std::int64_t qos = cell_number(table.cell(index, col.qos));
    if (qos < 0 || qos > 2) fail(col.qos, m.qos);

    // The dimension's rule depends on the data type: without one it waits for the type.
    const std::int64_t dimension = cell_number(table.cell(index, col.dimension));
    if (data_type.empty()) {
        // no rule yet
    } else if (find_topic_data_type(data_type) == topic_data_type("Int")) {
        if (dimension != 1 && dimension != 2 && dimension != 4 && dimension != 8) {
            fail(col.dimension, m.int_dimension);
        }
    } else if (find_topic_data_type(data_type) == topic_data_type("Float")) {
        if (dimension != 4 && dimension != 8) fail(col.dimension, m.float_dimension);
    } else if (dimension < 1) {
        fail(col.dimension, m.other_dimension);
    }

    const std::int64_t position = cell_number(table.cell(index, col.position));
    if (position < 0 || position >= area_bytes) fail(col.position, m.position, std::to_string(area_bytes - 1));

    if (Error_In_Topic_Template(trim(table.cell(index, col.template_text)))) {
        fail(col.template_text, m.template_keywords);
    }

    if (col.on_timer && is_checked(trim(table.cell(index, *col.on_timer)))) {
        const std::int64_t time = cell_number(table.cell(index, *col.time));
        if (time < 1 || time > kMaxTimerMs) fail(*col.time, m.timer);
    }
    return failures;
}

TopicCheckResult check_topic_row(const TopicTable& table, std::size_t index) {
    std::vector<TopicCheckResult> failures = check_topic_row_failures(table, index);
    if (failures.empty()) return {};
    return std::move(failures.front());
}

TopicCheckResult Check_Topic_Tables(const TopicTables& tables) {
    for (const TopicTable* table : {&tables.publish, &tables.subscribe}) {
        const std::size_t length = table->length();
        for (std::size_t r = 0; r < length; ++r) {
            TopicCheckResult result = check_topic_row(*table, r);
            if (!result.ok()) return result;
        }
    }
    return {};
}

TopicFileCheck check_topic_file(const std::filesystem::path& topic_file) {
    const TopicFileLoad loaded = load_topic_file(topic_file);
    if (!loaded.problems.empty()) {
        TopicFileCheck check{TopicFileCheck::Status::Unreadable, {}};
        for (const MessageText& problem : loaded.problems) {
            if (!check.text.empty()) check.text += MessageText(words_as_they_stand("\n"));
            check.text += problem;
        }
        return check;
    }
    const TopicCheckResult result = Check_Topic_Tables(loaded.tables);
    if (result.ok()) return {};
    return {TopicFileCheck::Status::Failed, result.text()};
}

TopicFileCheck check_project_topics(const std::filesystem::path& project_folder) {
    return check_topic_file(project_files(project_folder).topics);
}

}  // namespace tessera
