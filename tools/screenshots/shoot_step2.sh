#!/usr/bin/env bash
# Step 2 "Set Communication": the settings dialog once per device type, with TLS and both
# authentications on, and the Wi-Fi panel once more in station mode.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

open_project_line1 '<lastlang><language>English</language></lastlang>'

# A server certificate made for the shots (self-signed, for the broker's name), so the dialog
# shows its subject and expiry under its button.
certificate=$(openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout /dev/null \
    -subj "/CN=broker.plant.local" -days 825 2>/dev/null)

# A ParGen.xml with the given device type and Wi-Fi mode; every other key takes its default.
write_settings() {
    cat > "$project/ParGen.xml" <<XML
<Par_Gen><Select_Device>$1</Select_Device><WiFi_Type>$2</WiFi_Type><WiFi_Secure_Type>2</WiFi_Secure_Type><Eth_Conn_Device_Name>press-line-1</Eth_Conn_Device_Name><MQTT_Server_URL>127.0.0.1</MQTT_Server_URL><MQTT_Client_ID>press-line-1</MQTT_Client_ID><MQTT_Keep_Alive>60</MQTT_Keep_Alive><TLS_Enable>1</TLS_Enable><TLS_En_Server_Auth>1</TLS_En_Server_Auth><TLS_En_Client_Auth>1</TLS_En_Client_Auth><TLS_Server_Auth_Certificate>$certificate</TLS_Server_Auth_Certificate><NTP_Server_URL>127.0.0.1</NTP_Server_URL><NTP_Poll_Time>3600</NTP_Poll_Time><WiFi_SSID>plant-floor</WiFi_SSID><GSM_GPRS_APN>internet</GSM_GPRS_APN></Par_Gen>
XML
}

# Opens Step 2 from the main window, scrolls the panel group down by $2 wheel notches and
# saves the dialog as $1.png; Escape closes it without saving.
shoot_dialog() {
    local main dialog
    main=$(wait_window "Configurator")
    xdotool mousemove --window "$main" 165 174 click 1
    dialog=$(wait_window "Set Communication")
    # Taller than it opens, to show more rows; the width stays 460 whatever is asked.
    xdotool windowmove "$dialog" 0 0 windowsize "$dialog" 600 1000
    sleep 0.3
    xdotool mousemove --window "$dialog" 230 400
    for _ in $(seq "$2"); do xdotool click 5; done
    shoot "$dialog" "$1"
    xdotool key Escape
    sleep 0.3
}

start_tessera
trap stop_tessera EXIT
sleep 1
write_settings 0 0
shoot_dialog step2-cable-only-tls 3
# The TLS panel with "Load from File..." beside each certificate and key, and what the
# certificate holds under its button.
shoot_dialog step2-tls-certificates 11
write_settings 1 0
shoot_dialog step2-wifi-access-point 30
write_settings 1 1
shoot_dialog step2-wifi-station 30
write_settings 2 0
shoot_dialog step2-mobile 30
stop_tessera
