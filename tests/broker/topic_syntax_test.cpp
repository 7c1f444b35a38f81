#include <gtest/gtest.h>
#include <mosquitto.h>

#include <string>
#include <vector>

#include "mqtt_topics/topic_syntax.h"

namespace tessera {
namespace {

// The core's rule is written without the library (the Windows build has none); here it is
// held against the library's own checks. A broker refuses a topic its publish or subscribe
// check refuses, or one that is not valid MQTT UTF-8 (which also excludes control characters).
bool library_refuses(const std::string& topic, TopicTableKind kind) {
    const int syntax = kind == TopicTableKind::Publish
                           ? mosquitto_pub_topic_check2(topic.data(), topic.size())
                           : mosquitto_sub_topic_check2(topic.data(), topic.size());
    return syntax != MOSQ_ERR_SUCCESS ||
           mosquitto_validate_utf8(topic.data(), static_cast<int>(topic.size())) != MOSQ_ERR_SUCCESS;
}

TEST(TopicSyntax, AgreesWithTheMqttLibrary) {
    // clang-format off
    const std::vector<std::string> topics = {
        "a", "plant/line1/temp", "/", "a//b", "/a/", "$SYS/broker", "ä/°C", "a b", " a",
        "+", "#", "a/+", "a/#", "+/+/c", "+/#", "a/+/#", "$share/g/a/+",
        "a/b#", "a/+b", "a+/b", "#/a", "a/#/b", "##", "++", "a/#/", "a#",
        std::string("a\0b", 3), "a\x01", "tab\there", "a\x1f", "a\x7f", "del\x7f/x",
        std::string(kMaxTopicBytes, 'x'), std::string(kMaxTopicBytes + 1, 'x'),
        std::string(kMaxTopicBytes - 1, 'x') + "#", std::string(kMaxTopicBytes, 'x') + "/+",
    };
    // clang-format on
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        for (const std::string& topic : topics) {
            SCOPED_TRACE(topic_table_element(kind) + (": " + topic.substr(0, 40)) + " (" +
                         std::to_string(topic.size()) + " bytes)");
            EXPECT_EQ(topic_syntax(topic, kind) != TopicSyntax::Fine, library_refuses(topic, kind));
        }
    }
}

// Line breaks never reach the broker: the device image leaves them out of topics.
TEST(TopicSyntax, IsCheckedOnTheTopicTheDeviceSends) {
    EXPECT_EQ(topic_syntax("plant/\r\nline1", TopicTableKind::Publish), TopicSyntax::Fine);
    EXPECT_EQ(topic_syntax("a/\n#", TopicTableKind::Subscribe), TopicSyntax::Fine);
    EXPECT_EQ(topic_syntax(std::string(kMaxTopicBytes, 'x') + "\r\n", TopicTableKind::Publish), TopicSyntax::Fine);
    EXPECT_EQ(topic_syntax("a\n+", TopicTableKind::Publish), TopicSyntax::Wildcard);
}

}  // namespace
}  // namespace tessera
