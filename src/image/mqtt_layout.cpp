/*
 * Places every text and table of an MQTT record in its bank-2 image and computes how long that
 * image is. Assign_MQTT_Addresses moves a Cursor forward from just past the header and the shared
 * empty text. It gives each non-empty text its offset plus a zero byte, and each table block its
 * entry size times its row count, in the order the serializer writes them. MQTT_Image_Length adds
 * up the same sizes without changing the record. The two functions and the serializer must stay in
 * step: a text added to one must be added to all three. Offsets are 64-bit so an oversized image
 * shows up in the returned length.
 */
#include "image/mqtt_layout.h"

#include <string>

namespace tessera {

namespace {

// Hands out consecutive image offsets; next_ is always the first byte not yet given to a text or
// block.
class Cursor {
public:
    explicit Cursor(std::uint64_t start) : next_(start) {}

    std::uint64_t position() const { return next_; }

    // A TMQTTString: Address and Len, both 0 for an empty text.
    void triple(TMQTTString& text) {
        // An empty triple takes no bytes and gets address 0, unlike referenced(), which points an
        // empty text at the shared zero byte.
        if (text.CString.empty()) {
            text.Address = 0;
            text.Len = 0;
            return;
        }
        // For example, "abc" with next_ at 213 gets Address 213 and Len 3, and next_ moves to 217,
        // past the zero terminator.
        text.Address = static_cast<std::uint32_t>(next_);
        text.Len = static_cast<std::int32_t>(text.CString.size());
        next_ += text.CString.size() + 1;
    }

    // A text referenced by an _Add field: the shared empty text when it is empty.
    std::uint32_t referenced(MqttText text) {
        // Empty texts all share the single zero byte at offset 212, so they add nothing to next_.
        if (text.empty()) return kEmptyTextOffset;
        const auto address = static_cast<std::uint32_t>(next_);
        next_ += text.size() + 1;
        return address;
    }

    // Also reports the byte count for the _Len field; an empty text gives length 0 and offset 212.
    std::uint32_t referenced(MqttText text, std::uint32_t& length) {
        length = static_cast<std::uint32_t>(text.size());
        return referenced(text);
    }

