# Helpers for the shoot_*.sh scripts (sourced; make_screenshots.sh sets DISPLAY, TESSERA_HOME,
# TESSERA_BUILD and TESSERA_SHOTS_OUT).

# Starts the configurator in the background and waits for its main window.
start_tessera() {
    "$TESSERA_BUILD/bin/tessera" >/dev/null 2>&1 &
    TESSERA_PID=$!
    wait_window "Configurator" 100
}

# Waits until a window whose name contains $1 is shown; prints its id.
wait_window() {
    local name=$1 tries=${2:-50} id
    for _ in $(seq "$tries"); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n 1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    echo "no window named '$name'" >&2
    return 1
}

# Saves a screenshot of window $1 as $TESSERA_SHOTS_OUT/$2.png.
shoot() {
    sleep 0.3
    import -window "$1" "$TESSERA_SHOTS_OUT/$2.png"
}

stop_tessera() {
    kill "$TESSERA_PID" 2>/dev/null || true
    wait "$TESSERA_PID" 2>/dev/null || true
}

# Creates the project "Line 1" (its folder in $project) and a settings file that opens it at
# start-up: $1 holds the settings' other entries, $2 what follows the closing tag (if anything).
open_project_line1() {
    project="$TESSERA_HOME/PROJECTS/Line 1"
    mkdir -p "$project"
    printf '<Conf_Settings><lastproj><projectname>Line 1</projectname></lastproj>%s</Conf_Settings>%s' "$1" "${2-}" \
        > "$TESSERA_HOME/Tessera.xml"
}
