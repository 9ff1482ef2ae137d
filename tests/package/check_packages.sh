#!/usr/bin/env bash
# Makes the Debian packages from a build folder with cpack and checks them as an installer
# would meet them: the files each holds, the dependencies, the maintainer scripts, lintian
# (no error), and the server program run from the unpacked package.
# Usage: check_packages.sh BUILD_DIR   (corvanta and corvanta-server built in it)
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done
fail() {
  echo "FAIL: $*"
  exit 1
}
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/dist" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
tool_deb=$(ls "$work"/dist/corvanta_*.deb)
server_deb=$(ls "$work"/dist/corvanta-server_*.deb)
ls -l "$tool_deb" "$server_deb"

has_file() { # DEB PATH
  dpkg-deb -c "$1" | awk '{print $6}' | grep -qxF "./$2" || fail "$(basename "$1") lacks /$2"
}
for path in usr/bin/corvanta usr/share/applications/corvanta.desktop \
            usr/share/icons/hicolor/scalable/apps/corvanta.svg \
            usr/share/doc/corvanta/copyright usr/share/doc/corvanta/changelog.gz; do
  has_file "$tool_deb" "$path"
done
for path in usr/sbin/corvanta-server lib/systemd/system/corvanta-server.service \
            etc/default/corvanta-server usr/share/doc/corvanta-server/copyright \
            usr/share/doc/corvanta-server/changelog.gz; do
  has_file "$server_deb" "$path"
done
if command -v help2man >/dev/null; then
  has_file "$tool_deb" usr/share/man/man1/corvanta.1.gz
  has_file "$server_deb" usr/share/man/man8/corvanta-server.8.gz
fi

field_has() { # DEB FIELD TEXT...
  local deb=$1 field=$2 value
  shift 2
  value=$(dpkg-deb -f "$deb" "$field")
  for text in "$@"; do
    [[ ", $value," == *", $text"[\ ,]* ]] || fail "$(basename "$deb") $field lacks $text: $value"
  done
}
echo "== control"
field_has "$tool_deb" Package corvanta
field_has "$server_deb" Package corvanta-server
# Named ones and, from dpkg-shlibdeps, the Qt libraries linked.
field_has "$tool_deb" Depends fonts-noto-cjk qt6-translations-l10n libqt6widgets6 libc6
field_has "$server_deb" Depends adduser libqt6sql6-sqlite libqt6sql6 libmicrohttpd12
dpkg-deb -f "$tool_deb" Depends
dpkg-deb -f "$server_deb" Depends
dpkg-deb -I "$server_deb" conffiles | grep -qxF /etc/default/corvanta-server || fail "no conffile"
dpkg-deb -I "$server_deb" postinst | grep -q 'adduser --system' || fail "postinst makes no system user"
for script in postinst prerm postrm; do
  dpkg-deb -I "$server_deb" "$script" | sh -n || fail "$script is no valid shell script"
done

echo "== launcher and man pages"
dpkg-deb -x "$tool_deb" "$work/tool"
desktop=$work/tool/usr/share/applications/corvanta.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "corvanta.desktop does not validate"
fi
# Other programs start draws through corvanta: links.
grep -qxF 'MimeType=x-scheme-handler/corvanta;' "$desktop" || fail "corvanta.desktop registers no corvanta: scheme"
grep -qxF 'Exec=corvanta %u' "$desktop" || fail "corvanta.desktop does not pass the link on"
grep -q '^Name\[zh_CN\]=' "$desktop" && grep -q '^Comment\[zh_CN\]=' "$desktop" ||
  fail "corvanta.desktop has no Chinese name and comment"
tool_version=$(ASAN_OPTIONS=detect_leaks=0 "$work/tool/usr/bin/corvanta" --version)
[ "$tool_version" = "corvanta $(dpkg-deb -f "$tool_deb" Version)" ] || fail "corvanta --version says \"$tool_version\""
if command -v help2man >/dev/null && command -v man >/dev/null; then
  dpkg-deb -x "$server_deb" "$work/man"
  page=$(MANWIDTH=80 man -l "$work/man/usr/share/man/man8/corvanta-server.8.gz" 2>/dev/null)
  for text in 'postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME' 'postgresql://USER@/DBNAME?host=/SOCKET/FOLDER' \
              FILES 'SEE ALSO' /var/lib/corvanta; do
    [[ $page == *"$text"* ]] || fail "man corvanta-server lacks \"$text\" whole"
  done
fi

echo "== lintian"
# A package built outside Debian's archive: no signed .changes, a home-made copyright file.
lintian --fail-on error --tag-display-limit 0 "$tool_deb" "$server_deb" | tee "$work/lintian.log" ||
  fail "lintian found errors"
grep -q '^E:' "$work/lintian.log" && fail "lintian found errors"

echo "== the server from the unpacked package"
dpkg-deb -x "$server_deb" "$work/root"
program=$work/root/usr/sbin/corvanta-server
# One version number: the package's is the programs' --version.
package_version=$(dpkg-deb -f "$server_deb" Version)
[ "$(dpkg-deb -f "$tool_deb" Version)" = "$package_version" ] || fail "the two packages' versions differ"
version=$("$program" --version)
[ "$version" = "corvanta-server $package_version" ] || fail "--version says \"$version\", the package $package_version"
help=$("$program" --help)
[[ $help == *--backup* ]] || fail "--help lacks --backup"
# The options file as the unit reads it, on a database in a folder of the test's own.
# shellcheck disable=SC1091
. "$work/root/etc/default/corvanta-server"
options=${CORVANTA_SERVER_OPTIONS//\/var\/lib\/corvanta/$work}
options=${options//127.0.0.1:8080/127.0.0.1:0}
# shellcheck disable=SC2086
"$program" $options >"$work/out" 2>"$work/err" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$work/out" && break
  sleep 0.2
done
line=$(head -1 "$work/out")
[[ $line == "listening on http://127.0.0.1:"* ]] || { cat "$work/err"; fail "the server did not start: $line"; }
port=${line##*:}
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /score/servertime.php HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n' >&3
reply=$(timeout 10 cat <&3)
exec 3<&-
[[ $reply == "HTTP/1.1 200"* ]] || fail "servertime.php: $reply"
kill "$server_pid"
wait "$server_pid" || fail "the server did not end cleanly"
server_pid=
[ -f "$work/corvanta.db" ] || fail "no database where the options file says"
echo "packages made and checked"
