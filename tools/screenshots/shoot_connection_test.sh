#!/usr/bin/env bash
# Step 2's "Test Connection": a broker on loopback that wants a user name and password, the
# test once with a wrong password and once with the right one.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

open_project_line1 '<lastlang><language>English</language></lastlang>'
mkdir -p "$TESSERA_HOME/broker"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mosquitto_passwd -b -c "$TESSERA_HOME/broker/passwords" line1 Plant-2026 >/dev/null 2>&1
cat > "$TESSERA_HOME/broker/mosquitto.conf" <<CONF
user $(id -un)
persistence false
listener $port 127.0.0.1
allow_anonymous false
password_file $TESSERA_HOME/broker/passwords
CONF
mosquitto_program=$(command -v mosquitto || echo /usr/sbin/mosquitto)
"$mosquitto_program" -c "$TESSERA_HOME/broker/mosquitto.conf" >/dev/null 2>&1 &
broker_pid=$!
stop_all() { stop_tessera; kill "$broker_pid" 2>/dev/null || true; wait "$broker_pid" 2>/dev/null || true; }
trap stop_all EXIT

write_settings() {
    cat > "$project/ParGen.xml" <<XML
<Par_Gen><Eth_Conn_Device_Name>press-line-1</Eth_Conn_Device_Name><MQTT_Server_URL>127.0.0.1</MQTT_Server_URL><MQTT_Server_Port>$port</MQTT_Server_Port><MQTT_Client_ID>press-line-1</MQTT_Client_ID><MQTT_Keep_Alive>60</MQTT_Keep_Alive><MQTT_WillFlag>1</MQTT_WillFlag><MQTT_Will_Topic_Name>plant/press-line-1/status</MQTT_Will_Topic_Name><MQTT_Will_Message>offline</MQTT_Will_Message><MQTT_Username>line1</MQTT_Username><MQTT_Password>$1</MQTT_Password><NTP_Poll_Time>3600</NTP_Poll_Time></Par_Gen>
XML
}

# Opens Step 2, presses "Test Connection" and saves the report window as $1.png (and the
# dialog with its button as $2.png when given).
shoot_test() {
    local main dialog report
    main=$(wait_window "Configurator")
    xdotool mousemove --window "$main" 165 174 click 1
    dialog=$(wait_window "Set Communication")
    xdotool windowmove "$dialog" 0 0
    sleep 0.3
    # "Test Connection" sits in the button panel, the 40 pixels at the bottom, left of OK.
    local height
    height=$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    xdotool mousemove --window "$dialog" 227 $((height - 21)) click 1
    report=$(wait_window "MQTT Connection Test")
    # Beside the dialog, so neither hides the other.
    xdotool windowsize "$report" 800 400 windowmove "$report" 470 0
    sleep 1
    [ -z "${2:-}" ] || shoot "$dialog" "$2"
    shoot "$report" "$1"
    # Escape closes the report window, then the settings dialog (nothing saved).
    xdotool key Escape
    sleep 0.3
    xdotool key Escape
    sleep 0.3
}

start_tessera
sleep 1
write_settings Plant-2025
shoot_test connection-test-refused connection-test-button
write_settings Plant-2026
shoot_test connection-test-connected
