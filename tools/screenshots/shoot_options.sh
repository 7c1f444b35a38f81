# The options dialog's three pages in English, the language page after switching to German,
# and the About dialog. The program folder is new, so start-up puts the shipped language
# files into its LANGUAGE folder. The maker's address points at loopback: nothing leaves.
source "$(dirname "$0")/lib.sh"
export TESSERA_MAKER_URL=http://127.0.0.1:9

"$TESSERA_BUILD/bin/tessera" >/dev/null 2>&1 &
TESSERA_PID=$!
main=$(wait_window "CFG2093" 100)

xdotool mousemove --window "$main" 541 33 click 1           # Btn_Info
about=$(wait_window "About...")
shoot "$about" about
xdotool key Escape
sleep 0.3

xdotool mousemove --window "$main" 599 33 click 1           # Btn_Opz
options=$(wait_window "Software Options")
shoot "$options" options_language
xdotool mousemove --window "$options" 160 88 click 1        # the tab "Connection Options"
shoot "$options" options_connection
xdotool mousemove --window "$options" 296 88 click 1        # the tab "Software Settings"
shoot "$options" options_settings
xdotool mousemove --window "$options" 47 88 click 1         # back to "Language"
sleep 0.3
# Deutsch is the first slot: its name sits right of the first flag.
xdotool mousemove --window "$options" 110 158 click 1
confirm=$(wait_window "Confirm")
shoot "$confirm" options_switch_question
xdotool key Return
options=$(wait_window "Software-Optionen")
shoot "$options" options_language_de
xdotool mousemove --window "$options" 126 88 click 1        # the tab "Verbindung"
shoot "$options" options_connection_de
xdotool key Escape
stop_tessera
