/*
 * Reports two Wi-Fi station addresses and the service label of each.
 */
#include "pargen/wifi_station_addresses.h"

namespace tessera {

WiFiStationAddresses Check_Device_IP_Address_WiFi() { return {2, "EtherNet/IP Slave", "MQTT"}; }

}  // namespace tessera
