#!/usr/bin/env bash
# The installed package at work: extracts it into a scratch folder, makes the
# program folder read-only for the user who runs the programs, starts each
# program's smoke start from there with a scratch home, and checks that the
# per-user folder was made with the user's files copied and the rest linked,
# and that nothing in the installed tree changed.
#
#   tests/package/test_package.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed"
  exit 0
fi
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$tmp/root"
opt=$tmp/root/opt/ruzuzavidev
for p in rubrica kalvor icdview mmpure pelmar datatool; do
  [ -x "$opt/$p" ] || fail "$p is not in /opt/ruzuzavidev"
  [ -x "$tmp/root/usr/bin/$p" ] || fail "no launcher /usr/bin/$p"
done
for p in rubrica kalvor icdview mmpure pelmar; do
  [ -f "$tmp/root/usr/share/applications/ruzuzavidev-$p.desktop" ] || fail "no menu entry for $p"
  [ -f "$tmp/root/usr/share/icons/hicolor/scalable/apps/ruzuzavidev-$p.svg" ] || fail "no icon for $p"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tmp/root/usr/share/applications/ruzuzavidev-$p.desktop" || fail "menu entry of $p"
  fi
done
grep -q 'pattern="\*.dbs"' "$tmp/root/usr/share/mime/packages/ruzuzavidev.xml" || fail "no case-file type"
grep -q 'pattern="\*.dbp"' "$tmp/root/usr/share/mime/packages/ruzuzavidev.xml" || fail "no patient-base type"

# Whatever the umask of the build, everyone may read the installed files and
# enter the folders; only the programs are executable.
bad=$(find "$tmp/root" \( -type f ! -perm -0444 \) -o \( -type d ! -perm -0555 \) | head -5)
[ -z "$bad" ] || fail "not readable by every user: $bad"
for p in rubrica kalvor icdview mmpure pelmar datatool; do
  [ "$(stat -c %a "$opt/$p")" = 755 ] || fail "$p is not mode 755"
done
[ -z "$(find "$opt" -type f -perm /0111 ! \( -name rubrica -o -name kalvor -o -name icdview -o -name mmpure -o -name pelmar -o -name matmedix -o -name datatool \))" ] \
  || fail "data files are executable"

# Read-only for the user running the programs: root runs them as nobody
# (root itself may write anywhere).
chmod -R a-w "$opt"
home=$tmp/home
mkdir -p "$home"
run=()
if [ "$(id -u)" = 0 ]; then
  chown nobody "$home"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
sum() { (cd "$opt" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum); }
before=$(sum)
for p in rubrica kalvor icdview mmpure pelmar; do
  out=$tmp/$p.out
  if ! env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
      QT_QPA_PLATFORM=offscreen SUITE_SMOKE_TEST=1 QTWEBENGINE_DISABLE_SANDBOX=1 \
      "${run[@]}" "$opt/$p" >"$out" 2>&1; then
    cat "$out" >&2
    fail "$p did not start from the installed folder"
  fi
  grep -q "event loop reached" "$out" || { cat "$out" >&2; fail "$p did not reach its loop"; }
done
user=$home/.local/share/ruzuzavidev
[ -d "$user" ] || fail "the per-user folder was not made"
for f in Carts2 Carts rubrica.cat user.sp Data/Избранное; do
  [ -e "$user/$f" ] && [ ! -L "$user/$f" ] || fail "$f was not copied into the per-user folder"
done
[ -n "$(ls "$user/Carts2")" ] || fail "the demo cards were not copied"
for f in rubrica.dat LOGOTIP.jpg Data/Атлас; do
  [ -L "$user/$f" ] || fail "$f is not a link to the installed file"
done
[ "$(sum)" = "$before" ] || fail "the installed tree changed"
echo "package test passed: $(basename "$deb")"
