#!/usr/bin/env bash
# Step 4 "Update Device UDP": the update dialog as it opens over a project whose images
# build. The address fields are given 127.0.0.1 first, so nothing this script does could
# ever reach a device; the dialog is closed with Escape, never executed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

open_project_line1 '<lastlang><language>English</language></lastlang><lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>' $'\n'
cat > "$project/ParGen.xml" <<XML
<Par_Gen><Select_Device>0</Select_Device><Eth_Conn_Device_Name>press-line-1</Eth_Conn_Device_Name><MQTT_Server_URL>127.0.0.1</MQTT_Server_URL><MQTT_Client_ID>press-line-1</MQTT_Client_ID><MQTT_Keep_Alive>60</MQTT_Keep_Alive><NTP_Server_URL>127.0.0.1</NTP_Server_URL><NTP_Poll_Time>3600</NTP_Poll_Time></Par_Gen>
XML

start_tessera
trap stop_tessera EXIT
main=$(wait_window "Configurator")
sleep 1
# Step 4 from the keyboard: the focus starts on Step 1's "New Configuration".
xdotool mousemove --window "$main" 20 20 click 1
xdotool key Tab Tab Tab Tab space
dialog=$(wait_window "Update Device")
sleep 0.5
# The first address field has the focus: a "." moves on to the next field and selects it.
xdotool key ctrl+a
xdotool type --delay 50 "127.0.0.1"
shoot "$dialog" step4-update-dialog
xdotool key Escape
sleep 0.3
stop_tessera
