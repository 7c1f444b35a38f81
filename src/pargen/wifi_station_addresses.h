#pragma once

#include <string_view>

namespace tessera {

// The station addresses of the Wi-Fi interface and the service bound to each: address 1
// (WiFi_IP1..4) serves the EtherNet/IP slave, address 2 (WiFi_IP2_IP1..4) the MQTT client.
// The dialog shows the second address in station mode when count is 2 and labels both.
struct WiFiStationAddresses {
    int count;
    std::string_view str_Bus_IP1;
    std::string_view str_Bus_IP2;
};

WiFiStationAddresses Check_Device_IP_Address_WiFi();

}  // namespace tessera
