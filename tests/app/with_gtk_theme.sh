#!/usr/bin/env bash
# The real brindal with Qt's GTK theme, which Debian's Qt recommends and desktops therefore have,
# and a desktop font much larger than Qt's own: the process shows once on the accessibility bus,
# as "Brindal". Skips, saying why, where the theme is not installed.
# Usage: with_gtk_theme.sh BRINDAL DRIVER
set -euo pipefail
brindal=$1
driver=$2

support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

theme=$(ls /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so 2>/dev/null | head -n1 || true)
if [ -z "$theme" ]; then
    echo "SKIP: Qt's GTK theme (qt6-gtk-platformtheme) is not installed"
    exit 77
fi

begin_session
mkdir -m 0700 "$work/run"
mkdir -p "$work/home/.config/gtk-3.0"
printf '[Settings]\ngtk-font-name=DejaVu Sans 14\n' >"$work/home/.config/gtk-3.0/settings.ini"

start_private_display "$work" || fail "Xvfb did not start"
start_private_session_bus "$work/session" || fail "the session bus did not start"
start_accessibility_bus "$work/a11y" || fail "the accessibility bus did not start"
enable_accessibility

# As on a GNOME desktop, where Qt picks the GTK theme by itself.
env QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORMTHEME=gtk3 \
    XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    GSETTINGS_BACKEND=memory "$brindal" >"$work/brindal.log" 2>&1 &
app_pid=$!
/usr/bin/python3 "$driver" "$app_pid" >"$work/driver.log" 2>&1 ||
    fail "$(cat "$work/driver.log")"
cat "$work/driver.log"
ended_within 10 || fail "brindal still runs ten seconds after Exit"
[ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status"