    // A table block of count entries of the given size.
    std::uint32_t block(std::size_t entry_size, std::size_t count) {
        const auto address = static_cast<std::uint32_t>(next_);
        // Reserves only the fixed-size entries; the texts they point to are placed later by
        // separate calls.
        next_ += static_cast<std::uint64_t>(entry_size) * count;
        return address;
    }

private:
    std::uint64_t next_;
};

}  // namespace

std::uint64_t Assign_MQTT_Addresses(TMQTT& r) {
    // Starts at 213: the 212-byte header occupies offsets 0..211, and offset 212 is the shared
    // empty text.
    Cursor c(kMqttHeaderSize + 1);  // after the header and the shared empty text
    TMQTTPacket_ConnectData& cd = r.Connect_Data;

    r.Server_Address_Add = c.referenced(r.Server_Address);
    c.triple(cd.ClientID);
    c.triple(cd.Will.TopicName);
    c.triple(cd.Will.WillMessage);
    c.triple(cd.Username);
    c.triple(cd.Password);
    r.TLS_Server_Cert_Add = c.referenced(r.TLS_Server_Cert, r.TLS_Server_Cert_Len);
    r.TLS_Client_Cert_Add = c.referenced(r.TLS_Client_Cert, r.TLS_Client_Cert_Len);
    r.TLS_Client_Key_Add = c.referenced(r.TLS_Client_Key, r.TLS_Client_Key_Len);
    r.TLS_Client_Key_Add_Pass = c.referenced(r.TLS_Client_Key_Pass);
    r.NTP_Server_Address_Add = c.referenced(r.NTP_Server_Address);
    c.triple(r.onconnect.topicName);
    c.triple(r.onconnect.conn_message);
    c.triple(r.topic_answer_dali);

    const std::size_t subscriptions = r.Topic_Filters.size();
    r.Topic_Filter_Count = static_cast<std::int32_t>(subscriptions);
    if (subscriptions > 0) {
        // All triples come first, then the topic texts, matching the serializer. With one filter
        // "a" and all earlier texts empty, the triples block sits at 213..224, the text at
        // 225..226, the QoS block at 227 and the subscribe records at 231.
        r.Topic_Filters_Add = c.block(kTextTripleSize, subscriptions);
        for (TMQTTString& topic : r.Topic_Filters) c.triple(topic);
        r.Topic_Filter_QoS_Add = c.block(kTopicQoSSize, subscriptions);
        r.Subscribe_Data_Add = c.block(kSubscribeRecordSize, subscriptions);
        // Iterates Subscribe_Data itself; its length equals the subscription count only when the
        // lists agree, which the serializer checks.
        for (TMQTT_Subscribe_Data& s : r.Subscribe_Data) {
            s.Input_Template_Add = c.referenced(s.Input_Template);
            s.Output_Template_Add = c.referenced(s.Output_Template);
        }
    } else {
        // With no rows, no block is reserved and the three table addresses stay at offset 0.
        r.Topic_Filters_Add = 0;
        r.Topic_Filter_QoS_Add = 0;
        r.Subscribe_Data_Add = 0;
    }

    const std::size_t publications = r.Publish_Data.size();
    r.Publish_Topic_Count = static_cast<std::int32_t>(publications);
    if (publications > 0) {
        r.Publish_Data_Add = c.block(kPublishRecordSize, publications);
        // Each row's texts follow all the publish records, in the order description, topic, input
        // template, output template.
        for (TMQTT_Publish_Data& p : r.Publish_Data) {
            p.Desc_Add = c.referenced(p.Description);
            c.triple(p.Publish_Topic);
            p.Input_Template_Add = c.referenced(p.Input_Template);
            p.Output_Template_Add = c.referenced(p.Output_Template);
        }
    } else {
        r.Publish_Data_Add = 0;
    }
    // The first free offset is also the total image length.
    return c.position();
}

namespace {

// A non-empty text costs its bytes plus a terminator; an empty one costs nothing, because it
// shares offset 212 or has address 0.
std::uint64_t text_bytes(MqttText text) { return text.empty() ? 0 : text.size() + 1; }

}  // namespace

std::uint64_t MQTT_Image_Length(const TMQTT& r) {
    const TMQTTPacket_ConnectData& cd = r.Connect_Data;
    std::uint64_t n = kMqttHeaderSize + 1;
    // The same fourteen header texts that Assign_MQTT_Addresses places before the tables.
    for (const MqttText* text :
         {&r.Server_Address, &cd.ClientID.CString, &cd.Will.TopicName.CString,
          &cd.Will.WillMessage.CString, &cd.Username.CString, &cd.Password.CString,
          &r.TLS_Server_Cert, &r.TLS_Client_Cert, &r.TLS_Client_Key, &r.TLS_Client_Key_Pass,
          &r.NTP_Server_Address, &r.onconnect.topicName.CString, &r.onconnect.conn_message.CString,
          &r.topic_answer_dali.CString}) {
        n += text_bytes(*text);
    }
    n += static_cast<std::uint64_t>(kTextTripleSize) * r.Topic_Filters.size();
    for (const TMQTTString& topic : r.Topic_Filters) n += text_bytes(topic.CString);
    // Sized by Topic_Filter_QoS, whereas the assignment uses Topic_Filters. The two lengths match
    // only when the lists have equal length.
    n += static_cast<std::uint64_t>(kTopicQoSSize) * r.Topic_Filter_QoS.size();
    n += static_cast<std::uint64_t>(kSubscribeRecordSize) * r.Subscribe_Data.size();
    for (const TMQTT_Subscribe_Data& s : r.Subscribe_Data) {
        n += text_bytes(s.Input_Template) + text_bytes(s.Output_Template);
    }
    n += static_cast<std::uint64_t>(kPublishRecordSize) * r.Publish_Data.size();
    for (const TMQTT_Publish_Data& p : r.Publish_Data) {
        n += text_bytes(p.Description) + text_bytes(p.Publish_Topic.CString) +
             text_bytes(p.Input_Template) + text_bytes(p.Output_Template);
    }
    return n;
}

}  // namespace tessera
