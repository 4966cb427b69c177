#!/usr/bin/env bash
# Starts a headless PipeWire with a null sink as the default sink and a
# WirePlumber without hardware monitors or D-Bus, all under the folder DIR
# (its runtime and configuration folders). Prints "ready" when the sink is
# there; stops both when stdin closes (so also when the test that started it
# dies). Exits 77 when PipeWire or WirePlumber
# is not installed. Usage: headless_pipewire.sh DIR
set -uo pipefail
dir=$1
for tool in pipewire wireplumber pw-dump pw-play; do
  command -v "$tool" >/dev/null || { echo "no $tool" >&2; exit 77; }
done
mkdir -p "$dir/run" "$dir/config/pipewire/pipewire.conf.d" "$dir/config/wireplumber/main.lua.d" \
  "$dir/config/wireplumber/bluetooth.lua.d" "$dir/state"
chmod 700 "$dir/run"
export XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE

cat >"$dir/config/pipewire/pipewire.conf.d/60-test-sink.conf" <<'CONF'
context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = "test-sink"
      media.class = "Audio/Sink"
      audio.position = [ FL FR ]
      object.linger = true
      priority.session = 2000
    }
  }
]
CONF
cat >"$dir/config/wireplumber/main.lua.d/60-headless.lua" <<'CONF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
CONF
cat >"$dir/config/wireplumber/bluetooth.lua.d/60-headless.lua" <<'CONF'
bluez_monitor.enabled = false
CONF

pipewire >"$dir/pipewire.log" 2>&1 &
pw=$!
for _ in $(seq 100); do [[ -S $dir/run/pipewire-0 ]] && break; sleep 0.05; done
wireplumber >"$dir/wireplumber.log" 2>&1 &
wp=$!
stop() { kill "$wp" "$pw" 2>/dev/null; wait "$wp" "$pw" 2>/dev/null; }
trap stop EXIT
# Ready once the session manager has made the sink the default.
for _ in $(seq 100); do
  pw-dump 2>/dev/null | grep -q '"default.audio.sink".*"test-sink"' && { echo ready; break; }
  sleep 0.1
done
cat >/dev/null
