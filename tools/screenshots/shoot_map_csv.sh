#!/usr/bin/env bash
# Step 3 extras: the Data Map window of a project whose tables have warnings, and the error
# list of a CSV import with bad rows.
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
# A spreadsheet's file with three bad rows (semicolons, as many European locales save).
printf '\xef\xbb\xbfTopic;QoS;DataType;Dimension;Position;Template;Mnemonic\r\nplant/line2/temperature;1;Float;4;0;$VALUE$;Oven\r\nplant/line2/pressure;1;Int;3;4;$VALUE$;Pressure\r\nplant/line2/state;1;String;16;1500;$VALUE$;State\r\nplant/line2/counter;1;;4;6;$VALUE;Counter\r\n' \
    > "$TESSERA_HOME/line2.csv"

start_tessera >/dev/null
trap stop_tessera EXIT
main=$(wait_window "CFG2093")
xdotool mousemove --window "$main" 165 218 click 1   # "MQTT Set Topic"
editor=$(wait_window "Set MQTT Topics")

xdotool mousemove --window "$editor" 1050 316 click 1   # "Data Map", at the right end
map=$(wait_window "Data Map")
shoot "$map" step3_data_map
xdotool mousemove --window "$map" 908 398 click 1   # its Close button

# Import CSV... of a file with three bad rows: every error named by line and column.
xdotool mousemove --window "$editor" 962 316 click 1   # "Import CSV..."
chooser=$(wait_window "Import CSV")
sleep 0.3
xdotool type --window "$chooser" --delay 5 "$TESSERA_HOME/line2.csv"
xdotool key --window "$chooser" Return
errors=$(wait_window "Error")
shoot "$errors" step3_csv_import_errors
xdotool key --window "$errors" Return
