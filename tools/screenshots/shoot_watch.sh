#!/usr/bin/env bash
# The live watch window ("Watch" in the topic editor): a broker on loopback and a converter
# simulated with mosquitto_pub that publishes some rows on timers, one payload that does not
# fit its template, a retained state where none is set, a silent row and a mistyped topic.
# The window is shot in English and in German. Needs mosquitto and mosquitto_pub (mosquitto-clients).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$TESSERA_HOME/broker"
cat > "$TESSERA_HOME/broker/mosquitto.conf" <<CONF
user $(id -un)
persistence false
listener $port 127.0.0.1
allow_anonymous true
CONF
mosquitto_program=$(command -v mosquitto || echo /usr/sbin/mosquitto)
"$mosquitto_program" -c "$TESSERA_HOME/broker/mosquitto.conf" >/dev/null 2>&1 &
broker_pid=$!
converter_pids=()
TESSERA_PID=
stop_all() {
    stop_tessera
    for pid in "${converter_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$broker_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'stop_all; exit 1' INT TERM
for _ in $(seq 50); do mosquitto_pub -h 127.0.0.1 -p "$port" -t probe -n 2>/dev/null && break; sleep 0.1; done

pub() { mosquitto_pub -h 127.0.0.1 -p "$port" "$@"; }
# The converter: every $1 seconds, topic $2, payload from the command $3 (with the count).
every() {
    local period=$1 topic=$2 make=$3 n=0
    while true; do pub -t "$topic" -m "$($make $n)"; n=$((n + 1)); sleep "$period"; done
}
temperature() { echo "{\"t\":$((215 + $1 % 7)).$(($1 % 10))}"; }
pressure() { echo "$((4000 + ($1 * 37) % 300))"; }

write_project() {  # $1: the language
    open_project_line1 "<lastlang><language>$1</language></lastlang><lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>" $'\n'
    cat > "$project/ParGen.xml" <<XML
<Par_Gen><Eth_Conn_Device_Name>press-3</Eth_Conn_Device_Name><MQTT_Server_URL>127.0.0.1</MQTT_Server_URL><MQTT_Server_Port>$port</MQTT_Server_Port><MQTT_Client_ID>press-3</MQTT_Client_ID><MQTT_Keep_Alive>60</MQTT_Keep_Alive><NTP_Poll_Time>3600</NTP_Poll_Time></Par_Gen>
XML
    publish_row() {  # position topic retained qos template ontimer time mnemonic
        printf '<row Topic="%s" Retained="%s" QoS="%s" DataType="Int" Dimension="2" Position="%s" IPAddress="" FormatHex="" InputTemplate="" Template="%s" OnChange="N" OnCMD="N" OnTimer="%s" Time="%s" Mnemonic="%s"/>' "$2" "$3" "$4" "$1" "$5" "$6" "$7" "$8"
    }
    subscribe_row() {  # position topic qos template mnemonic
        printf '<row Topic="%s" Retained="" QoS="%s" DataType="Int" Dimension="2" Position="%s" IPAddress="" Port="" EthType="" InputTemplate="" FormatHex="" Template="%s" Mnemonic="%s"/>' "$2" "$3" "$1" "$4" "$5"
    }
    {
        printf '<MQTT_Set_Topic><MQTT_Publish>'
        publish_row 0 "plant/line1/press3/temperature" N 1 '{&quot;t&quot;:$VALUE$}' Y 1000 "Oven temperature"
        publish_row 2 "plant/line1/press3/pressure" N 0 '$VALUE$' Y 500 "Line pressure"
        publish_row 4 "plant/line1/press3/state" N 1 '{&quot;state&quot;:&quot;$VALUE$&quot;}' N "" "Machine state"
        publish_row 6 "plant/line1/press3/counter" N 1 '$VALUE$' N "" "Parts counter"
        printf '</MQTT_Publish><MQTT_Subscribe>'
        subscribe_row 0 "plant/line1/press3/setpoint" 1 '{&quot;sp&quot;:$VALUE$}' "Temperature set point"
        subscribe_row 2 "plant/line1/press3/cmd/+" 2 '$VALUE$' "Commands to the PLC"
        printf '</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->'
    } > "$project/MQTT_Set_Topic.xml"
}

start_converter() {
    every 1 plant/line1/press3/temperature temperature & converter_pids+=($!)
    every 0.5 plant/line1/press3/pressure pressure & converter_pids+=($!)
    # A mistyped topic; a retained state that does not fit its template (once the watch runs).
    every 2 plant/line1/press3/temprature temperature & converter_pids+=($!)
}

# Opens the topic editor, presses Watch, lets the converter run, picks the set point row and
# types a test value, then saves the window as $1.png.
shoot_watch() {
    local main editor watch width height
    sleep 1
    main=$(wait_window "CFG2093")
    xdotool mousemove --window "$main" 165 218 click 1   # "MQTT Set Topic"
    sleep 1
    editor=$(wait_window "$2")
    xdotool windowmove "$editor" 0 0
    width=$(xdotool getwindowgeometry "$editor" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    height=$(xdotool getwindowgeometry "$editor" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    # "Watch" is the last button of the panel, the 40 pixels at the bottom.
    xdotool mousemove --window "$editor" $((width - 45)) $((height - 21)) click 1
    watch=$(wait_window "$3")
    xdotool windowsize "$watch" 1240 600 windowmove "$watch" 0 0
    sleep 1
    pub -r -t plant/line1/press3/state -m "RUN"
    pub -t plant/line1/press3/cmd/reset -m 1
    sleep 6
    xdotool mousemove --window "$watch" 60 118 click 1   # the set point row (subscribe 1)
    sleep 0.3
    xdotool mousemove --window "$watch" 150 "$4" click 1
    xdotool type --delay 60 "180"
    sleep 1
    shoot "$watch" "$1"
    # Escape closes the watch window, then the topic editor (nothing changed, nothing saved).
    xdotool key Escape
    sleep 0.3
    xdotool key Escape
    sleep 0.3
}

write_project English
start_converter
start_tessera >/dev/null
shoot_watch watch_window "Set MQTT Topics" "Watch the Converter" 449
stop_tessera
sleep 0.5

write_project Deutsch
start_tessera >/dev/null
shoot_watch watch_window_de "MQTT" "beobachten" 449
