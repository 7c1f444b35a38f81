/*
 * Decodes an MQTT image into a flat list of named fields for a dump. describe_mqtt_image builds
 * one Decoder over the image and its device base address, then runs the header, the three
 * subscribe tables and the publish table, in that order. Every read goes through Decoder, which
 * checks bounds against the image and turns a bad reference into a bracketed note instead of a
 * read. Stored references are device addresses, so Decoder subtracts base to find offsets and adds
 * it back to label table entries. The text budget is shared across the whole walk, so texts
 * decoded earlier use it up first.
 */
#include "image/mqtt_image_describe.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/printable_text.h"
#include "common/text.h"
#include "image/image_text.h"
#include "image/mqtt_layout.h"

namespace tessera {

namespace {

std::string hex32(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Reads the image without ever leaving it; collects the fields.
class Decoder {
public:
    // text_budget_ starts at the image size, the most text bytes that non-overlapping texts can
    // fill.
    Decoder(std::span<const std::uint8_t> image, std::uint32_t base)
        : image_(image), base_(base), text_budget_(image.size()), next_zero_(image.size() + 1) {
        // next_zero_[i]: offset of the first zero byte at or after i (the image's size if none),
        // so finding a text's end costs nothing however many references lead into it.
        next_zero_[image.size()] = image.size();
        // next_zero_ has one slot more than the image, so the backward fill can read next_zero_[i
        // + 1] at the last byte. For the bytes 'a' 'b' 0 'c', slots 4 and 3 hold 4 (no zero) and
        // slots 2, 1 and 0 hold 2.
        for (std::size_t i = image.size(); i-- > 0;) {
            next_zero_[i] = image[i] == 0 ? i : next_zero_[i + 1];
        }
    }

    std::vector<DumpField>& fields() { return fields_; }

    bool fits(std::uint64_t offset, std::uint64_t size) const {
        // Compares size with the room left after offset instead of forming offset + size, so huge
        // values read from a damaged image cannot wrap around. offset is tested first, so the
        // subtraction never underflows.
        return offset <= image_.size() && size <= image_.size() - offset;
    }

    std::optional<std::uint32_t> le(std::uint64_t offset, std::size_t width) const {
        if (!fits(offset, width)) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(image_[offset + i]) << (8 * i);
        return v;
    }

    void add(std::string name, std::uint64_t address, std::string value) {
        fields_.push_back({std::move(name), static_cast<std::size_t>(address), std::move(value)});
    }

    // Device address of an offset, as the image stores references.
    std::uint64_t device(std::uint64_t offset) const { return base_ + offset; }

    // A plain number field.
    std::optional<std::uint32_t> number(const std::string& name, std::uint64_t offset, std::size_t width,
                                        std::uint64_t address, bool is_signed = false) {
        const auto v = le(offset, width);
        if (!v) {
            add(name, address, "<beyond the end of the image>");
            return std::nullopt;
        }
        // A signed field reinterprets its bytes as int32_t, so 0xFFFFFFFF prints as -1.
        add(name, address, is_signed ? std::to_string(static_cast<std::int32_t>(*v)) : std::to_string(*v));
        return v;
    }

    void identifier(const std::string& name, std::uint64_t offset) {
        if (!fits(offset, 4)) return add(name, offset, "<beyond the end of the image>");
        add(name, offset, quoted_text(std::string_view(reinterpret_cast<const char*>(&image_[offset]), 4)));
    }

    // The text at a device address, up to its zero byte.
    void text(const std::string& name, std::uint32_t address, std::optional<std::uint32_t> count) {
        const std::uint32_t offset = address - base_;
        // The subtraction above wraps when address is below base_; the first test catches that
        // case before offset is used.
        if (address < base_ || offset >= image_.size()) {
            return add(name, address, "<" + hex32(address) + " lies outside the image>");
        }
        const std::size_t end = next_zero_[offset];
        // The table holds the image size only when no zero byte follows, so a text that runs off
        // the image is reported rather than read.
        if (end == image_.size()) return add(name, address, "<the text has no terminating zero byte>");
        // The texts of a sound image never overlap, so together they are shorter than the
        // image. References of a damaged image may all point into one long text: past that
        // budget a text is named, not copied again, so the output stays about the image's size.
        const std::size_t length = end - offset;
        // For example, a 100-byte image starts with a budget of 100. If many references lead into
        // one 60-byte text, the first copy leaves 40, and every later one is only named.
        if (length > text_budget_) {
            return add(name, address, "<a text of " + std::to_string(length) +
                                          " bytes, not shown: the texts decoded so far overlap "
                                          "and already fill the image>");
        }
        text_budget_ -= length;
        const std::string bytes(image_.begin() + offset, image_.begin() + end);
        std::string value = quoted_text(bytes);
        // Where the image stores a byte count beside the address, a count that differs from the
        // bytes up to the zero is noted after the text.
        if (count && *count != bytes.size()) {
            value += " <the count says " + std::to_string(*count) + " bytes, the text has " +
                     std::to_string(bytes.size()) + ">";
        }
        add(name, address, std::move(value));
    }

    // An _Add field (always base + offset) and the text it points to.
    void reference(const std::string& field_name, const std::string& text_name, std::uint64_t offset,
                   std::uint64_t address, std::optional<std::uint32_t> count = std::nullopt) {
        const auto v = le(offset, 4);
        if (!v) return add(field_name, address, "<beyond the end of the image>");
        add(field_name, address, hex32(*v));
        text(text_name, *v, count);
    }

    // A text triple (address, count, address) and its text; address 0 means an empty text.
    void triple(const std::string& name, std::uint64_t offset, std::uint64_t address) {
        const auto a = le(offset, 4);
        const auto n = le(offset + 4, 4);
        const auto a2 = le(offset + 8, 4);
        if (!a || !n || !a2) return add(name, address, "<beyond the end of the image>");
        std::string value = hex32(*a) + ", " + std::to_string(static_cast<std::int32_t>(*n)) + " bytes";
        // The triple stores its address twice; a second copy that differs is flagged, and the
        // first one is followed.
        if (*a2 != *a) value += " <second address " + hex32(*a2) + " differs>";
        add(name, address, std::move(value));
        if (*a == 0) {  // an empty text has no bytes of its own
            if (*n != 0) add(name + ".CString", 0, "<no address, but a count of " + std::to_string(*n) + ">");
            return;
        }
        text(name + ".CString", *a, *n);
    }

    // The offset a table reference points to, if the whole table lies in the image.
    std::optional<std::uint64_t> table(const std::string& name, std::uint32_t reference, std::int32_t count,
                                       std::size_t entry_size) {
        // A negative count is reported. A zero count is simply an empty table. Neither gives an
        // offset.
        if (count < 0) add(name, reference, "<a negative count of " + std::to_string(count) + " entries>");
        if (count <= 0) return std::nullopt;
        const std::uint32_t offset = reference - base_;
        // count is positive here and at most 2^31 - 1, so the 64-bit product with a small entry
        // size cannot overflow. The whole table must fit, not just its first entry.
        if (reference < base_ || !fits(offset, static_cast<std::uint64_t>(count) * entry_size)) {
            add(name, reference, "<" + std::to_string(count) + " entries at " + hex32(reference) +
                                     " run past the end of the image>");
            return std::nullopt;
        }
        return offset;
    }

private:
    std::span<const std::uint8_t> image_;
    std::uint32_t base_;
    std::size_t text_budget_;  // text bytes the image can hold, less those decoded so far
    std::vector<std::size_t> next_zero_;
    std::vector<DumpField> fields_;
};

// Offsets follow the header's packed layout with no padding. Each triple takes 12 bytes, so
// ClientID at 23 is followed by KeepAliveInterval at 35.
void describe_header(Decoder& d) {
    d.number("Mode", 0, 4, 0);
    d.number("Time_Poll", 4, 4, 4);
    d.reference("Server_Address_Add", "Server_Address", 8, 8);
    d.number("Server_Port", 12, 2, 12);
    d.identifier("Connect_Data.Struct_ID", 14);
    d.number("Connect_Data.Struct_Version", 18, 4, 18, true);
    d.number("Connect_Data.MQTTVersion", 22, 1, 22);
    d.triple("Connect_Data.ClientID", 23, 23);
    d.number("Connect_Data.KeepAliveInterval", 35, 2, 35);
    d.number("Connect_Data.CleanSession", 37, 1, 37);
    d.number("Connect_Data.WillFlag", 38, 1, 38);
    d.identifier("Connect_Data.Will.Struct_ID", 39);
    d.number("Connect_Data.Will.Struct_Version", 43, 4, 43, true);
    d.triple("Connect_Data.Will.TopicName", 47, 47);
    d.triple("Connect_Data.Will.WillMessage", 59, 59);
    d.number("Connect_Data.Will.Retained", 71, 1, 71);
    d.number("Connect_Data.Will.QoS", 72, 1, 72);
    d.triple("Connect_Data.Username", 73, 73);
    d.triple("Connect_Data.Password", 85, 85);
    d.number("Topic_Filter_Count", 97, 4, 97, true);
    // The table addresses are shown raw here, as 0 when unreadable. The table walkers below follow
    // them through table(), which reports a bad one.
    d.fields().push_back({"Topic_Filters_Add", 101, hex32(d.le(101, 4).value_or(0))});
    d.fields().push_back({"Topic_Filter_QoS_Add", 105, hex32(d.le(105, 4).value_or(0))});
    d.fields().push_back({"Subscribe_Data_Add", 109, hex32(d.le(109, 4).value_or(0))});
    d.number("Publish_Topic_Count", 113, 4, 113, true);
    d.fields().push_back({"Publish_Data_Add", 117, hex32(d.le(117, 4).value_or(0))});
    d.number("TLS_Flag", 121, 4, 121);
    d.number("TLS_Server_Authentication", 125, 4, 125);
    // Each TLS blob passes its _Len field from the next four bytes as the count, so a length that
    // disagrees with the text is noted.
    d.reference("TLS_Server_Cert_Add", "TLS_Server_Cert", 129, 129, d.le(133, 4));
    d.number("TLS_Server_Cert_Len", 133, 4, 133);
    d.number("TLS_Client_Authentication", 137, 4, 137);
    d.reference("TLS_Client_Cert_Add", "TLS_Client_Cert", 141, 141, d.le(145, 4));
    d.number("TLS_Client_Cert_Len", 145, 4, 145);
    d.reference("TLS_Client_Key_Add", "TLS_Client_Key", 149, 149, d.le(153, 4));
    d.number("TLS_Client_Key_Len", 153, 4, 153);
    d.number("TLS_Client_Key_Password", 157, 4, 157);
    d.reference("TLS_Client_Key_Add_Pass", "TLS_Client_Key_Pass", 161, 161);
    d.reference("NTP_Server_Address_Add", "NTP_Server_Address", 165, 165);
    d.number("NTP_Server_Poll", 169, 4, 169);
    d.number("onconnectFlag", 173, 1, 173);
    d.triple("onconnect.topicName", 174, 174);
    d.triple("onconnect.conn_message", 186, 186);
    d.number("onconnect.reteined", 198, 1, 198);
    d.number("onconnect.qos", 199, 1, 199);
    d.triple("topic_answer_dali", 200, 200);
}

void describe_subscribe_tables(Decoder& d) {
    // All three subscribe tables share the one count at offset 97. Reading it as int32_t turns a
    // stored 0xFFFFFFFF into -1, which table() reports once per table.
    const auto count = d.le(97, 4);
    if (!count) return;
    const auto n = static_cast<std::int32_t>(*count);
    if (const auto at = d.table("Topic_Filters", d.le(101, 4).value_or(0), n, kTextTripleSize)) {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint64_t offset = *at + kTextTripleSize * static_cast<std::uint64_t>(i);
            d.triple("Topic_Filters[" + std::to_string(i) + "]", offset, d.device(offset));
        }
    }
    if (const auto at = d.table("Topic_Filter_QoS", d.le(105, 4).value_or(0), n, kTopicQoSSize)) {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint64_t offset = *at + kTopicQoSSize * static_cast<std::uint64_t>(i);
            d.number("Topic_Filter_QoS[" + std::to_string(i) + "]", offset, 4, d.device(offset), true);
        }
    }
    if (const auto at = d.table("Subscribe_Data", d.le(109, 4).value_or(0), n, kSubscribeRecordSize)) {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint64_t o = *at + kSubscribeRecordSize * static_cast<std::uint64_t>(i);
            const std::string p = "Subscribe_Data[" + std::to_string(i) + "].";
            // Entry fields are labelled with device addresses through device(), while the header's
            // labels are plain offsets.
            d.number(p + "Position", o, 4, d.device(o));
            d.number(p + "Length", o + 4, 4, d.device(o + 4));
            d.number(p + "Type_SubData", o + 8, 4, d.device(o + 8));
            d.reference(p + "Input_Template_Add", p + "Input_Template", o + 12, d.device(o + 12));
            d.reference(p + "Output_Template_Add", p + "Output_Template", o + 16, d.device(o + 16));
            d.number(p + "IP_Address", o + 20, 4, d.device(o + 20));
            d.number(p + "Port", o + 24, 2, d.device(o + 24));
            d.number(p + "Proto", o + 26, 1, d.device(o + 26));
        }
    }
}

