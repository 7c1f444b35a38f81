/*
 * Resets a record to its defaults, leaving exactly one empty row in each of the four topic lists.
 */
#include "image/mqtt_record.h"

namespace tessera {

void Reset_MQTT_Record(TMQTT& record) {
    record = TMQTT{};
    record.Topic_Filters.resize(1);
    record.Topic_Filter_QoS.resize(1);
    record.Subscribe_Data.resize(1);
    record.Publish_Data.resize(1);
}

}  // namespace tessera
