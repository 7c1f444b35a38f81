#!/usr/bin/env bash
# Step 3 as a spreadsheet, in English and in German: a block of cells selected after an edit
# (Undo ready), Find on the subscribe page, and the list of a CSV import's errors.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

publish_row() {  # topic type dimension position mnemonic
    printf '<row Topic="%s" Retained="N" QoS="1" DataType="%s" Dimension="%s" Position="%s" IPAddress="" FormatHex="" InputTemplate="" Template="$VALUE$" OnChange="Y" OnCMD="N" OnTimer="N" Time="" Mnemonic="%s"/>' "$@"
}
subscribe_row() {  # topic type dimension position mnemonic
    printf '<row Topic="%s" Retained="" QoS="1" DataType="%s" Dimension="%s" Position="%s" IPAddress="" Port="" EthType="" InputTemplate="" FormatHex="" Template="$VALUE$" Mnemonic="%s"/>' "$@"
}

# The pictures of one language: $1 the settings' language ("" for English), $2 the file name
# suffix, $3 the editor's title, $4 the x of "Import CSV..." in the editor's button panel.
shoot_language() {
    local language=$1 suffix=$2 title=$3 import_x=$4
    open_project_line1 "<lastlang><language>$language</language></lastlang><lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>" $'\n'
    {
        printf '<MQTT_Set_Topic><MQTT_Publish>'
        publish_row "plant/line1/temperature" Float 4 0 "Oven temperature"
        publish_row "plant/line1/pressure" Int 2 4 "Line pressure"
        publish_row "plant/line1/counter" Int 4 6 "Parts counter"
        publish_row "plant/line1/state" String 16 10 "Machine state"
        publish_row "plant/line1/speed" Float 4 26 "Conveyor speed"
        printf '</MQTT_Publish><MQTT_Subscribe>'
        for n in $(seq 1 11); do subscribe_row "plant/line1/valve$n" Int 2 $((n * 2)) "Valve $n"; done
        subscribe_row "plant/line1/pump7" Int 2 30 "Pump station 7"
        printf '</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->'
    } > "$project/MQTT_Set_Topic.xml"
    # A spreadsheet's file with bad rows; the first template spans three lines.
    printf 'Topic;QoS;DataType;Dimension;Position;Template;OnTimer;Time\r\nplant/line2/state;1;String;16;0;"{\r\n""s"": $VALUE$\r\n}";N;\r\nplant/line2/pressure;1;Int;3;1500;$VALUE$;N;\r\nplant/line2/counter;5;;4;6;$VALUE;Y;0\r\nplant/line2/speed;1;Float;4;20;$VALUE$;N;\r\n' \
        > "$TESSERA_HOME/line2.csv"

    start_tessera >/dev/null
    local main editor chooser errors
    main=$(wait_window "CFG2093")
    xdotool mousemove --window "$main" 165 218 click 1   # "MQTT Set Topic"
    editor=$(wait_window "$title")

    # A new row typed (Undo is ready), then a block of 3 rows x 4 columns from row 2's Topic.
    xdotool mousemove --window "$editor" 196 238 click 1   # row 6, Topic
    sleep 0.2
    xdotool type --window "$editor" --delay 20 "plant/line1/energy"
    xdotool key --window "$editor" Return
    xdotool mousemove --window "$editor" 196 150 click 1   # row 2, Topic
    sleep 0.2
    xdotool key --window "$editor" shift+Down shift+Down shift+Right shift+Right shift+Right
    shoot "$editor" "step3_block_selection$suffix"

    # Find on the subscribe page.
    xdotool mousemove --window "$editor" 168 86 click 1   # "MQTT Subscribe"
    sleep 0.2
    xdotool key --window "$editor" ctrl+f
    xdotool type --window "$editor" --delay 20 "pump"
    xdotool key --window "$editor" Return
    shoot "$editor" "step3_find$suffix"

    # Import CSV... on the publish page: the list of every error, one line each.
    xdotool mousemove --window "$editor" 56 86 click 1    # "MQTT Publish"
    sleep 0.2
    xdotool mousemove --window "$editor" "$import_x" 316 click 1
    chooser=$(wait_window "CSV")
    sleep 0.3
    xdotool type --window "$chooser" --delay 5 "$TESSERA_HOME/line2.csv"
    xdotool key --window "$chooser" Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "CSV" 2>/dev/null | grep -qx "$chooser" || break
        sleep 0.1
    done
    errors=$(wait_window "CSV")
    shoot "$errors" "step3_csv_import_errors$suffix"
    stop_tessera
}

trap stop_tessera EXIT
shoot_language "" "" "Set MQTT Topics" 876
shoot_language "Deutsch" "_de" "MQTT-Topics einstellen" 985
