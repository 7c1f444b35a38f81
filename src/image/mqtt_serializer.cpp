/*
 * Writes a TMQTT record into a buffer as its bank-2 image. The order is the packed header, one
 * zero byte for the shared empty text, the header's texts, then the subscribe and publish tables,
 * each followed by its texts. ImageWriter wraps a ByteWriter and turns offsets into device
 * addresses by adding base. It also checks at each text and table that the write position equals
 * the offset Assign_MQTT_Addresses gave it, and throws logic_error when it does not.
 * Serialize_MQTT checks the image length against the buffer and the list counts before writing any
 * byte, so addresses must already be assigned.
 */
#include "image/mqtt_serializer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "common/project_error.h"
#include "image/build_messages.h"
#include "image/byte_writer.h"
#include "image/mqtt_layout.h"

namespace tessera {

namespace {

// Writes the image in its order and checks that every text lands where the assignment put it.
class ImageWriter {
public:
    ImageWriter(ByteWriter& out, std::uint32_t base, std::size_t start)
        : out_(out), base_(base), start_(start) {}

    void u8(std::uint8_t v) { out_.u8(v); }
    void u16(std::uint16_t v) { out_.u16(v); }
    void u32(std::uint32_t v) { out_.u32(v); }
    void i32(std::int32_t v) { out_.i32(v); }
    // Writes exactly the four identifier bytes, with no terminator.
    void id(const std::array<char, 4>& id) { out_.bytes(std::string_view(id.data(), id.size())); }

    // A reference field: always base + offset, also for offset 0.
    void reference(std::uint32_t offset) { out_.u32(base_ + offset); }

    void triple(const TMQTTString& t) {
        // The device reads address, length, address. For an empty text (Address 0), address 0 is
        // written rather than base. With base 0x80000 and Address 225, 0x800E1 is written twice.
        const std::uint32_t address = t.Address == 0 ? 0 : base_ + t.Address;
        out_.u32(address);
        out_.i32(t.Len);
        out_.u32(address);
    }

    // A text referenced by an _Add field, at the offset the assignment gave it; an empty text
    // takes no bytes and is referenced as the shared empty text.
    void text(MqttText text, std::uint32_t assigned) {
        if (text.empty()) {
            // An empty referenced text must have been pointed at offset 212; any other value means
            // the record was changed after assignment.
            if (assigned != kEmptyTextOffset) not_assigned();
            return;
        }
        expect_at(assigned);
        out_.bytes(text);
        out_.u8(0);
    }

    // The text of a TMQTTString; an empty one has address and count 0.
    void text(const TMQTTString& t) {
        if (t.CString.empty()) {
            if (t.Address != 0 || t.Len != 0) not_assigned();
            return;
        }
        // Len must equal the text's byte count; a negative Len is rejected rather than converted.
        if (t.Len < 0 || static_cast<std::size_t>(t.Len) != t.CString.size()) not_assigned();
        expect_at(t.Address);
        out_.bytes(t.CString);
        out_.u8(0);
    }

    void expect_at(std::uint64_t offset) const {
        // Positions are measured from start, so offsets stay image offsets even when the image
        // begins partway into the buffer.
        if (offset != out_.position() - start_) not_assigned();
    }

