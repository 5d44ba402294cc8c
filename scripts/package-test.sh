#!/usr/bin/env bash
# The Debian package: made with CPack from the suite's build, installed under /usr, checked
# with lintian and desktop-file-validate, installed with dpkg, started from its menu
# entry's command, and removed again. Run as root (CI) or with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/install-packages.sh lintian desktop-file-utils dpkg-dev shared-mime-info file
# The suite's build (scripts/test.sh) is packaged as it is: CPack strips the programs.
build=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache >/dev/null 2>&1; then flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && rm -f tk6200_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$build"/tk6200_*.deb)
echo "package: $deb"

desktop-file-validate src/gui/res/tk6200-util.desktop
# Errors and warnings fail; lintian's informational notes do not.
lintian --fail-on error,warning --suppress-tags no-manual-page "$deb"

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
$SUDO apt-get install -y --no-install-recommends "$deb" >/dev/null
trap '$SUDO dpkg -r tk6200 >/dev/null || true' EXIT
# The menu entry's command, its field codes dropped, asked for the version.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/tk6200-util.desktop | sed 's/ %[fFuU]//g')
version=$(QT_QPA_PLATFORM=offscreen $command --version)
echo "$command --version: $version"
grep -q "[0-9]\.[0-9]" <<<"$version"
tk6200 --version | grep -q "^tk6200 [0-9]"
# Double-clicked files of the three kinds belong to the program.
for name in night.kvprof bat.kvspro PLAY.LST; do
  type=$(python3 - "$name" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
tree = ET.parse("/usr/share/mime/packages/tk6200-util.xml")
import fnmatch
for t in tree.getroot().findall("m:mime-type", ns):
    for g in t.findall("m:glob", ns):
        if fnmatch.fnmatchcase(sys.argv[1], g.get("pattern")):
            print(t.get("type")); sys.exit(0)
PY
)
  grep -q "$type" /usr/share/applications/tk6200-util.desktop
  grep -q "$type" /usr/share/mime/globs2
  echo "ok: $name is $type, opened by tk6200-util"
done
echo "ok: the package installs, starts from its menu entry and is removed"
