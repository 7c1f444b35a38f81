/*
 * Holds one expected value per MQTT record field and compares them all with EXPECT_EQ, so a single
 * call reports every field that differs instead of stopping at the first. The expected struct uses
 * flat names, while the record spreads the same values over its top level, Connect_Data,
 * Connect_Data.Will and onconnect. The texts inside those parts are compared through their CString
 * members.
 */
#pragma once

// The MQTT record's fields that come from ParGen.xml, checked against one expected value each:
// the tests that read a hand-written file and a file the dialog's writer saved share it.

#include <gtest/gtest.h>

#include <string>

#include "image/mqtt_record.h"

namespace tessera::testing {

// Every member defaults to zero or an empty string, so a designated initializer that leaves a
// member out expects that default; members named in such an initializer must follow this
// declaration order.
struct MqttSettingsSeen {
    std::string server;
    int port = 0;
    std::string client_id;
    int keep_alive = 0;
    int clean_session = 0;
    int will_flag = 0;
    std::string will_topic;
    std::string will_message;
    int will_retained = 0;
    int will_qos = 0;
    int connection_flag = 0;
    std::string connection_topic;
    std::string connection_message;
    int connection_retained = 0;
    std::string user;
    std::string password;
    unsigned time_poll = 0;
    unsigned tls = 0;
    unsigned server_auth = 0;
    std::string server_cert;
    unsigned client_auth = 0;
    std::string client_cert;
    std::string client_key;
    std::string client_key_password;
    std::string ntp_server;
    unsigned ntp_poll = 0;
};

inline void expect_mqtt_settings(const TMQTT& r, const MqttSettingsSeen& e) {
    // Most connection values live in Connect_Data; the alias keeps each comparison to one line.
    const TMQTTPacket_ConnectData& c = r.Connect_Data;
    EXPECT_EQ(r.Server_Address, e.server);
    EXPECT_EQ(r.Server_Port, e.port);
    EXPECT_EQ(c.ClientID.CString, e.client_id);
    EXPECT_EQ(c.KeepAliveInterval, e.keep_alive);
    EXPECT_EQ(c.CleanSession, e.clean_session);
    EXPECT_EQ(c.WillFlag, e.will_flag);
    EXPECT_EQ(c.Will.TopicName.CString, e.will_topic);
    EXPECT_EQ(c.Will.WillMessage.CString, e.will_message);
    EXPECT_EQ(c.Will.Retained, e.will_retained);
    EXPECT_EQ(c.Will.QoS, e.will_qos);
    // The connection flag and the connection topic, message and retained value sit in the record's
    // own onconnect part, not in Connect_Data, and the retained field is spelled reteined there.
    EXPECT_EQ(r.onconnectFlag, e.connection_flag);
    EXPECT_EQ(r.onconnect.topicName.CString, e.connection_topic);
    EXPECT_EQ(r.onconnect.conn_message.CString, e.connection_message);
    EXPECT_EQ(r.onconnect.reteined, e.connection_retained);
    EXPECT_EQ(c.Username.CString, e.user);
    EXPECT_EQ(c.Password.CString, e.password);
    EXPECT_EQ(r.Time_Poll, e.time_poll);
    EXPECT_EQ(r.TLS_Flag, e.tls);
    EXPECT_EQ(r.TLS_Server_Authentication, e.server_auth);
    // The TLS certificate, key and NTP texts are compared directly, with no CString member, unlike
    // the connect texts above.
    EXPECT_EQ(r.TLS_Server_Cert, e.server_cert);
    EXPECT_EQ(r.TLS_Client_Authentication, e.client_auth);
    EXPECT_EQ(r.TLS_Client_Cert, e.client_cert);
    EXPECT_EQ(r.TLS_Client_Key, e.client_key);
    EXPECT_EQ(r.TLS_Client_Key_Pass, e.client_key_password);
    EXPECT_EQ(r.NTP_Server_Address, e.ntp_server);
    EXPECT_EQ(r.NTP_Server_Poll, e.ntp_poll);
}

}  // namespace tessera::testing
