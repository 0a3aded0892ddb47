#!/usr/bin/env bash
# Checks what scripts/package.sh built, as CI does after the tests: the desktop
# entry and the AppStream data validate, the package's control data and
# contents are listed, lintian finds no error, and the program starts both from
# `cmake --install` into a temporary prefix and from the package extracted into
# a temporary root, each under Xvfb with folders of its own, until its window
# is shown with the class the desktop entry names; then it is ended.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
app_id=app.pimo.Pimo
deb=$(ls build-package/pimo-desktop_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "packaging/$app_id.desktop"
appstreamcli validate --no-net "packaging/$app_id.metainfo.xml"

echo "== dpkg-deb -I $deb"
dpkg-deb -I "$deb"
echo "== dpkg-deb -c $deb"
dpkg-deb -c "$deb"

echo "== lintian"
# Errors fail the check; warnings and notes are listed.
lintian --fail-on error --display-level '>=warning' "$deb"

echo "== cmake --install build-package --prefix <tmp>/prefix"
cmake --install build-package --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . | sort)

echo "== dpkg-deb -x"
dpkg-deb -x "$deb" "$work/root"

wm_class=$(sed -n 's/^StartupWMClass=//p' "packaging/$app_id.desktop")

# Starts PROGRAM with private folders on a virtual display, waits (bounded) for
# its window, checks the window's class and that the settings file was found
# beside the program, and ends it.
start_until_window() {
  local program=$1 home="$work/home-$2"
  mkdir -p "$home"/{data,config,cache,runtime}
  chmod 0700 "$home/runtime"
  local environment=(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
                     XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb
                     QT_XCB_GL_INTEGRATION=none QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu)
  # The web view's sandbox refuses to start as root; users are not root.
  [ "$(id -u)" -eq 0 ] && environment+=(QTWEBENGINE_DISABLE_SANDBOX=1)
  env "${environment[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    "$1" >"$2/program.log" 2>&1 &
    program=$!
    window=
    for _ in $(seq 1 600); do
      window=$(xdotool search --onlyvisible --class "$3" 2>/dev/null | head -n 1 || true)
      [ -n "$window" ] && break
      kill -0 "$program" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$window" ]; then
      echo "no window of class $3 was shown" >&2
      cat "$2/program.log" >&2
      kill "$program" 2>/dev/null
      exit 1
    fi
    echo "window $window: $(xprop -id "$window" WM_CLASS) \"$(xdotool getwindowname "$window")\""
    kill "$program"
    wait "$program" 2>/dev/null || true
  ' _ "$program" "$home" "$wm_class"
  if grep -rqs "app_settings.json found beside the program" "$home/cache" "$home/data"; then
    echo "$program did not find its settings file" >&2
    exit 1
  fi
}

echo "== the installed program"
start_until_window "$work/prefix/bin/pimo_desktop" prefix
echo "== the packaged program"
start_until_window "$work/root/usr/bin/pimo_desktop" package
echo "Package checked: $deb"
