#!/usr/bin/env bash
# Installs the package built by package_build.sh with apt into a fresh Debian 12 root, starts the
# program there as the menu entry does, as an ordinary user, and waits for its window on an X
# display (Xvfb); the user's data folder must then be ~/.local/share/tavlin.
#
# The root is made with debootstrap from Debian's mirror ($TAVLIN_DEBIAN_MIRROR, default
# deb.debian.org) the first time and kept as a tar file in PACKAGE_DIR, as are the packages apt
# fetched, so later runs only unpack it and install. Skips itself (status 77) when not run as
# root, without debootstrap, Xvfb or xdotool, or when the mirror cannot be reached.
set -u
out=${1:?usage: package_install.sh PACKAGE_DIR}
mirror=${TAVLIN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "a Debian root needs root (chroot)"
for tool in debootstrap chroot Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
deb=$(ls "$out"/tavlin_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "FAIL: no package in $out (package_build failed?)" >&2; exit 1; }

work=$(mktemp -d "$out/root.XXXXXX")
root="$work/root"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    umount "$root/proc" 2>/dev/null
    # Never delete through a mount left behind.
    mountpoint -q "$root/proc" || rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
started=$(date +%s)

base="$out/debian12-minbase.tar"
mkdir -p "$root"
if [ -s "$base" ]; then
    tar -C "$root" -xf "$base" || { echo "FAIL: cannot unpack $base" >&2; exit 1; }
else
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        skip "debootstrap from $mirror failed: $(tail -n 3 "$work/debootstrap.log")"
    tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
fi
echo "Debian root ready after $(($(date +%s) - started)) s"

mount -t proc proc "$root/proc" || skip "cannot mount /proc in the root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

# Packages fetched before are offered again, so a later run downloads nothing it has.
cache="$out/apt-archives"
mkdir -p "$cache"
cp "$cache"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null
cp "$deb" "$root/"
in_root apt-get update -q >"$work/apt.log" 2>&1 || skip "apt-get update failed: $(tail -n 3 "$work/apt.log")"
if ! in_root apt-get install -y -q --no-install-recommends "/$(basename "$deb")" >>"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    echo "FAIL: apt-get install of $(basename "$deb") failed" >&2
    exit 1
fi
cp "$root"/var/cache/apt/archives/*.deb "$cache/" 2>/dev/null
rm -f "$cache/$(basename "$deb")"
echo "installed with apt after $(($(date +%s) - started)) s"

in_root tavlin --version | grep -q '^Tavlin ' || fail "tavlin --version in the root"
[ -s "$root/usr/share/man/man1/tavlin.1.gz" ] || fail "no manual page in the root"
desktop="$root/usr/share/applications/cz.tavlin.Tavlin.desktop"
command=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[fFuU]//')
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -n "$command" ] || fail "the menu entry has no Exec line"
[ -s "$root/usr/share/icons/hicolor/256x256/apps/$icon.png" ] || fail "the menu entry's icon $icon is not installed"

# The window, on a display of the host: the root shares its network, so the program reaches
# Xvfb through its abstract socket.
source "$(dirname "$0")/../support/x_display.sh"
start_x_display "${TAVLIN_TEST_DISPLAY:-}" 1280x800x24 "$work"
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb did not start"
in_root useradd --create-home --shell /bin/sh tester || fail "useradd in the root"
chroot --userspec=tester:tester "$root" env -i HOME=/home/tester PATH=/usr/bin:/bin LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" $command >"$work/program.log" 2>&1 &
pids+=($!)
window=""
window_shown() {
    window=$(xdotool search --onlyvisible --name "Posuzování" 2>/dev/null | head -n1)
    [ -n "$window" ]
}
wait_until 180 window_shown || fail "no window within 180 s: $(cat "$work/program.log")"
[ -d "$root/home/tester/.local/share/tavlin" ] || fail "no data folder ~/.local/share/tavlin"
if [ -n "${TAVLIN_PACKAGE_SCREENSHOT:-}" ] && command -v import >/dev/null; then
    sleep 1
    import -window root "$TAVLIN_PACKAGE_SCREENSHOT"
fi

echo "done after $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ] && echo "installed with apt in a fresh Debian 12 root, the window shows"
exit $((failures > 0))
