#!/usr/bin/env bash
# The user guide's "Editing a table in a spreadsheet": a publish table exported with
# `cfg2093 topics export` and opened in LibreOffice Calc, its Text Import dialog with every
# column read as text, and the table.
#
# LibreOffice is a developer tool here, not a dependency of the project: without `soffice`
# this script says so and takes no screenshot (install it with
#   apt-get install --no-install-recommends libreoffice-calc).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if ! command -v soffice >/dev/null 2>&1; then
    echo "soffice (LibreOffice) is not installed: the spreadsheet screenshots are left as they are"
    exit 0
fi

open_project_line1 '' $'\n'
publish_row() {  # topic retained qos type dimension position template onchange oncmd ontimer time mnemonic
    printf '<row Topic="%s" Retained="%s" QoS="%s" DataType="%s" Dimension="%s" Position="%s" IPAddress="" FormatHex="" InputTemplate="" Template="%s" OnChange="%s" OnCMD="%s" OnTimer="%s" Time="%s" Mnemonic="%s"/>' "$@"
}
{
    printf '<MQTT_Set_Topic><MQTT_Publish>'
    publish_row "plant/line1/temperature" N 1 Float 4 0 '$VALUE$' Y N N "" "Temperatur °C"
    publish_row "plant/line1/förderband/speed" N 1 Int 2 4 '{&quot;speed&quot;: $VALUE$}' Y N Y 1000 "Förderband; Geschwindigkeit"
    publish_row "plant/line1/state" Y 0 String 16 10 'Zustand:&#13;&#10;$VALUE$' Y N N "" "Maschinenzustand"
    publish_row "plant/line1/counter" N 2 Int 4 26 '$VALUE$' N N Y 500 "Stückzähler"
    printf '</MQTT_Publish><MQTT_Subscribe></MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->'
} > "$project/MQTT_Set_Topic.xml"
csv="$TESSERA_HOME/publish.csv"
"$TESSERA_BUILD/bin/cfg2093" topics export "$project" --table publish --out "$csv"

# A profile of its own, without the tip of the day and the first-start notes.
profile="$TESSERA_HOME/libreoffice"
mkdir -p "$profile/user"
version=$(soffice --version | sed -n 's/^LibreOffice \([0-9]*\.[0-9]*\).*/\1/p')
cat > "$profile/user/registrymodifications.xcu" <<XCU
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="FirstStartWizardCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>$version</value></prop></item>
</oor:items>
XCU

setsid soffice "-env:UserInstallation=file://$profile" --norestore --nologo --calc "$csv" >/dev/null 2>&1 &
soffice_group=$!
trap 'kill -- "-$soffice_group" 2>/dev/null || true' EXIT

# The Text Import dialog: UTF-8 and comma are preselected; every column is set to Text (the
# corner of the preview selects them all), so that nothing is read as a number or a date.
import_dialog=$(wait_window "Text Import" 300)
sleep 1
xdotool windowfocus "$import_dialog"
xdotool mousemove --window "$import_dialog" 31 335 click 1   # the preview's corner
sleep 0.3
xdotool mousemove --window "$import_dialog" 149 310 click 1  # Column type
sleep 0.5
xdotool mousemove --window "$import_dialog" 124 343 click 1  # ... Text
shoot "$import_dialog" topics_spreadsheet_import
xdotool mousemove --window "$import_dialog" 441 487 click 1  # OK
calc=$(wait_window "publish.csv - LibreOffice Calc" 100)
sleep 2

# Keys go to the focused window (there is no window manager to route them): every row as
# high as its lines, so the two-line template shows whole (Format > Rows > Optimal Height),
# then back to A1 without the sidebar.
xdotool windowfocus "$calc"
xdotool mousemove --window "$calc" 400 400 click 1
xdotool key ctrl+a
xdotool key alt+o
sleep 0.5
xdotool key w
sleep 0.5
xdotool key o
height=$(wait_window "Optimal Row Height")
xdotool windowfocus "$height"
sleep 0.2
xdotool key Return
sleep 0.5
xdotool windowfocus "$calc"
xdotool key ctrl+Home ctrl+F5
sleep 1

shoot "$calc" topics_in_spreadsheet
# The menu, the toolbars and the rows with data; the empty rows below are left out.
convert "$TESSERA_SHOTS_OUT/topics_in_spreadsheet.png" -crop 1280x245+0+0 +repage \
    "$TESSERA_SHOTS_OUT/topics_in_spreadsheet.png"
