#!/usr/bin/env bash
# Assembles the aria2 folders of the program folder given as $1:
#   Resources/plugins/binary   (client's engine, RPC port 10086)
#   Resources/plugins1/binary  (updater's engine, RPC port 10087)
# each with aria2c.exe (a link to the system's aria2c), aria2.conf and an
# empty aria2.session. aria2.conf carries a random RPC secret, written once
# and readable by its owner only, so that rebuilds keep it and no other user
# or web page can drive aria2.
set -euo pipefail
dist=$1
aria2=$(command -v aria2c || echo /usr/bin/aria2c)

assemble() {
  local folder=$dist/Resources/$1/binary port=$2
  mkdir -p "$folder"
  ln -sfn "$aria2" "$folder/aria2c.exe"
  [ -e "$folder/aria2.session" ] || : > "$folder/aria2.session"
  if [ ! -s "$folder/aria2.conf" ]; then
    local secret
    secret=$(od -An -tx1 -N24 /dev/urandom | tr -d ' \n')
    (
      umask 077
      cat > "$folder/aria2.conf.new" <<CONF
# aria2 of the download engine: JSON-RPC on the loopback address only,
# protected by a secret that the engine reads from this file.
rpc-listen-port=$port
rpc-listen-all=false
rpc-secret=$secret
CONF
    )
    mv "$folder/aria2.conf.new" "$folder/aria2.conf"
  fi
  # Throughput: writes gathered in memory, the file's space taken in one
  # step, and large packages fetched over four connections. Added to a file
  # written before these settings existed too.
  grep -q '^disk-cache=' "$folder/aria2.conf" || cat >> "$folder/aria2.conf" <<CONF
disk-cache=64M
file-allocation=falloc
max-connection-per-server=4
split=4
min-split-size=64M
CONF
  chmod 600 "$folder/aria2.conf"
}

assemble plugins 10086
assemble plugins1 10087
