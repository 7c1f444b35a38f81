/*
 * Reads the publish and subscribe tables of a parsed topic file into the MQTT record, one record
 * entry per row. For each table a WrittenOrder maps attribute positions to the builder's slots, a
 * RowReader collects and checks one row's attribute values through it, and read_publish_row or
 * read_subscribe_row copies the checked values into the record's vectors. Texts are views into the
 * XML document, except where line breaks had to be removed: then the record's Text_Store holds the
 * changed copy. Any row that breaks a rule stops the whole read with a ProjectError.
 */
#include "image/read_mqtt_topics.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "common/project_error.h"
#include "image/build_messages.h"
#include "common/text.h"
#include "common/xml.h"
#include "image/image_text.h"
#include "mqtt_topics/topic_file_structure.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

namespace {

// Used as a row's template when its Template attribute is absent; an attribute that is present but
// empty keeps its empty text.
constexpr MqttText kValueTemplate = "$VALUE$";

// The row attributes the builder reads.
enum Attribute : std::size_t {
    kTopic, kRetained, kQoS, kDataType, kDimension, kPosition, kTemplate, kOnChange, kOnCMD,
    kOnTimer, kTime, kMnemonic, kAttributeCount
};

// Every attribute the builder reads is a publish column.
constexpr const char* kAttributeNames[kAttributeCount] = {
    kPublishColumns[publish_column::Topic].attribute,     kPublishColumns[publish_column::Retained].attribute,
    kPublishColumns[publish_column::QoS].attribute,       kPublishColumns[publish_column::DataType].attribute,
    kPublishColumns[publish_column::Dimension].attribute, kPublishColumns[publish_column::Position].attribute,
    kPublishColumns[publish_column::Template].attribute,  kPublishColumns[publish_column::OnChange].attribute,
    kPublishColumns[publish_column::OnCMD].attribute,     kPublishColumns[publish_column::OnTimer].attribute,
    kPublishColumns[publish_column::Time].attribute,      kPublishColumns[publish_column::Mnemonic].attribute};

// The slot of an attribute name, or kAttributeCount for attributes the builder does not read.
std::size_t slot_of(const char* name) {
    // Linear search over the kAttributeCount names; WrittenOrder calls it once per column when it
    // is built, and afterwards only for attributes that are not where the editor writes them.
    for (std::size_t i = 0; i < kAttributeCount; ++i) {
        if (std::strcmp(name, kAttributeNames[i]) == 0) return i;
    }
    return kAttributeCount;
}

// The attributes of a table in the order the topic editor writes them, each with its slot:
// rows in that order are read with one comparison per attribute, others by searching.
class WrittenOrder {
public:
    // Runs once per table read, not once per row; names_ and slots_ hold publish_column::Count
    // entries, which bounds how many columns topic_columns may yield here.
    explicit WrittenOrder(TopicTableKind kind) {
        for (const TopicColumn& column : topic_columns(kind)) {
            names_[count_] = column.attribute;
            slots_[count_] = slot_of(column.attribute);
            ++count_;
        }
    }

    // If the row's attribute at this position has the name the editor writes there, the cached
    // slot comes back after one strcmp. If a row carries an extra attribute at position 2, every
    // later attribute is shifted and falls back to slot_of, so the result is still right.
    std::size_t slot(std::size_t position, const char* name) const {
        if (position < count_ && is_name(name, position)) return slots_[position];
        return slot_of(name);
    }

private:
    bool is_name(const char* name, std::size_t position) const {
        return std::strcmp(name, names_[position]) == 0;
    }

    const char* names_[publish_column::Count] = {};
    std::size_t slots_[publish_column::Count] = {};
    std::size_t count_ = 0;
};

// Reads the attributes of one row (in one pass over them; the first of a repeated name
// counts) and names the row in every error.
class RowReader {
public:
    // Keeps a reference to file and a pointer to table, so the reader must not outlive them.
    // values_ points into the row's document, and an absent attribute stays nullptr, which is how
    // the accessors tell a missing attribute from an empty one.
    RowReader(pugi::xml_node row, const WrittenOrder& order, const std::string& file,
              const char* table, std::size_t number)
        : file_(file), table_(table), number_(number) {
        std::size_t position = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute(), ++position) {
            const std::size_t slot = order.slot(position, a.name());
            // Attributes the builder does not read (slot kAttributeCount) are dropped, and the
            // nullptr test keeps the first of two attributes with the same name.
            if (slot < kAttributeCount && values_[slot] == nullptr) values_[slot] = a.value();
        }
    }