    [[noreturn]] static void not_assigned() {
        throw std::logic_error("MQTT image: the record's addresses do not match its texts");
    }

private:
    ByteWriter& out_;
    std::uint32_t base_;
    std::size_t start_;
};

// Equal list lengths matter because the length calculation sizes the QoS block by
// Topic_Filter_QoS, while the assignment uses Topic_Filters.
void check_lists(const TMQTT& r) {
    if (r.Topic_Filters.size() != r.Topic_Filter_QoS.size() ||
        r.Topic_Filters.size() != r.Subscribe_Data.size() ||
        r.Topic_Filter_Count != static_cast<std::int32_t>(r.Topic_Filters.size()) ||
        r.Publish_Topic_Count != static_cast<std::int32_t>(r.Publish_Data.size())) {
        throw std::logic_error("MQTT image: the subscribe lists and the counts disagree");
    }
}

// Field order here is the image's byte order, with no padding; the header must end exactly at
// offset 212, which the caller checks.
void write_header(ImageWriter& w, const TMQTT& r) {
    const TMQTTPacket_ConnectData& c = r.Connect_Data;
    w.u32(r.Mode);
    w.u32(r.Time_Poll);
    w.reference(r.Server_Address_Add);
    w.u16(r.Server_Port);
    w.id(c.Struct_ID);
    w.i32(c.Struct_Version);
    w.u8(c.MQTTVersion);
    w.triple(c.ClientID);
    w.u16(c.KeepAliveInterval);
    w.u8(c.CleanSession);
    w.u8(c.WillFlag);
    w.id(c.Will.Struct_ID);
    w.i32(c.Will.Struct_Version);
    w.triple(c.Will.TopicName);
    w.triple(c.Will.WillMessage);
    w.u8(c.Will.Retained);
    w.u8(c.Will.QoS);
    w.triple(c.Username);
    w.triple(c.Password);
    w.i32(r.Topic_Filter_Count);
    w.reference(r.Topic_Filters_Add);
    w.reference(r.Topic_Filter_QoS_Add);
    w.reference(r.Subscribe_Data_Add);
    w.i32(r.Publish_Topic_Count);
    w.reference(r.Publish_Data_Add);
    w.u32(r.TLS_Flag);
    w.u32(r.TLS_Server_Authentication);
    w.reference(r.TLS_Server_Cert_Add);
    w.u32(r.TLS_Server_Cert_Len);
    w.u32(r.TLS_Client_Authentication);
    w.reference(r.TLS_Client_Cert_Add);
    w.u32(r.TLS_Client_Cert_Len);
    w.reference(r.TLS_Client_Key_Add);
    w.u32(r.TLS_Client_Key_Len);
    w.u32(r.TLS_Client_Key_Password);
    w.reference(r.TLS_Client_Key_Add_Pass);
    w.reference(r.NTP_Server_Address_Add);
    w.u32(r.NTP_Server_Poll);
    w.u8(r.onconnectFlag);
    w.triple(r.onconnect.topicName);
    w.triple(r.onconnect.conn_message);
    w.u8(r.onconnect.reteined);
    w.u8(r.onconnect.qos);
    w.triple(r.topic_answer_dali);
}

// Same order as the header texts in Assign_MQTT_Addresses; any swap makes expect_at throw.
void write_header_texts(ImageWriter& w, const TMQTT& r) {
    const TMQTTPacket_ConnectData& c = r.Connect_Data;
    w.text(r.Server_Address, r.Server_Address_Add);
    w.text(c.ClientID);
    w.text(c.Will.TopicName);
    w.text(c.Will.WillMessage);
    w.text(c.Username);
    w.text(c.Password);
    w.text(r.TLS_Server_Cert, r.TLS_Server_Cert_Add);
    w.text(r.TLS_Client_Cert, r.TLS_Client_Cert_Add);
    w.text(r.TLS_Client_Key, r.TLS_Client_Key_Add);
    w.text(r.TLS_Client_Key_Pass, r.TLS_Client_Key_Add_Pass);
    w.text(r.NTP_Server_Address, r.NTP_Server_Address_Add);
    w.text(r.onconnect.topicName);
    w.text(r.onconnect.conn_message);
    w.text(r.topic_answer_dali);
}

void write_subscribe_tables(ImageWriter& w, const TMQTT& r) {
    if (r.Topic_Filters.empty()) return;
    // The triples block, then its texts, then the QoS block, then the subscribe records, each
    // checked against its assigned start.
    w.expect_at(r.Topic_Filters_Add);
    for (const TMQTTString& topic : r.Topic_Filters) w.triple(topic);
    for (const TMQTTString& topic : r.Topic_Filters) w.text(topic);
    w.expect_at(r.Topic_Filter_QoS_Add);
    for (const std::int32_t qos : r.Topic_Filter_QoS) w.i32(qos);
    w.expect_at(r.Subscribe_Data_Add);
    // Each record is 4+4+4+4+4+4+2+1 = 27 bytes, matching kSubscribeRecordSize.
    for (const TMQTT_Subscribe_Data& s : r.Subscribe_Data) {
        w.u32(s.Position);
        w.u32(s.Length);
        w.u32(s.Type_SubData);
        w.reference(s.Input_Template_Add);
        w.reference(s.Output_Template_Add);
        w.u32(s.IP_Address);
        w.u16(s.Port);
        w.u8(s.Proto);
    }
    for (const TMQTT_Subscribe_Data& s : r.Subscribe_Data) {
        w.text(s.Input_Template, s.Input_Template_Add);
        w.text(s.Output_Template, s.Output_Template_Add);
    }
}

void write_publish_table(ImageWriter& w, const TMQTT& r) {
    if (r.Publish_Data.empty()) return;
    w.expect_at(r.Publish_Data_Add);
    // Each record is 4+12+1+4+4+4+4+4+2+2+4+4 = 49 bytes, matching kPublishRecordSize.
    for (const TMQTT_Publish_Data& p : r.Publish_Data) {
        w.reference(p.Desc_Add);
        w.triple(p.Publish_Topic);
        w.u8(p.Retained);
        w.i32(p.QoS);
        w.reference(p.Input_Template_Add);
        w.reference(p.Output_Template_Add);
        w.u32(p.Source_IP_Address);
        w.u32(p.Position);
        w.u16(p.Length);
        w.u16(p.Type_Data);
        w.u32(p.Timer);
        w.u32(p.Options);
    }
    for (const TMQTT_Publish_Data& p : r.Publish_Data) {
        w.text(p.Description, p.Desc_Add);
        w.text(p.Publish_Topic);
        w.text(p.Input_Template, p.Input_Template_Add);
        w.text(p.Output_Template, p.Output_Template_Add);
    }
}

}  // namespace

std::size_t Serialize_MQTT(const TMQTT& record, std::uint32_t base, std::size_t start,
                           std::span<std::uint8_t> buffer, std::size_t highest_offset) {
    const std::uint64_t length = MQTT_Image_Length(record);
    // Number of usable buffer bytes counted from offset 0; a 0x80000-byte buffer with highest
    // offset 0x7FFFF gives 0x80000.
    const std::uint64_t limit = std::min<std::uint64_t>(highest_offset, buffer.size() - 1) + 1;
    // start > limit is tested first, so limit - start cannot wrap. For example, start 0, limit
    // 0x80000 and length 0x80001 is rejected.
    if (buffer.empty() || start > limit || length > limit - start) {
        throw ProjectError(MessageText(build_message::kImageTooLong,
                                       {std::to_string(length), std::to_string(limit > start ? limit - start : 0)}));
    }
    // Runs before the ByteWriter exists, so a record with inconsistent lists leaves the buffer
    // unwritten.
    check_lists(record);

    ByteWriter out(buffer, start, static_cast<std::size_t>(start + length));
    ImageWriter w(out, base, start);
    write_header(w, record);
    // The header must end exactly where the shared empty text sits.
    w.expect_at(kEmptyTextOffset);
    w.u8(0);  // the shared empty text
    write_header_texts(w, record);
    write_subscribe_tables(w, record);
    write_publish_table(w, record);
    // Catches any drift between MQTT_Image_Length and the bytes actually written.
    w.expect_at(length);
    // The buffer index just past the image, that is, start plus the image length.
    return out.position();
}

}  // namespace tessera
