#!/usr/bin/env bash
# Fetches and unpacks a Debian source package of any suite into build/debian-src/<suite>/, and prints
# the unpacked folder. The package lists live in a private apt state under build/apt/<suite>: the
# system's sources and caches are never touched, and no binary package is installed. The mirror is
# the one this machine's own apt sources name.
#
#   scripts/fetch-debian-source.sh trixie juce
#
# A package already unpacked is not fetched again.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 SUITE SOURCE-PACKAGE" >&2
    exit 2
fi
suite=$1
package=$2
root=$(cd "$(dirname "$0")/.." && pwd)
dest=$root/build/debian-src/$suite
state=$root/build/apt/$suite
mkdir -p "$dest" "$state"

stamp=$dest/.$package.dir
if [ -f "$stamp" ] && [ -d "$(cat "$stamp")" ]; then
    cat "$stamp"
    exit 0
fi

# The first Debian archive (not the security archive) that the system's apt sources name, in either
# the one-line or the deb822 format.
shopt -s nullglob
oneLine=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
deb822=(/etc/apt/sources.list.d/*.sources)
mirror=$(
    {
        [ ${#oneLine[@]} -eq 0 ] || cat "${oneLine[@]}" 2>/dev/null | awk '$1 == "deb" || $1 == "deb-src" { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }'
        [ ${#deb822[@]} -eq 0 ] || cat "${deb822[@]}" | awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; ++i) print $i }'
    } | grep -v -- '-security' | head -n 1 || true
)
shopt -u nullglob
if [ -z "$mirror" ]; then
    echo "$0: no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
    exit 1
fi

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
echo "deb-src [signed-by=$keyring] $mirror $suite main" > "$state/sources.list"
options=(
    -o "Dir::Etc::SourceList=$state/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$state/lists"
    -o "Dir::Cache=$state/cache"
    -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1"
)

if [ -z "$(ls "$state/lists" | grep -i sources || true)" ]; then
    apt-get "${options[@]}" -qq update >&2
fi

work=$dest/.work-$package
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get "${options[@]}" -qq source "$package" >&2)

# apt-get source leaves the .dsc, the tarballs and one unpacked folder.
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
if [ -z "$unpacked" ]; then
    echo "$0: apt-get source $package unpacked nothing (is dpkg-dev installed?)" >&2
    exit 1
fi
final=$dest/$(basename "$unpacked")
rm -rf "$final"
mv "$unpacked" "$final"
rm -rf "$work"
echo "$final" > "$stamp"
echo "$final"