    // The attribute's text (a view into the document), or nothing when it is missing.
    std::optional<MqttText> optional_text(Attribute attribute) const {
        if (values_[attribute] == nullptr) return std::nullopt;
        const MqttText value = values_[attribute];
        // Only UTF-8 validity is checked here; line breaks stay in the returned view.
        if (!is_valid_utf8(value)) fail(attribute, build_message::kAttributeNotUtf8);
        return value;
    }

    MqttText required_text(Attribute attribute) const {
        const std::optional<MqttText> value = optional_text(attribute);
        // fail never returns, so the dereference below runs only when a value exists.
        if (!value) fail(attribute, build_message::kAttributeMissing);
        return *value;
    }

    // The attribute's text without carriage returns and line feeds (kept in the store only
    // when it had any), or nothing when it is missing.
    std::optional<MqttText> optional_line(Attribute attribute, MqttTextStore& store) const {
        if (values_[attribute] == nullptr) return std::nullopt;
        const MqttText value = values_[attribute];
        // A text without line breaks is returned as a view into the document; only a text with
        // breaks is copied, without them, into the store.
        const TextCheck check = check_text(value);
        if (!check.valid_utf8) fail(attribute, build_message::kAttributeNotUtf8);
        return check.line_breaks ? store.keep(without_line_breaks(value)) : value;
    }

    MqttText required_line(Attribute attribute, MqttTextStore& store) const {
        const std::optional<MqttText> value = optional_line(attribute, store);
        if (!value) fail(attribute, build_message::kAttributeMissing);
        return *value;
    }

    std::int32_t required_qos() const {
        const MqttText text = required_text(kQoS);
        // An empty QoS gets its own message. Any other text that parse_whole_number rejects, or
        // that lies outside the int32_t range such as "70000000000", gets kNotWholeNumber with the
        // text appended.
        if (text.empty()) fail(kQoS, build_message::kNoQoS);
        const auto value = parse_whole_number(text);
        if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
            *value > std::numeric_limits<std::int32_t>::max()) {
            fail(kQoS, build_message::kNotWholeNumber, std::string(text));
        }
        // The range check above makes this cast lossless.
        return static_cast<std::int32_t>(*value);
    }

    bool flag(Attribute attribute) const {
        // A missing flag counts as unchecked; is_checked decides for one that is present.
        return values_[attribute] != nullptr && is_checked(values_[attribute]);
    }

    template <typename T>
    T integer(Attribute attribute, T fallback) const {
        // A missing attribute yields the fallback without calling integer_field.
        if (values_[attribute] == nullptr) return fallback;
        return integer_field<T>(std::string_view(values_[attribute]), fallback);
    }

    std::uint16_t data_type() const {
        // A missing DataType gives code 0, the same value the reduced mode writes.
        return values_[kDataType] == nullptr ? 0 : data_type_code(values_[kDataType]);
    }

private:
    // The arguments are the file, the table, the row number and the attribute name, followed by
    // text only when it is non-empty.
    [[noreturn]] void fail(Attribute attribute, int message, std::string text = {}) const {
        std::vector<std::string> arguments{file_, table_, std::to_string(number_), kAttributeNames[attribute]};
        if (!text.empty()) arguments.push_back(std::move(text));
        throw ProjectError(MessageText(message, std::move(arguments)));
    }

    const char* values_[kAttributeCount] = {};
    const std::string& file_;
    const char* table_;
    std::size_t number_;
};

// Throws when root has no child element with the table's name; the message names the file and that
// element.
pugi::xml_node table_of(pugi::xml_node root, TopicTableKind kind, const std::string& file) {
    const char* name = topic_table_element(kind);
    const pugi::xml_node table = xml::child_element(root, name);
    if (!table) {
        throw ProjectError(MessageText(kind == TopicTableKind::Publish ? build_message::kPublishTableMissing
                                                                       : build_message::kSubscribeTableMissing,
                                       {file, name}));
    }
    return table;
}

