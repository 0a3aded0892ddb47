#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application; without a
# display it runs on a virtual one (Xvfb).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
# Its own build folder, optimised: the tests' one (scripts/test.sh) is a debug
# build with the sanitizers, which the application runs without.
source scripts/lib/build_stats.sh
source scripts/lib/toolchain.sh
cmake -S . -B build-app -G Ninja "${pimo_compilers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMO_BUILD_TESTS=OFF -DPIMO_SANITIZE=OFF >/dev/null
build_stats_begin build-app
cmake --build build-app --target pimo_desktop
build_stats_end build-app "application build"
# The installed desktop entry (packaging/) and icon, pointing at this build,
# so that the application shows in the desktop's menus and its window carries
# the icon. The entry of the earlier name is replaced.
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
app_id=app.pimo.Pimo
program="$top/build-app/host/pimo_desktop"
mkdir -p "$data_home/applications" "$data_home/icons/hicolor/scalable/apps"
rm -f "$data_home/applications/pimo-desktop.desktop" "$data_home/icons/hicolor/scalable/apps/pimo-desktop.svg"
cp host/resources/pimo-desktop.svg "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
sed -e "s|^Exec=.*|Exec=\"$program\"|" -e "s|^TryExec=.*|TryExec=$program|" "packaging/$app_id.desktop" \
  > "$data_home/applications/$app_id.desktop"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build-app/host/pimo_desktop "$@"
fi
exec build-app/host/pimo_desktop "$@"
