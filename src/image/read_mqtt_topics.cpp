#include "image/read_mqtt_topics.h"

#include <limits>

#include "common/project_error.h"
#include "common/text.h"
#include "common/xml.h"
#include "image/image_text.h"
#include "mqtt_topics/topic_file_structure.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

namespace {

constexpr const char* kValueTemplate = "$VALUE$";

std::string build_stopped(const std::string& file, const std::string& detail) {
    return "Cannot build the device images: in the file \"" + file + "\", " + detail;
}

// Reads the attributes of one row and names the row in every error.
class RowReader {
public:
    RowReader(pugi::xml_node row, const std::string& file, const char* table, std::size_t number)
        : row_(row), file_(file), table_(table), number_(number) {}

    // The attribute's text, or nothing when it is missing.
    std::optional<std::string> optional_text(const char* name) const {
        const pugi::xml_attribute a = row_.attribute(name);
        if (!a) return std::nullopt;
        std::string value = a.value();
        if (!is_valid_utf8(value)) fail(name, "is not valid UTF-8 text");
        return value;
    }

    std::string required_text(const char* name) const {
        std::optional<std::string> value = optional_text(name);
        if (!value) fail(name, "is missing");
        return std::move(*value);
    }

    std::int32_t required_qos() const {
        const std::string text = required_text("QoS");
        if (text.empty()) fail("QoS", "is empty: no QoS was chosen for this row");
        const auto value = parse_whole_number(text);
        if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
            *value > std::numeric_limits<std::int32_t>::max()) {
            fail("QoS", "is not a whole number (\"" + text + "\")");
        }
        return static_cast<std::int32_t>(*value);
    }

    bool flag(const char* name) const { return is_checked(row_.attribute(name).value()); }

    template <typename T>
    T integer(const char* name, T fallback) const {
        const pugi::xml_attribute a = row_.attribute(name);
        return integer_field<T>(a ? std::optional<std::string>(a.value()) : std::nullopt, fallback);
    }

    std::uint16_t data_type() const { return data_type_code(row_.attribute("DataType").value()); }

private:
    [[noreturn]] void fail(const char* attribute, const std::string& what) const {
        throw ProjectError(build_stopped(file_, std::string("table ") + table_ + ", row " +
                                                    std::to_string(number_) + ": the attribute " +
                                                    attribute + " " + what + "."));
    }

    pugi::xml_node row_;
    const std::string& file_;
    const char* table_;
    std::size_t number_;
};

pugi::xml_node table_of(pugi::xml_node root, TopicTableKind kind, const std::string& file) {
    const char* name = topic_table_element(kind);
    const pugi::xml_node table = xml::child_element(root, name);
    if (!table) {
        throw ProjectError(build_stopped(file, std::string("the element ") + name +
                                                   " (the " +
                                                   (kind == TopicTableKind::Publish ? "publish" : "subscribe") +
                                                   " table) is missing."));
    }
    return table;
}

std::size_t count_rows(pugi::xml_node table) {
    std::size_t n = 0;
    for (pugi::xml_node row = first_topic_row(table); row; row = next_topic_row(row)) ++n;
    return n;
}

void read_publish_row(const RowReader& in, bool full_mode, TMQTT_Publish_Data& out) {
    out.Publish_Topic.CString = without_line_breaks(in.required_text("Topic"));
    out.Retained = is_checked(in.required_text("Retained")) ? 1 : 0;
    out.QoS = in.required_qos();
    out.Options = 0;
    if (in.flag("OnChange")) out.Options |= kPublishOnChange;
    if (in.flag("OnCMD")) out.Options |= kPublishOnCommand;
    if (in.flag("OnTimer")) out.Options |= kPublishOnTimer;
    out.Timer = 0;
    if (out.Options & kPublishOnTimer) {
        if (const auto time = in.optional_text("Time")) {
            out.Timer = integer_field<std::uint32_t>(trim(*time), 0);
        }
    }
    const std::optional<std::string> template_text = in.optional_text("Template");
    out.Output_Template = template_text ? without_line_breaks(*template_text) : kValueTemplate;
    out.Input_Template.clear();
    out.Source_IP_Address = 0;
    if (full_mode) {
        out.Type_Data = in.data_type();
        out.Length = in.integer<std::uint16_t>("Dimension", 4);
        out.Position = in.integer<std::uint32_t>("Position", 0);
    } else {
        out.Type_Data = 0;
        out.Length = 0;
        out.Position = 0;
    }
    out.Description = in.required_text("Mnemonic");
}

void read_subscribe_row(const RowReader& in, bool full_mode, TMQTTString& topic,
                        std::int32_t& qos, TMQTT_Subscribe_Data& out) {
    topic.CString = without_line_breaks(in.required_text("Topic"));
    qos = in.required_qos();
    const std::optional<std::string> template_text = in.optional_text("Template");
    out.Input_Template = template_text ? *template_text : kValueTemplate;
    out.Output_Template.clear();
    if (full_mode) {
        out.Type_SubData = in.data_type();
        out.Length = in.integer<std::uint32_t>("Dimension", 4);
        out.Position = in.integer<std::uint32_t>("Position", 0);
    } else {
        out.Type_SubData = 0;
        out.Length = 0;
        out.Position = 0;
    }
    out.IP_Address = 0;
    out.Port = 0;
    out.Proto = 0;
}

}  // namespace

void Read_MQTT_Topics(TMQTT& r, const pugi::xml_document* topic_document,
                      const std::string& file_name) {
    if (topic_document != nullptr) {
        const pugi::xml_node root = topic_file_root(*topic_document);
        if (!root) throw ProjectError(build_stopped(file_name, "there is no XML element."));
        const bool full_mode = r.Mode == 2;

        const pugi::xml_node publish = table_of(root, TopicTableKind::Publish, file_name);
        const pugi::xml_node subscribe = table_of(root, TopicTableKind::Subscribe, file_name);

        r.Publish_Data.assign(count_rows(publish), TMQTT_Publish_Data{});
        std::size_t i = 0;
        for (pugi::xml_node row = first_topic_row(publish); row; row = next_topic_row(row), ++i) {
            read_publish_row(RowReader(row, file_name, "MQTT_Publish", i + 1), full_mode,
                             r.Publish_Data[i]);
        }

        std::size_t subscribe_rows = count_rows(subscribe);
        if (!full_mode && subscribe_rows > 1) subscribe_rows = 1;
        r.Topic_Filters.assign(subscribe_rows, TMQTTString{});
        r.Topic_Filter_QoS.assign(subscribe_rows, 0);
        r.Subscribe_Data.assign(subscribe_rows, TMQTT_Subscribe_Data{});
        i = 0;
        for (pugi::xml_node row = first_topic_row(subscribe); row && i < subscribe_rows;
             row = next_topic_row(row), ++i) {
            read_subscribe_row(RowReader(row, file_name, "MQTT_Subscribe", i + 1), full_mode,
                               r.Topic_Filters[i], r.Topic_Filter_QoS[i], r.Subscribe_Data[i]);
        }
    }
    r.Topic_Filter_Count = static_cast<std::int32_t>(r.Topic_Filters.size());
    r.Publish_Topic_Count = static_cast<std::int32_t>(r.Publish_Data.size());
}

}  // namespace tessera
