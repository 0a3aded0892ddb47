#!/usr/bin/env bash
# Builds the optimised program in build-package/ and the Debian package from
# its install (CPack, packaging/CMakeLists.txt); prints the package's path.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
source scripts/lib/build_stats.sh
source scripts/lib/toolchain.sh
cmake -S . -B build-package -G Ninja "${pimo_compilers[@]}" -DCMAKE_BUILD_TYPE=Release -DPIMO_BUILD_TESTS=OFF \
  -DPIMO_SANITIZE=OFF >/dev/null
build_stats_begin build-package
cmake --build build-package --target pimo_desktop pimo_icons pimo_changelog
build_stats_end build-package "package build"
rm -f build-package/pimo-desktop_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/pimo-desktop_*.deb