void describe_publish_table(Decoder& d) {
    const auto count = d.le(113, 4);
    if (!count) return;
    const auto n = static_cast<std::int32_t>(*count);
    const auto at = d.table("Publish_Data", d.le(117, 4).value_or(0), n, kPublishRecordSize);
    if (!at) return;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint64_t o = *at + kPublishRecordSize * static_cast<std::uint64_t>(i);
        const std::string p = "Publish_Data[" + std::to_string(i) + "].";
        d.reference(p + "Desc_Add", p + "Description", o, d.device(o));
        d.triple(p + "Publish_Topic", o + 4, d.device(o + 4));
        d.number(p + "Retained", o + 16, 1, d.device(o + 16));
        // Publish records are packed too: QoS at +17 is four bytes wide, so the input template
        // reference starts at +21.
        d.number(p + "QoS", o + 17, 4, d.device(o + 17), true);
        d.reference(p + "Input_Template_Add", p + "Input_Template", o + 21, d.device(o + 21));
        d.reference(p + "Output_Template_Add", p + "Output_Template", o + 25, d.device(o + 25));
        d.number(p + "Source_IP_Address", o + 29, 4, d.device(o + 29));
        d.number(p + "Position", o + 33, 4, d.device(o + 33));
        d.number(p + "Length", o + 37, 2, d.device(o + 37));
        d.number(p + "Type_Data", o + 39, 2, d.device(o + 39));
        d.number(p + "Timer", o + 41, 4, d.device(o + 41));
        d.number(p + "Options", o + 45, 4, d.device(o + 45));
    }
}

}  // namespace

