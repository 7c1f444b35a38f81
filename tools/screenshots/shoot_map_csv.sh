#!/usr/bin/env bash
# Step 3 extras: the Data Map window of a project whose tables have warnings (the list of a
# CSV import's errors: shoot_step3_edit.sh).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

open_project_line1 '<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>' $'\n'
# The PLC exchanges 96 input and 48 output bytes over EtherNet/IP.
cat > "$project/ParGen.xml" <<'XML'
<Par_Gen><EtherNetIP_NB_Input>96</EtherNetIP_NB_Input><EtherNetIP_NB_Output>48</EtherNetIP_NB_Output></Par_Gen>
XML
publish_row() {  # topic type dimension position mnemonic
    printf '<row Topic="%s" Retained="N" QoS="1" DataType="%s" Dimension="%s" Position="%s" IPAddress="" FormatHex="" InputTemplate="" Template="$VALUE$" OnChange="Y" OnCMD="N" OnTimer="N" Time="" Mnemonic="%s"/>' "$@"
}
subscribe_row() {  # topic type dimension position mnemonic
    printf '<row Topic="%s" Retained="" QoS="1" DataType="%s" Dimension="%s" Position="%s" IPAddress="" Port="" EthType="" InputTemplate="" FormatHex="" Template="$VALUE$" Mnemonic="%s"/>' "$@"
}
{
    printf '<MQTT_Set_Topic><MQTT_Publish>'
    publish_row "plant/line1/temperature" Float 4 0 "Oven temperature"
    publish_row "plant/line1/pressure" Int 2 4 "Line pressure"
    publish_row "plant/line1/counter" Int 4 6 "Parts counter"
    publish_row "plant/line1/state" String 16 10 "Machine state"
    publish_row "plant/line1/state_code" Int 2 10 "State as a number"
    publish_row "plant/line1/speed" Float 4 26 "Conveyor speed"
    publish_row "plant/line1/recipe" String 32 80 "Recipe name"
    publish_row "plant/line1/energy" Float 8 200 "Energy meter"
    publish_row "plant/line1/alarm_text" String 8 1436 "Last alarm"
    printf '</MQTT_Publish><MQTT_Subscribe>'
    subscribe_row "plant/line1/setpoint" Float 4 0 "Temperature set point"
    subscribe_row "plant/line1/command" String 32 4 "Command to the PLC"
    subscribe_row "plant/line1/mode" Int 2 30 "Mode (overlaps the command)"
    subscribe_row "plant/line1/speed_set" Float 4 40 "Speed set point"
    subscribe_row "plant/line1/batch" Int 4 60 "Batch number"
    printf '</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->'
} > "$project/MQTT_Set_Topic.xml"
start_tessera >/dev/null
trap stop_tessera EXIT
main=$(wait_window "CFG2093")
xdotool mousemove --window "$main" 165 218 click 1   # "MQTT Set Topic"
editor=$(wait_window "Set MQTT Topics")

xdotool mousemove --window "$editor" 965 316 click 1   # "Data Map"
map=$(wait_window "Data Map")
shoot "$map" step3_data_map
xdotool mousemove --window "$map" 20 52 click --repeat 12 --delay 50 4   # the wheel over byte 0
shoot "$map" step3_data_map_zoom