// Checks run in the order the attributes are read below, so a row with several problems reports
// only the first: Topic, then Retained, then QoS, and Mnemonic last.
void read_publish_row(const RowReader& in, bool full_mode, MqttTextStore& store,
                      TMQTT_Publish_Data& out) {
    out.Publish_Topic.CString = in.required_line(kTopic, store);
    out.Retained = is_checked(in.required_text(kRetained)) ? 1 : 0;
    out.QoS = in.required_qos();
    out.Options = 0;
    if (in.flag(kOnChange)) out.Options |= kPublishOnChange;
    if (in.flag(kOnCMD)) out.Options |= kPublishOnCommand;
    if (in.flag(kOnTimer)) out.Options |= kPublishOnTimer;
    out.Timer = 0;
    // Time is read only when OnTimer is set. When it is missing, Timer stays 0; otherwise the text
    // is trimmed and integer_field converts it with fallback 0.
    if (out.Options & kPublishOnTimer) {
        if (const auto time = in.optional_text(kTime)) {
            out.Timer = integer_field<std::uint32_t>(trim(*time), 0);
        }
    }
    const std::optional<MqttText> template_text = in.optional_line(kTemplate, store);
    out.Output_Template = template_text ? *template_text : kValueTemplate;
    out.Input_Template = {};
    out.Source_IP_Address = 0;
    // In full mode the data type, length (4 when Dimension is missing) and position come from the
    // row; otherwise all three are written as 0, whatever the row holds.
    if (full_mode) {
        out.Type_Data = in.data_type();
        out.Length = in.integer<std::uint16_t>(kDimension, 4);
        out.Position = in.integer<std::uint32_t>(kPosition, 0);
    } else {
        out.Type_Data = 0;
        out.Length = 0;
        out.Position = 0;
    }
    // Mnemonic is kept as written, line breaks included, because required_text does not remove
    // them.
    out.Description = in.required_text(kMnemonic);
}

// topic, qos and out are three parallel entries for the same row, emplaced by the caller. Here the
// template comes from optional_text, so its line breaks are kept, and Length is read as uint32_t.
void read_subscribe_row(const RowReader& in, bool full_mode, MqttTextStore& store, TMQTTString& topic,
                        std::int32_t& qos, TMQTT_Subscribe_Data& out) {
    topic.CString = in.required_line(kTopic, store);
    qos = in.required_qos();
    const std::optional<MqttText> template_text = in.optional_text(kTemplate);
    out.Input_Template = template_text ? *template_text : kValueTemplate;
    out.Output_Template = {};
    if (full_mode) {
        out.Type_SubData = in.data_type();
        out.Length = in.integer<std::uint32_t>(kDimension, 4);
        out.Position = in.integer<std::uint32_t>(kPosition, 0);
    } else {
        out.Type_SubData = 0;
        out.Length = 0;
        out.Position = 0;
    }
    // Address, port and protocol are always zero when read from the topic file.
    out.IP_Address = 0;
    out.Port = 0;
    out.Proto = 0;
}

}  // namespace

// A null document leaves the lists as they are and only refreshes the two counts from their sizes.
void Read_MQTT_Topics(TMQTT& r, const pugi::xml_document* topic_document,
                      const std::string& file_name) {
    if (topic_document != nullptr) {
        const pugi::xml_node root = topic_file_root(*topic_document);
        if (!root) throw ProjectError(MessageText(build_message::kNoElement, {file_name}));
        // Any Mode other than 2 is treated as the reduced mode, not only 0.
        const bool full_mode = r.Mode == 2;

        // Both tables are looked up before any list is cleared, so a file missing either table
        // throws while the record's previous lists are still intact.
        const pugi::xml_node publish = table_of(root, TopicTableKind::Publish, file_name);
        const pugi::xml_node subscribe = table_of(root, TopicTableKind::Subscribe, file_name);

        // The builder puts every row of the file into the image (TopicRowLimit::AllRows).
        r.Publish_Data.clear();
        const WrittenOrder publish_order(TopicTableKind::Publish);
        // Each row's entry is emplaced first and then filled in place; returning true asks for the
        // next row.
        read_topic_rows(publish, TopicRowLimit::AllRows, [&](pugi::xml_node row, std::size_t number) {
            read_publish_row(RowReader(row, publish_order, file_name, "MQTT_Publish", number),
                             full_mode, r.Text_Store, r.Publish_Data.emplace_back());
            return true;
        });

        // Without ParGen.xml only the first subscribe row is read.
        r.Topic_Filters.clear();
        r.Topic_Filter_QoS.clear();
        r.Subscribe_Data.clear();
        const WrittenOrder subscribe_order(TopicTableKind::Subscribe);
        // The three subscribe vectors grow together, so index i of each belongs to the same row.
        read_topic_rows(subscribe, TopicRowLimit::AllRows, [&](pugi::xml_node row, std::size_t number) {
            read_subscribe_row(RowReader(row, subscribe_order, file_name, "MQTT_Subscribe", number),
                               full_mode, r.Text_Store, r.Topic_Filters.emplace_back(),
                               r.Topic_Filter_QoS.emplace_back(), r.Subscribe_Data.emplace_back());
            // In reduced mode, returning false after the first row ends the read.
            return full_mode;
        });
    }
    // The counts are taken from the vector sizes after the read, so they are also right when
    // topic_document is null.
    r.Topic_Filter_Count = static_cast<std::int32_t>(r.Topic_Filters.size());
    r.Publish_Topic_Count = static_cast<std::int32_t>(r.Publish_Data.size());
}

}  // namespace tessera
