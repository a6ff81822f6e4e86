#!/usr/bin/env bash
# Installs the build into a scratch prefix as a package would lay it out, checks what was
# installed the way the desktop's own tools read it, registers it in a scratch home as Debian's
# triggers do, and then follows a "kbrx://" link from xdg-open to the radio: the installed
# program, already running against the simulated radio, must tune the radio to the link. Its
# modules are installed, packaged and loaded from the installed library folder.
# Usage: installed_program.sh <build folder> <simradio>
set -euo pipefail
build="$(cd "$1" && pwd)"
simradio="$2"
id=com.velmorasoftware.velmoraSDR

for tool in desktop-file-validate appstreamcli update-desktop-database xdg-mime xdg-open unshare ip; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done

work="$(mktemp -d)"
cleanup() {
  local status=$?
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
prefix="$work/usr"

fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# What a package of this build holds.
for file in bin/velmorasdr "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png" \
    "share/icons/hicolor/256x256/apps/$id.png"; do
  [ -s "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/velmorasdr" ] || fail "bin/velmorasdr is not executable"
# The modules the program loads when first needed, where the installed program looks for them.
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
modules=(m4a portaudio secrets sndfile web-login)
for module in "${modules[@]}"; do
  [ -s "$prefix/$libdir/velmorasdr/velmorasdr-$module.so" ] ||
    fail "$libdir/velmorasdr/velmorasdr-$module.so was not installed"
done
# The installed files name no folder of the build: the program looks for its modules beside its
# own file and in the library folder seen from there, never where it was built.
for file in "$prefix/bin/velmorasdr" "$prefix/$libdir"/velmorasdr/*.so; do
  if strings "$file" | grep -qF "$build"; then
    fail "$file names the build folder: $(strings "$file" | grep -F "$build" | head -n3)"
  fi
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "the desktop entry is not valid"
grep -qx 'MimeType=x-scheme-handler/kbrx;' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not handle kbrx links"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry has no icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream file is not valid"
echo "installed files: valid"

# The Debian package of the same build: named and versioned from the project, with the libraries
# it links as dependencies, and the same files.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb="$(ls "$work"/package/velmorasdr_*.deb 2>/dev/null | head -n1)"
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "no .deb was made"; }
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmorasdr ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), project $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
for dependency in libqt6widgets6 libqt6webenginecore6-bin libopus0 libportaudio2 libsndfile1 \
    libsecret-1-0; do
  grep -q "$dependency" <<<"$(field Depends)" || fail "Depends lacks $dependency: $(field Depends)"
done
contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/velmorasdr "./usr/share/applications/$id.desktop" \
    "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg"; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
for module in "${modules[@]}"; do
  grep -q "/velmorasdr/velmorasdr-$module.so\$" <<<"$contents" ||
    fail "the package lacks the module velmorasdr-$module.so"
done
echo "package: $(basename "$deb") $(field Version), depends on $(field Depends | tr ',' '\n' | wc -l) packages"

# A scratch home that sees only the scratch prefix, registered as the desktop-file-utils trigger
# registers a package's entries.
home="$work/home"
mkdir -p "$home/.config/velmoraSDR" "$home/.local/share" "$work/run"
chmod 700 "$work/run"
update-desktop-database "$prefix/share/applications"
scratch_env=(env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" XDG_CONFIG_HOME="$home/.config"
  XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_DIRS="$work/etc"
  XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen)
handler="$("${scratch_env[@]}" xdg-mime query default x-scheme-handler/kbrx)"
[ "$handler" = "$id.desktop" ] || fail "xdg-mime names '$handler' for kbrx links, not $id.desktop"
echo "xdg-mime: kbrx links go to $handler"

# The installed program and the simulated radio on a network of their own (so that discovery's
# fixed port is theirs alone); the program opens the radio it last used.
cat >"$home/.config/velmoraSDR/preferences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>check_for_updates</key><integer>0</integer>
<key>dororadio_radio_name</key><string>SimRadio</string>
</dict></plist>
PLIST
# The inner part runs in the new namespace with the scratch environment as its arguments.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
work="$1"
simradio="$2"
shift 2
ip link set lo up
scratch_env=("$@")
"$simradio" --slice 7.1 >"$work/radio.txt" 2>&1 &
radio=$!
# A session bus named (though none answers there) makes the start load the Secret Service's
# module: the installed program takes it from the installed library folder.
"${scratch_env[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" velmorasdr \
  >"$work/app.txt" 2>&1 &
app=$!
finish() {
  kill "$app" "$radio" 2>/dev/null || true
  wait "$app" "$radio" 2>/dev/null || true
}
trap finish EXIT
logs() { cat "$work"/home/Documents/velmoraSDR_Files/debug_log_files/*.txt 2>/dev/null || true; }
wait_for() {  # wait_for <what> <seconds> <command...>
  local what="$1" seconds="$2"
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    kill -0 "$app" 2>/dev/null || { echo "velmorasdr ended while waiting for $what"; logs; exit 1; }
    sleep 0.1
  done
  echo "gave up after $seconds s waiting for $what"
  logs | tail -40
  tail -20 "$work/radio.txt"
  exit 1
}
wait_for "the program to bind to the radio as a GUI client" 60 grep -q '|client gui' "$work/radio.txt"
module="$(grep -o '/[^ ]*/velmorasdr-secrets\.so$' "/proc/$app/maps" | sort -u)"
[[ "$module" == "$work"/usr/*/velmorasdr/velmorasdr-secrets.so ]] ||
  { echo "FAILED: the secrets module was loaded from '$module', not the installed library folder"; exit 1; }
echo "modules: loaded from $(dirname "$module")"
# xdg-open, as a browser or a logging program calls it, through the registered entry. It looks
# scheme handlers up only in a graphical session, so it is given a display name; the program it
# starts draws offscreen and does not use it.
"${scratch_env[@]}" DISPLAY=:99 xdg-open 'kbrx://tune?freq=14.2&mode=USB'
log_has() { logs | grep -qF "$1"; }
wait_for "the link to reach the running program" 60 \
  log_has 'handleURLEvent:url:[kbrx://tune?freq=14.2&mode=USB]'
wait_for "the radio to be tuned to 14.2 MHz" 60 grep -qE '\|slice tune [0-9]+ 14\.2' "$work/radio.txt"
echo "xdg-open: the running program tuned the radio to the link"
INSIDE
netns=(unshare --net)
if ! unshare --net true 2>/dev/null; then
  netns=(unshare --user --map-root-user --net)
fi
"${netns[@]}" bash "$work/inside.sh" "$work" "$simradio" "${scratch_env[@]}"
echo "3 passed, 0 failed"
