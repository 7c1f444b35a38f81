#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG (ImageMagick). Run after editing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
    convert -background none -density 300 tessera-cfg2093.svg -resize "${size}x${size}" -depth 8 \
        "tessera-cfg2093-$size.png"
done
