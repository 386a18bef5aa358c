# Sourced by the scripts that run Corvella's Windows programs under wine: a private
# Xvfb, a wineserver of our own for the prefix in $WINEPREFIX (made on first use),
# and the stop of all of them, by pid, whatever way the caller leaves.
#
#   wine_session_start    starts both; sets DISPLAY and WINEPATH, and hands the QT_*
#                         variables (QT_PLUGIN_PATH among them) to the programs; in a
#                         new prefix, maps the font Segoe UI to an installed sans font
#   wine_session_stop     stops every wine process of the prefix, then the X server
#
# It reads CORVELLA_WINE_DLL_DIRS (colon-separated folders of the DLLs the programs
# load) and CORVELLA_WINE_QT_PLUGINS (Qt's plugin folder), both Unix paths.

: "${WINEPREFIX:?the wine prefix to use (it is made on first use)}"
export WINEPREFIX
export WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
# Wine would offer to download Mono and Gecko, which is neither possible nor needed.
export WINEDLLOVERRIDES="mscoree,mshtml="

source "$(dirname "${BASH_SOURCE[0]}")/../lib/processes.sh"

# The face that stands in for Segoe UI: DejaVu Sans (fonts-dejavu-core, which
# fontconfig brings), about a tenth wider. Not Cantarell, the Linux build's closer
# stand-in: wine 8 draws some texts with its Light or Thin face, which also call
# themselves "Cantarell Regular".
wine_segoe_ui="DejaVu Sans"

wine_session_dir=
wine_xvfb_pid=
wine_server_pid=

# The Windows name wine gives a Unix path (its drive Z: is the Unix root).
wine_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

wine_session_start() {
  wine_session_dir=$(mktemp -d /tmp/corvella-wine.XXXXXX)

  # -displayfd: Xvfb takes a free display itself and writes its number once it
  # accepts clients. -noreset: no server reset between two programs.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
    3>"$wine_session_dir/display" >"$wine_session_dir/xvfb.log" 2>&1 &
  wine_xvfb_pid=$!
  local number=
  for _ in $(seq 200); do
    number=$(head -n 1 "$wine_session_dir/display" 2>/dev/null || true)
    [ -z "$number" ] || break
    running "$wine_xvfb_pid" || { echo "Xvfb ended: $(cat "$wine_session_dir/xvfb.log")" >&2; return 1; }
    sleep 0.1
  done
  [ -n "$number" ] || { echo "Xvfb named no display within 20 s" >&2; return 1; }
  export DISPLAY=":$number"

  # Our own wineserver, in the foreground of its own process so its pid is known;
  # persistent, so it outlives the programs until wine_session_stop ends it.
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" --foreground --persistent >"$wine_session_dir/wineserver.log" 2>&1 &
  wine_server_pid=$!

  if [ ! -e "$WINEPREFIX/.corvella-ready" ]; then
    "$WINELOADER" wineboot --init >"$wine_session_dir/wineboot.log" 2>&1 \
      || { echo "wineboot failed: $(cat "$wine_session_dir/wineboot.log")" >&2; return 1; }
    touch "$WINEPREFIX/.corvella-ready"
  fi
  # Wine has no Segoe UI, the dialog's font, and falls back to a face of its own
  # choosing (a serif one on some machines): a sans font that is installed stands in,
  # so that the program looks much as it does on Windows.
  if [ ! -e "$WINEPREFIX/.corvella-segoe-ui" ]; then
    "$WINELOADER" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /t REG_SZ \
      /d "$wine_segoe_ui" /f >"$wine_session_dir/reg.log" 2>&1 \
      || { echo "the font replacement failed: $(cat "$wine_session_dir/reg.log")" >&2; return 1; }
    touch "$WINEPREFIX/.corvella-segoe-ui"
  fi

  local folders=() folder
  IFS=: read -r -a folders <<<"${CORVELLA_WINE_DLL_DIRS:-}"
  WINEPATH=
  for folder in "${folders[@]}"; do
    WINEPATH+="${WINEPATH:+;}$(wine_path "$folder")"
  done
  export WINEPATH
  if [ -n "${CORVELLA_WINE_QT_PLUGINS:-}" ]; then
    QT_PLUGIN_PATH=$(wine_path "$CORVELLA_WINE_QT_PLUGINS")
    export QT_PLUGIN_PATH
  fi

  # Wine keeps the Unix QT_* variables from Windows programs (a Linux Qt's settings
  # would mislead them) and hands over WINEQT_* as QT_* instead.
  local name
  for name in $(compgen -e); do
    if [[ $name == QT_* ]]; then export "WINE$name=${!name}"; fi
  done
}

wine_session_stop() {
  if [ -n "$wine_server_pid" ]; then
    # Every process of the prefix (services, the desktop, a program left over).
    "$WINESERVER" -k >/dev/null 2>&1 || true
    stop_pid "$wine_server_pid"
    wait "$wine_server_pid" 2>/dev/null || true
    wine_server_pid=
  fi
  if [ -n "$wine_xvfb_pid" ]; then
    stop_pid "$wine_xvfb_pid"
    wait "$wine_xvfb_pid" 2>/dev/null || true
    wine_xvfb_pid=
  fi
  if [ -n "$wine_session_dir" ]; then
    rm -rf "$wine_session_dir"
    wine_session_dir=
  fi
}
