#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: packages already present are skipped, and the package lists are
# refreshed only when something is missing. Works as root or through sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6.4 and its modules
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
  qt6-charts-dev qt6-svg-dev qt6-webengine-dev qt6-webchannel-dev
  qt6-multimedia-dev qt6-pdf-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-image-formats-plugins qt6-wayland
  # the media elements Qt Multimedia's GStreamer back end builds its players from
  # (without them, creating a QMediaPlayer crashes)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # gst-launch-1.0, which makes the tests' short video at test time
  gstreamer1.0-tools
  # libraries
  qcoro-qt6-dev libsqlitecpp-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libssl-dev openssl
  libquazip1-qt6-dev zlib1g-dev libxlsxwriter-dev libpoppler-qt6-dev libicu-dev
  libmuparser-dev librlottie-dev libsodium-dev
  # HEIF pictures; heif-enc and heif-convert make and check the tests' pictures
  libheif-dev libheif-examples
  # recognised-text rules (regular expressions) and text recognition of pictures
  libpcre2-dev libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng
  # the credential store: QtKeychain for the Secret Service, and a keyring
  # daemon on a session bus for its tests
  qtkeychain-qt6-dev gnome-keyring dbus
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the WebDAV server the WebDAV client's tests run against (Apache with mod_dav, htpasswd)
  apache2-bin apache2-utils
  # the second reader of exported workbooks
  python3-openpyxl
  # the check of the translation maps against the sources
  python3
  # second readers of backup files in the tests
  unzip zip
  # fuzz targets: clang with libFuzzer and the sanitizer runtimes, lld to link them
  clang lld libclang-rt-14-dev
  # running the window without a display, fonts for Chinese text
  xvfb xauth x11-apps fonts-noto-cjk fonts-noto-color-emoji
  # the application lock's X11 test: a real window manager, input from outside, the root window's properties
  openbox xdotool x11-utils
  # the bundled number font "num", copied into the resources at build time
  fonts-quicksand fonts-material-design-icons-iconfont
  # build-time text conversion
  opencc
  # the package (scripts/package.sh, .ci/run): CPack's Debian generator computes
  # the dependencies with dpkg-shlibdeps (which reads the binaries' type with
  # file); the desktop entry, the AppStream data and the package are checked
  desktop-file-utils appstream lintian dpkg-dev file
)
# The web chart package comes from the npm registry; a machine that already has
# node and npm (from any source) keeps them, since Debian's npm conflicts with
# the bundled one of other node builds.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Web packages copied into the resources at build time.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -f "$top/web/package.json" ] && { [ ! -f "$top/web/node_modules/echarts/dist/echarts.min.js" ] ||
                                         [ ! -f "$top/web/node_modules/simple-icons/icons/wechat.svg" ]; }; then
  (cd "$top/web" && npm ci --no-audit --no-fund)
fi
