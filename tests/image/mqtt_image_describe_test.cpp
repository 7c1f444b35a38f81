#include <gtest/gtest.h>

#include <string>

#include "image/mqtt_image_describe.h"
#include "mqtt_build_helpers.h"

namespace tessera {
namespace {

std::string value_of(const std::vector<DumpField>& fields, const std::string& name) {
    for (const auto& f : fields) {
        if (f.name == name) return f.value;
    }
    return "<no field " + name + ">";
}

TEST(MqttImageDescribe, QuotesTextsWithEscapesAndKeepsUtf8) {
    EXPECT_EQ(quoted_text("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(quoted_text("l1\r\nl2\tx\x01"), "\"l1\\r\\nl2\\tx\\x01\"");
    EXPECT_EQ(quoted_text("25 \xC2\xB0" "C"), "\"25 \xC2\xB0" "C\"");
    EXPECT_EQ(quoted_text("caf\xE9!"), "\"caf\\xE9!\"");
    EXPECT_EQ(quoted_text("\xE2\x82"), "\"\\xE2\\x82\"");  // a character cut short
    // A character that reorders the line shown (a topic in the change review) is escaped too.
    EXPECT_EQ(quoted_text("abc\xE2\x80\xAE" "txt"), "\"abc\\u202Etxt\"");
}

TEST(MqttImageDescribe, DecodesWhatTheBuilderWrote) {
    const auto built = testing::build_mqtt(
        "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL></Par_Gen>",
        testing::topic_file("<row Topic=\"p\" Retained=\"Y\" QoS=\"2\" Mnemonic=\"m\" OnChange=\"Y\"/>",
                            "<row Topic=\"s1\" QoS=\"0\"/><row Topic=\"s2\" QoS=\"1\" Template=\"\"/>"));
    ASSERT_TRUE(looks_like_mqtt_image(built.image));
    const auto fields = describe_mqtt_image(built.image);
    EXPECT_EQ(value_of(fields, "Server_Address"), "\"broker\"");
    EXPECT_EQ(value_of(fields, "Topic_Filters[1].CString"), "\"s2\"");
    EXPECT_EQ(value_of(fields, "Topic_Filter_QoS[1]"), "1");
    EXPECT_EQ(value_of(fields, "Subscribe_Data[1].Input_Template"), "\"\"");
    EXPECT_EQ(value_of(fields, "Publish_Data[0].QoS"), "2");
    EXPECT_EQ(value_of(fields, "Publish_Data[0].Options"), "1");
    for (const auto& f : fields) EXPECT_EQ(f.value.find('<'), std::string::npos) << f.name << ": " << f.value;
}

TEST(MqttImageDescribe, DamagedCountsAndReferencesAreNamedNotFollowed) {
    auto image = testing::build_mqtt(std::nullopt, std::nullopt).image;
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(97, 0x7FFFFFFF);   // Topic_Filter_Count far beyond the image
    put32(113, 0xFFFFFFFF);  // Publish_Topic_Count -1
    put32(8, 0x00000010);    // Server_Address below the base
    put32(23, 0x00080000 + 400);  // ClientID pointing past the end
    put32(27, 5);
    const auto fields = describe_mqtt_image(image);
    EXPECT_EQ(value_of(fields, "Server_Address"), "<0x00000010 lies outside the image>");
    EXPECT_EQ(value_of(fields, "Connect_Data.ClientID.CString"), "<0x00080190 lies outside the image>");
    EXPECT_NE(value_of(fields, "Topic_Filters").find("run past the end"), std::string::npos);
    EXPECT_NE(value_of(fields, "Publish_Data").find("negative count"), std::string::npos);
    EXPECT_FALSE(looks_like_mqtt_image(std::span<const std::uint8_t>(image.data(), 212)));
}

// A damaged image whose table entries all point into one long text: decoding it must stay
// about the size of the image, not one copy of the long text per entry.
TEST(MqttImageDescribe, ReferencesIntoOneLongTextDoNotMultiplyTheOutput) {
    const std::size_t entries = 2000;
    const std::size_t table = 213;
    const std::size_t text = table + 12 * entries;
    std::vector<std::uint8_t> image = testing::build_mqtt(std::nullopt, testing::topic_file("", "")).image;
    image.resize(64 * 1024, 'x');
    image.back() = 0;
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(97, entries);
    put32(101, 0x00080000 + table);
    for (std::size_t i = 0; i < entries; ++i) {
        put32(table + 12 * i, static_cast<std::uint32_t>(0x00080000 + text + i));
        put32(table + 12 * i + 4, 1);
        put32(table + 12 * i + 8, static_cast<std::uint32_t>(0x00080000 + text + i));
    }
    const auto fields = describe_mqtt_image(image);
    std::size_t output = 0;
    for (const auto& f : fields) output += f.name.size() + f.value.size();
    EXPECT_LT(output, 4 * image.size() + 100 * fields.size());
    // The first reference shows the text; the overlapping ones say why they are not shown.
    EXPECT_EQ(value_of(fields, "Topic_Filters[0].CString").substr(0, 4), "\"xxx");
    EXPECT_NE(value_of(fields, "Topic_Filters[1999].CString").find("overlap"), std::string::npos)
        << value_of(fields, "Topic_Filters[1999].CString").substr(0, 200);
}

}  // namespace
}  // namespace tessera
