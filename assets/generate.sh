#!/usr/bin/env bash
# Makes the pictures the screens load (1x and @2x), the app icon in the desktop's sizes,
# the alarm tone and the resource file. The outputs are committed; run this again only to
# change them. It fetches two npm packages, so it needs the network, and node with npm,
# rsvg-convert (librsvg2-bin), ImageMagick and sox with MP3 support.
#   assets/generate.sh [--sound]   (--sound also makes the alarm tone again)
set -euo pipefail
cd "$(dirname "$0")"

ICONS=@iconify-json/healthicons@1.2.13 # the glyphs, in Iconify's JSON form
LICENCE=healthicons@2.0.0              # the same icon set's own package, for its licence text

for tool in node npm rsvg-convert convert sox; do
  command -v "$tool" >/dev/null || { echo "assets/generate.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$ICONS" "$LICENCE" >/dev/null)
mkdir -p "$work/icons" "$work/licence"
tar -xzf "$work"/iconify-json-healthicons-*.tgz -C "$work/icons" --strip-components=1 package/icons.json
tar -xzf "$work"/healthicons-*.tgz -C "$work/licence" --strip-components=1 package/LICENSE

node art/compose.js "$work/icons/icons.json" "$work/svg"

# A JPEG has no transparency: its SVG paints every pixel.
render() { # svg, out, width, height
  local svg=$1 out=$2 w=$3 h=$4
  case "$out" in
    *.png) rsvg-convert -w "$w" -h "$h" "$svg" -o "$out" ;;
    *.jpeg) rsvg-convert -w "$w" -h "$h" "$svg" -o "$work/frame.png"
            convert "$work/frame.png" -strip -quality 90 -sampling-factor 4:4:4 "$out" ;;
    *) echo "assets/generate.sh: cannot make $out" >&2; exit 1 ;;
  esac
}

rm -f images/* image/*
mkdir -p images image
while IFS=$'\t' read -r svg out w h; do
  render "$work/svg/$svg" "$out" "$w" "$h"
  render "$work/svg/$svg" "${out%.*}@2x.${out##*.}" $((w * 2)) $((h * 2))
done < "$work/svg/manifest.tsv"

# The launcher's icon, in the hicolor theme's sizes and as a scalable picture.
rm -rf icons
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$work/svg/app-icon.svg" -o "icons/hicolor/${size}x${size}/apps/halvenor_app.png"
done
mkdir -p icons/hicolor/scalable/apps
cp "$work/svg/app-icon.svg" icons/hicolor/scalable/apps/halvenor_app.svg

{
  echo "The pictures under assets/images, assets/image and assets/icons are composed from"
  echo "Health Icons (npm packages $ICONS and $LICENCE), under this licence:"
  echo
  cat "$work/licence/LICENSE"
} > LICENSE.healthicons

if [ "${1:-}" = "--sound" ] || [ ! -f sounds/alarm.mp3 ]; then
  mkdir -p sounds
  # Two short beeps, about a second in all.
  sox -n -r 44100 -c 1 "$work/a.wav" synth 0.25 sine 880 vol 0.6 pad 0 0.15 : synth 0.25 sine 1175 vol 0.6 pad 0 0.2
  sox "$work/a.wav" sounds/alarm.mp3
fi

# The resource file lists every asset under the path the screens use.
{
  echo '<RCC>'
  echo '  <qresource prefix="/">'
  find images image sounds -type f | LC_ALL=C sort | while read -r f; do
    echo "    <file alias=\"assets/$f\">$f</file>"
  done
  echo '  </qresource>'
  echo '</RCC>'
} > assets.qrc
