#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The in-memory MQTT record that bank 2 is laid out from. Every field whose name ends in _Add,
// and the Address and Len of every TMQTTString, belong to the address assignment
// (mqtt_layout.h), which also sets the two counts.
//
// Texts are UTF-8 views (MqttText). The builder reads thousands of them from the topic file
// and copies each only once, into the image: a text points into the parsed document it was
// read from, into static storage ("$VALUE$"), or into the record's Text_Store when the builder
// had to change it (a topic without its line breaks). So a record read from documents must not
// outlive them; Build_Banks keeps both for the whole build.
using MqttText = std::string_view;

// Keeps the texts the builder made for a record (and its copies) alive. It is no part of the
// record's value: two records compare equal whatever their stores hold.
class MqttTextStore {
public:
    MqttText keep(std::string text) {
        if (!texts_) texts_ = std::make_shared<std::deque<std::string>>();
        return texts_->emplace_back(std::move(text));
    }
    bool operator==(const MqttTextStore&) const { return true; }

private:
    std::shared_ptr<std::deque<std::string>> texts_;
};

// A text with its place in the image: Address is its offset (0 when the text is empty), Len
// its UTF-8 byte count without terminator.
struct TMQTTString {
    MqttText CString;
    std::uint32_t Address = 0;
    std::int32_t Len = 0;
    bool operator==(const TMQTTString&) const = default;
};

struct TMQTTPacket_WillOption {
    std::array<char, 4> Struct_ID{'M', 'Q', 'T', 'W'};
    std::int32_t Struct_Version = 0;
    TMQTTString TopicName;
    TMQTTString WillMessage;
    std::uint8_t Retained = 0;
    std::uint8_t QoS = 0;
    bool operator==(const TMQTTPacket_WillOption&) const = default;
};

struct TMQTTPacket_ConnectData {
    std::array<char, 4> Struct_ID{'M', 'Q', 'T', 'C'};
    std::int32_t Struct_Version = 0;
    std::uint8_t MQTTVersion = 4;  // MQTT 3.1.1
    TMQTTString ClientID;
    std::uint16_t KeepAliveInterval = 0;
    std::uint8_t CleanSession = 0;
    std::uint8_t WillFlag = 0;
    TMQTTPacket_WillOption Will;
    TMQTTString Username;
    TMQTTString Password;
    bool operator==(const TMQTTPacket_ConnectData&) const = default;
};

// The message published when the connection is made.
struct TMQTTPacket_OnConnectOptions {
    TMQTTString topicName;
    TMQTTString conn_message;
    std::uint8_t reteined = 0;
    std::uint8_t qos = 0;
    bool operator==(const TMQTTPacket_OnConnectOptions&) const = default;
};

// Publish options: bits of TMQTT_Publish_Data::Options.
inline constexpr std::uint32_t kPublishOnChange = 1;
inline constexpr std::uint32_t kPublishOnCommand = 2;
inline constexpr std::uint32_t kPublishOnTimer = 4;

// One row of the publish table.
struct TMQTT_Publish_Data {
    MqttText Description;
    std::uint32_t Desc_Add = 0;
    TMQTTString Publish_Topic;
    std::uint8_t Retained = 0;
    std::int32_t QoS = 0;
    MqttText Input_Template;
    std::uint32_t Input_Template_Add = 0;
    MqttText Output_Template;
    std::uint32_t Output_Template_Add = 0;
    std::uint32_t Source_IP_Address = 0;
    std::uint32_t Position = 0;  // byte index in the converter's input data area
    std::uint16_t Length = 0;    // bytes of the value
    std::uint16_t Type_Data = 0; // data type code (mqtt_data_type.h)
    std::uint32_t Timer = 0;     // publishing period in milliseconds
    std::uint32_t Options = 0;   // kPublishOn... bits
    bool operator==(const TMQTT_Publish_Data&) const = default;
};

// The data part of one row of the subscribe table.
struct TMQTT_Subscribe_Data {
    std::uint32_t Position = 0;  // byte index in the converter's output data area
    std::uint32_t Length = 0;
    std::uint32_t Type_SubData = 0;
    MqttText Input_Template;
    std::uint32_t Input_Template_Add = 0;
    MqttText Output_Template;
    std::uint32_t Output_Template_Add = 0;
    std::uint32_t IP_Address = 0;
    std::uint16_t Port = 0;
    std::uint8_t Proto = 0;
    bool operator==(const TMQTT_Subscribe_Data&) const = default;
};

// The MQTT record. Row i of the subscribe table is spread over entry i of Topic_Filters,
// Topic_Filter_QoS and Subscribe_Data, which always have the same length.
struct TMQTT {
    std::uint32_t Mode = 0;  // 2 when ParGen.xml exists, else 0
    std::uint32_t Time_Poll = 0;
    MqttText Server_Address;
    std::uint32_t Server_Address_Add = 0;
    std::uint16_t Server_Port = 0;
    TMQTTPacket_ConnectData Connect_Data;
    std::int32_t Topic_Filter_Count = 0;
    std::vector<TMQTTString> Topic_Filters;
    std::uint32_t Topic_Filters_Add = 0;
    std::vector<std::int32_t> Topic_Filter_QoS;
    std::uint32_t Topic_Filter_QoS_Add = 0;
    std::vector<TMQTT_Subscribe_Data> Subscribe_Data;
    std::uint32_t Subscribe_Data_Add = 0;
    std::int32_t Publish_Topic_Count = 0;
    std::vector<TMQTT_Publish_Data> Publish_Data;
    std::uint32_t Publish_Data_Add = 0;
    std::uint32_t TLS_Flag = 0;
    std::uint32_t TLS_Server_Authentication = 0;
    MqttText TLS_Server_Cert;
    std::uint32_t TLS_Server_Cert_Len = 0;
    std::uint32_t TLS_Server_Cert_Add = 0;
    std::uint32_t TLS_Client_Authentication = 0;
    MqttText TLS_Client_Cert;
    std::uint32_t TLS_Client_Cert_Len = 0;
    std::uint32_t TLS_Client_Cert_Add = 0;
    MqttText TLS_Client_Key;
    std::uint32_t TLS_Client_Key_Len = 0;
    std::uint32_t TLS_Client_Key_Add = 0;
    std::uint32_t TLS_Client_Key_Password = 0;  // always 0 in this build
    MqttText TLS_Client_Key_Pass;
    std::uint32_t TLS_Client_Key_Add_Pass = 0;
    MqttText NTP_Server_Address;
    std::uint32_t NTP_Server_Address_Add = 0;
    std::uint32_t NTP_Server_Poll = 0;
    std::uint8_t onconnectFlag = 0;
    TMQTTPacket_OnConnectOptions onconnect;
    TMQTTString topic_answer_dali;  // always empty in this build
    MqttTextStore Text_Store;
    bool operator==(const TMQTT&) const = default;
};

// Every number 0 and every text empty, except the two structure identifiers and the MQTT
// version 4; the four topic lists hold exactly one empty entry each.
void Reset_MQTT_Record(TMQTT& record);

}  // namespace tessera
