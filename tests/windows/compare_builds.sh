#!/usr/bin/env bash
# Builds the same projects with the Linux cfg2093 and the Windows cfg2093.exe (under Wine)
# and fails unless both give the same exit status, the same error line and byte-identical
# bank1.bin and bank2.bin for every project.
#   compare_builds.sh LINUX_CFG2093 WINE_RUN WINDOWS_CFG2093_EXE WORK_DIR
# The projects: one fixture (a TLS station with both topic tables) and 50 generated ones.
set -euo pipefail
linux=$1 wine_run=$2 windows=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
python3 "$here/gen_projects.py" "$work/linux" 50
fixture="$work/linux/fixture station TLS"
mkdir -p "$fixture"
cp "$root/fuzz/corpus/fuzz_pargen_file/station_tls.xml" "$fixture/ParGen.xml"
cp "$root/fuzz/corpus/fuzz_topic_file/system_written.xml" "$fixture/MQTT_Set_Topic.xml"
cp -r "$work/linux/." "$work/windows/"

# A Linux path as Windows names it under Wine: drive Z: and backslashes.
windows_path() { printf 'Z:%s' "$(realpath "$1")" | tr / '\\'; }

built=0 compared=0 failures=0
while IFS= read -r -d '' folder; do
  name=$(basename "$folder")
  set +e
  "$linux" build "$work/linux/$name" 2>"$work/linux-err.txt"
  linux_status=$?
  "$wine_run" "$windows" build "$(windows_path "$work/windows/$name")" 2>"$work/windows-err.txt"
  windows_status=$?
  set -e
  compared=$((compared + 1))
  if [ "$linux_status" -ne "$windows_status" ]; then
    echo "DIFFERENT: $name: exit $linux_status on Linux, $windows_status on Windows"
    failures=$((failures + 1))
    continue
  fi
  # An error line names the project's path, which differs: compare what follows it.
  if ! diff <(sed "s|$work/linux/||g" "$work/linux-err.txt") \
            <(tr -d '\r' <"$work/windows-err.txt" | sed 's|\\|/|g; s|Z:'"$work"'/windows/||g'); then
    echo "DIFFERENT: $name: the error texts differ"
    failures=$((failures + 1))
    continue
  fi
  [ "$linux_status" -eq 0 ] || continue
  built=$((built + 1))
  for bank in bank1.bin bank2.bin; do
    if ! cmp "$work/linux/$name/bin/$bank" "$work/windows/$name/bin/$bank"; then
      echo "DIFFERENT: $name: $bank"
      failures=$((failures + 1))
    fi
  done
done < <(find "$work/linux" -mindepth 1 -maxdepth 1 -type d -print0 | sort -z)

echo "compared $compared projects, $built of them built on both; $failures differences"
[ "$failures" -eq 0 ] || exit 1
# The comparison means little unless most projects really built.
[ "$built" -ge 45 ] || { echo "only $built projects built: the generated projects are not valid enough"; exit 1; }
