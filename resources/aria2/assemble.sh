#!/usr/bin/env bash
# Assembles the aria2 folders of the program folder given as $1:
#   Resources/plugins/binary   (client's engine, RPC port 10086)
#   Resources/plugins1/binary  (updater's engine, RPC port 10087)
# each with aria2c.exe (a link to the system's aria2c), aria2.conf and an
# empty aria2.session. aria2.conf carries no RPC secret: the engine makes one
# per install at its first start. It is written afresh on every build, so no
# secret of an earlier build stays in the program folder.
set -euo pipefail
dist=$1
aria2=$(command -v aria2c || echo /usr/bin/aria2c)

assemble() {
  local folder=$dist/Resources/$1/binary port=$2
  mkdir -p "$folder"
  ln -sfn "$aria2" "$folder/aria2c.exe"
  [ -e "$folder/aria2.session" ] || : > "$folder/aria2.session"
  cat > "$folder/aria2.conf.new" <<CONF
# aria2 of the download engine: JSON-RPC on the loopback address only; the
# engine adds the install's RPC secret at its first start.
rpc-listen-port=$port
rpc-listen-all=false
# Packages are plain files: an address that answers with a torrent or a
# metalink is saved as it is, never followed, and aria2 opens no peer-to-peer
# ports (DHT, peer exchange, local peer discovery).
follow-torrent=false
follow-metalink=false
enable-dht=false
enable-dht6=false
enable-peer-exchange=false
bt-enable-lpd=false
# Throughput: every block goes straight to the file (the system's page cache
# gathers the writes; a cache of aria2's own only copies each block once more),
# the file's space taken in one step, and large packages fetched over four
# connections.
disk-cache=0
file-allocation=falloc
max-connection-per-server=4
split=4
min-split-size=64M
CONF
  mv "$folder/aria2.conf.new" "$folder/aria2.conf"
}

assemble plugins 10086
assemble plugins1 10087
