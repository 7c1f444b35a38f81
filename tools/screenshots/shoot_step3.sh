#!/usr/bin/env bash
# Step 3 "MQTT Set Topic": both pages of the topic editor and the template dialog, on a
# project whose topic file holds a few rows.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

open_project_line1 '<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>' $'\n'
publish_row() {  # topic retained qos type dimension position template onchange oncmd ontimer time mnemonic
    printf '<row Topic="%s" Retained="%s" QoS="%s" DataType="%s" Dimension="%s" Position="%s" IPAddress="" FormatHex="" InputTemplate="" Template="%s" OnChange="%s" OnCMD="%s" OnTimer="%s" Time="%s" Mnemonic="%s"/>' "$@"
}
subscribe_row() {  # topic qos type dimension position template mnemonic
    printf '<row Topic="%s" Retained="" QoS="%s" DataType="%s" Dimension="%s" Position="%s" IPAddress="" Port="" EthType="" InputTemplate="" FormatHex="" Template="%s" Mnemonic="%s"/>' "$@"
}
{
    printf '<MQTT_Set_Topic><MQTT_Publish>'
    publish_row "plant/line1/temperature" Y 1 Float 4 0 '{&quot;t&quot;:&quot;$TIME$&quot;,&quot;v&quot;:$VALUE$}' Y N N "" "Oven temperature"
    publish_row "plant/line1/pressure" N 0 Int 2 4 '$VALUE$' Y N Y 1000 "Line pressure"
    publish_row "plant/line1/counter" N 1 Int 4 6 '$VALUE$' N Y N "" "Parts counter"
    publish_row "plant/line1/state" Y 2 String 16 10 '{&quot;state&quot;:&quot;$VALUE$&quot;}' Y N N "" "Machine state"
    printf '</MQTT_Publish><MQTT_Subscribe>'
    subscribe_row "plant/line1/setpoint" 1 Float 4 0 '$VALUE$' "Temperature set point"
    subscribe_row "plant/line1/command" 2 String 32 4 '{&quot;cmd&quot;:&quot;$VALUE$&quot;}' "Command to the PLC"
    printf '</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->'
} > "$project/MQTT_Set_Topic.xml"

start_tessera >/dev/null
trap stop_tessera EXIT
main=$(wait_window "CFG2093")
xdotool mousemove --window "$main" 165 218 click 1   # "MQTT Set Topic"
editor=$(wait_window "Set MQTT Topics")
shoot "$editor" step3_publish

xdotool mousemove --window "$editor" 168 86 click 1   # the subscribe page
shoot "$editor" step3_subscribe

xdotool mousemove --window "$editor" 56 86 click 1    # back to the publish page
sleep 0.2
xdotool mousemove --window "$editor" 780 136 click --repeat 2 --delay 80 1   # a Template cell
template=$(wait_window "Set Template")
shoot "$template" step3_template
xdotool key --window "$template" Escape
