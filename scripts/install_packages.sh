#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt, and any named on the
# command line, that are missing: through apt-get as root, sudo otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=($(grep -v '^#' scripts/packages.txt) "$@")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
