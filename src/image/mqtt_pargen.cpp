/*
 * Fills a TMQTT record with the MQTT, TLS and NTP settings read from a parsed settings document.
 * KeyReader wraps the settings root. Text keys are checked by checked_key_text and copied into the
 * record's Text_Store, so the returned views stay valid after the XML strings go away. Number keys
 * pass through pargen::image_number and are cut down to the field's width. Read_ParGen_MQTT fills
 * one field per key and does not place any text in the image; Assign_MQTT_Addresses does that
 * afterwards.
 */
#include "image/mqtt_pargen.h"

#include "common/xml.h"
#include "common/text.h"
#include "image/image_text.h"
#include "pargen/pargen_fields.h"

namespace tessera {

namespace {

class KeyReader {
public:
    KeyReader(pugi::xml_node root, const std::string& file_name, MqttTextStore& store)
        : settings_(root), file_(file_name), store_(store) {}

    MqttText text(pargen::FieldId key) const {
        std::optional<std::string> value = checked_key_text(settings_, key, file_);
        // A missing key and an empty value both give an empty view, which the layout treats as
        // taking no bytes; nothing is stored in either case.
        if (!value || value->empty()) return {};
        // The returned view points into a deque element. Appending to a deque at its end keeps
        // existing elements in place, so earlier views stay valid as more texts are kept.
        return store_.keep(std::move(*value));
    }

    // The key's image number (its fallback and, for a flag, its reading are the settings
    // table's), keeping the low bits of T.
    template <typename T>
    T integer(pargen::FieldId key) const {
        return low_order_bits<T>(pargen::image_number(key, settings_.text(key)));
    }

private:
    ParGenElements settings_;
    // A reference: the reader must not outlive the file_name passed in, which holds because it
    // lives only during Read_ParGen_MQTT.
    const std::string& file_;
    MqttTextStore& store_;
};

// A key the record reads as a number: one without a whole-number image fallback in the settings
// table does not compile.
consteval pargen::FieldId number(std::string_view key) { return pargen::image_number_key(key); }

}  // namespace

void Read_ParGen_MQTT(TMQTT& r, pugi::xml_node settings_root, const std::string& file_name) {
    using pargen::field;  // keys come from the settings table: a misspelt one does not compile
    // Texts go into the record's own store, so they live as long as the record, or any copy
    // sharing that store.
    const KeyReader key(settings_root, file_name, r.Text_Store);
    TMQTTPacket_ConnectData& c = r.Connect_Data;

    // Mode 2 marks that the settings file was present; a reset record keeps 0.
    r.Mode = 2;
    r.Server_Address = key.text(field("MQTT_Server_URL"));
    r.Server_Port = key.integer<std::uint16_t>(number("MQTT_Server_Port"));
    c.ClientID.CString = key.text(field("MQTT_Client_ID"));
    c.KeepAliveInterval = key.integer<std::uint16_t>(number("MQTT_Keep_Alive"));
    c.CleanSession = key.integer<std::uint8_t>(number("MQTT_Clean_Session"));
    c.WillFlag = key.integer<std::uint8_t>(number("MQTT_WillFlag"));
    c.Will.TopicName.CString = key.text(field("MQTT_Will_Topic_Name"));
    c.Will.WillMessage.CString = key.text(field("MQTT_Will_Message"));
    c.Will.Retained = key.integer<std::uint8_t>(number("MQTT_Will_Retained"));
    c.Will.QoS = key.integer<std::uint8_t>(number("MQTT_Will_QoS"));
    r.onconnectFlag = key.integer<std::uint8_t>(number("MQTT_PublishTopicConnection"));
    r.onconnect.topicName.CString = key.text(field("MQTT_Connection_Topic_Name"));
    r.onconnect.conn_message.CString = key.text(field("MQTT_Connection_Message"));
    r.onconnect.reteined = key.integer<std::uint8_t>(number("MQTT_Connection_Retained"));
    // The connection message's QoS is not read from any key; it is fixed at 0.
    r.onconnect.qos = 0;
    c.Username.CString = key.text(field("MQTT_Username"));
    c.Password.CString = key.text(field("MQTT_Password"));
    r.Time_Poll = key.integer<std::uint32_t>(number("MQTT_ASync_Send_Time"));
    r.TLS_Flag = key.integer<std::uint32_t>(number("TLS_Enable"));
    r.TLS_Server_Authentication = key.integer<std::uint32_t>(number("TLS_En_Server_Auth"));
    r.TLS_Server_Cert = key.text(field("TLS_Server_Auth_Certificate"));
    r.TLS_Client_Authentication = key.integer<std::uint32_t>(number("TLS_En_Client_Auth"));
    r.TLS_Client_Cert = key.text(field("TLS_Client_Auth_Certificate"));
    r.TLS_Client_Key = key.text(field("TLS_Client_Auth_Key"));
    r.TLS_Client_Key_Pass = key.text(field("TLS_Client_Auth_Key_Password"));
    r.NTP_Server_Address = key.text(field("NTP_Server_URL"));
    r.NTP_Server_Poll = key.integer<std::uint32_t>(number("NTP_Poll_Time"));
    // Resets the whole triple, text, address and length, so it takes no bytes in the image.
    r.topic_answer_dali = TMQTTString{};
}

}  // namespace tessera
