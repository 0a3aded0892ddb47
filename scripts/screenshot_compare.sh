#!/usr/bin/env bash
# Screenshots of every page of the main window on two commits, compared pixel
# for pixel (docs/screenshots.md).
#
#   scripts/screenshot_compare.sh BEFORE_REV AFTER_REV [FOLDER]
#
# Builds the widget gallery (tests/gallery) of each commit, one after the
# other, in one checkout and one build folder under FOLDER (default
# /tmp/pimo_shots): a Debug build without sanitizers or debug information,
# through the shared ccache, so that the second commit recompiles only what it
# changed. Each gallery saves every page of the wiring inventory, light and
# dark, under Xvfb into FOLDER/<commit>/; scripts/lib/compare_pictures.py then
# prints the summary and writes FOLDER/report/index.html for the pages that
# differ. Exits 1 when a page differs.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BEFORE_REV AFTER_REV [FOLDER]" >&2
  exit 2
fi
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
before=$(git -C "$top" rev-parse --verify "$1^{commit}")
after=$(git -C "$top" rev-parse --verify "$2^{commit}")
folder=$(mkdir -p "${3:-/tmp/pimo_shots}" && cd "${3:-/tmp/pimo_shots}" && pwd)
tree="$folder/tree"
build="$folder/build"
jobs=${PIMO_JOBS:-4}
source "$top/scripts/lib/toolchain.sh"

# One detached checkout, moved from commit to commit.
if [ ! -e "$tree/.git" ]; then
  git -C "$top" worktree add --detach "$tree" "$before" >/dev/null
fi

# A commit from before the gallery's pages mode gets it from this checkout:
# its three files and the two lines of tests/CMakeLists.txt that add the
# wiring inventory and the host to the gallery.
add_pages_mode() {
  cp "$top/tests/gallery/gallery_pages.cpp" "$top/tests/gallery/gallery_main.cpp" "$top/tests/gallery/gallery.h" \
    "$tree/tests/gallery/"
  sed -i -e 's|^add_executable(pimo_gallery ${GALLERY_SOURCES})$|add_executable(pimo_gallery ${GALLERY_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/app/wiring/hook_inventory.cpp)|' \
    -e 's|^target_link_libraries(pimo_gallery PRIVATE App)$|target_link_libraries(pimo_gallery PRIVATE PimoHost)|' \
    "$tree/tests/CMakeLists.txt"
}

shots() {
  local commit=$1 out="$folder/${1:0:12}"
  git -C "$tree" checkout --quiet --force --detach "$commit"
  git -C "$tree" clean -fdq -- tests
  if ! git -C "$tree" cat-file -e "$commit:tests/gallery/gallery_pages.cpp" 2>/dev/null; then
    add_pages_mode
  fi
  # The web assets the build packs (the chart page's script among them).
  if [ -d "$top/web/node_modules" ] && [ ! -e "$tree/web/node_modules" ]; then
    ln -s "$top/web/node_modules" "$tree/web/node_modules"
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$tree" -B "$build" -G Ninja "${pimo_compilers[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DCMAKE_C_FLAGS_DEBUG=-g0 -DPIMO_BUILD_TESTS=ON -DPIMO_SANITIZE=OFF >/dev/null
  fi
  echo "building the gallery of ${commit:0:12}" >&2
  cmake --build "$build" -j "$jobs" --target pimo_gallery >"$folder/build-${commit:0:12}.log" 2>&1 || {
    tail -n 30 "$folder/build-${commit:0:12}.log" >&2
    exit 1
  }
  rm -rf "$out"
  mkdir -p "$out"
  # A fixed display size, time zone, language and font set-up, so that the
  # only thing that differs between the two runs is the code.
  echo "taking the screenshots of ${commit:0:12}" >&2
  env -i PATH="$PATH" HOME="$folder" TZ=Asia/Shanghai LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    QT_XCB_GL_INTEGRATION=none QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 \
    xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" "$build/tests/pimo_gallery" "$out" --pages \
    >"$folder/shots-${commit:0:12}.log" 2>&1 || {
    tail -n 30 "$folder/shots-${commit:0:12}.log" >&2
    exit 1
  }
}

shots "$before"
if [ "$after" != "$before" ]; then
  shots "$after"
fi
python3 "$top/scripts/lib/compare_pictures.py" "$folder/${before:0:12}" "$folder/${after:0:12}" "$folder/report"
