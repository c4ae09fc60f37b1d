#!/usr/bin/env bash
# The look of every quality level side by side: draws levels 1, 10, 20 and 30 at the same moment at
# quality 0, 1 and 2 (the quality_capture test, on an X server of its own) and puts them in one
# contact sheet, a row per level, with ImageMagick's montage.
#
#   tools/dev/quality_sheet.sh [OUT.png]     (default build/screens/quality_sheet.png)
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
ensure_packages imagemagick
configure_and_build --target test_game
out="${1:-$BUILD_DIR/screens/quality_sheet.png}"
ctest --test-dir "$BUILD_DIR" -R '^quality_capture$' --output-on-failure >/dev/null ||
  echo "quality_capture reported differences; the sheet shows them" >&2
shots=()
for level in 1 10 20 30; do
  for quality in 0 1 2; do
    shots+=(-label "level $level, quality $quality" "$BUILD_DIR/screens/quality_L${level}_q${quality}.png")
  done
done
montage "${shots[@]}" -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -tile 3x -geometry +6+6 -pointsize 18 -background '#202020' -fill white "$out"
echo "$out"
