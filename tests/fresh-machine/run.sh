#!/usr/bin/env bash
# run.sh - tries the project on a fresh, minimal Debian 12: a chroot made with
# debootstrap (variant minbase: apt, bash, coreutils and little else, no git,
# no compiler), holding nothing but a clone of this checkout's last commit,
# in which COMMAND runs as root. It shows whether the project's scripts
# install everything they need. Not part of scripts/test.sh: it downloads
# the base system and all build packages (a few GiB) and takes long.
#
#   tests/fresh-machine/run.sh [COMMAND]     (default: scripts/test.sh)
#   GLINTRA_CHROOT_DIR=DIR                   where the chroot is made
#                                            (default build/fresh-machine;
#                                            made anew each run)
# Inside, /proc, /sys, a private /dev/pts and /dev/shm are mounted, and
# unmounted again at the end; the host's /dev is not shared. The exit code
# is COMMAND's, or 2 when the chroot cannot be made.
# The whole script is read before it runs (it runs for long, and bash reads a
# script as it goes: an edit meanwhile would change what runs).
{
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
command=${1:-scripts/test.sh}
dir=$(realpath -m "${GLINTRA_CHROOT_DIR:-$root/build/fresh-machine}")
suite=bookworm
mirror=http://deb.debian.org/debian

[[ $(id -u) -eq 0 ]] || { echo "fresh-machine: needs root (chroot, mounts)" >&2; exit 2; }
case "$dir" in
    / | /usr | /usr/* | /etc | /etc/* | /dev | /dev/* | /proc | /proc/* | /sys | /sys/*)
        echo "fresh-machine: refusing to make a chroot in $dir" >&2
        exit 2 ;;
esac
scripts/install-deps.sh chroot

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
    mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT TERM
mount_in() { # mount_in TARGET ARGS... : mounts and remembers it
    local target=$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

# Only a chroot this script made (or an empty folder) is removed; a previous
# run's mounts must be gone first.
marker=$dir/.glintra-fresh-machine
if [[ -e "$dir" || -L "$dir" ]]; then
    if [[ ! -d "$dir" || -L "$dir" ]] || { [[ ! -f "$marker" ]] && [[ -n "$(ls -A "$dir")" ]]; }; then
        echo "fresh-machine: $dir is not a chroot this script made; not removed" >&2
        exit 2
    fi
    for sub in dev/shm dev/pts sys proc; do
        if mountpoint -q "$dir/$sub" 2>/dev/null; then umount -l "$dir/$sub"; fi
    done
    rm -rf --one-file-system "$dir"
fi
mkdir -p "$dir"
touch "$marker"
echo "=== debootstrap --variant=minbase $suite into $dir"
debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
    { echo "fresh-machine: debootstrap failed (see $dir.debootstrap.log)" >&2; exit 2; }

echo "=== the checkout's last commit, cloned into /root/glintra"
git clone -q --no-hardlinks "$root" "$dir/root/glintra"
cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true

mount_in "$dir/proc" -t proc proc
mount_in "$dir/sys" -t sysfs sysfs
mount_in "$dir/dev/pts" -t devpts devpts -o newinstance,ptmxmode=0666,mode=0620
ln -sf pts/ptmx "$dir/dev/ptmx"
mount_in "$dir/dev/shm" -t tmpfs tmpfs -o mode=1777

echo "=== $command, inside"
set +e
chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb /bin/bash -c "cd /root/glintra && $command" </dev/null
rc=$?
set -e
echo "=== $command ended with $rc"
exit $rc
}