bool looks_like_mqtt_image(std::span<const std::uint8_t> image) {
    // An image no longer than the header is rejected before its Struct IDs are compared.
    if (image.size() <= kMqttHeaderSize) return false;
    const auto at = [&](std::size_t offset, const char* id) {
        return std::equal(id, id + 4, image.begin() + static_cast<std::ptrdiff_t>(offset),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    };
    // Both Struct IDs must match: the connect one at 14 and the will one at 39, the same offsets
    // describe_header shows with identifier().
    return at(14, "MQTC") && at(39, "MQTW");
}

std::vector<DumpField> describe_mqtt_image(std::span<const std::uint8_t> image, std::uint32_t base) {
    Decoder d(image, base);
    describe_header(d);
    describe_subscribe_tables(d);
    describe_publish_table(d);
    // fields() returns a reference, so std::move makes the return move the vector out of the local
    // Decoder instead of copying it.
    return std::move(d.fields());
}

std::string quoted_text(std::string_view bytes) {
    // The quote and the backslash escaped first, then the controls as every text shown to a
    // user is (printable_text), so each escape reads back unambiguously.
    std::string escaped;
    escaped.reserve(bytes.size());
    // For example, the bytes a " b become a \" b, and the outer quotes are added after
    // printable_text.
    for (const char c : bytes) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return '"' + printable_text(escaped) + '"';
}

}  // namespace tessera
