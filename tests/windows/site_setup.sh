# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the Windows tests that run a packaged program under Wine against a stand-in for the site it was built
# for (site_server.py): a test authority and a certificate it issues for the site's name, the stand-in started
# with a page, the system proxy pointed at it, and the authority trusted in the Wine prefix. The caller sets
# `work` (a temporary folder), `host` and `here` (this folder), and exports WINEPREFIX.

server_pid=""
stop_site() { [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true; }

# ca.pem/ca.der and site.pem/site.key in $work.
make_site_certificates() {
    (
        cd "$work"
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Ostrel test authority" -keyout ca.key \
            -out ca.pem -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
            2>/dev/null
        openssl x509 -in ca.pem -outform DER -out ca.der
        openssl req -newkey rsa:2048 -nodes -subj "/CN=$host" -keyout site.key -out site.csr 2>/dev/null
        printf 'subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$host" >site.ext
        openssl x509 -req -in site.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile site.ext \
            -out site.pem 2>/dev/null
    )
}

# start_site PAGE CONTENT_TYPE: serves PAGE for every station, logs requests to $work/requests.log, and makes the
# Wine prefix's system proxy the stand-in's (Internet Settings: version 0x46, flags direct|proxy, the server, no
# bypass, no script).
start_site() {
    coproc SERVER { /usr/bin/python3 "$here/site_server.py" --cert "$work/site.pem" --key "$work/site.key" \
        --page "$1" --content-type "$2" --log "$work/requests.log"; }
    server_pid=$SERVER_PID
    local proxy_port settings
    read -r proxy_port <&"${SERVER[0]}"
    settings="$(/usr/bin/python3 -c "
import struct
proxy = b'127.0.0.1:$proxy_port'
print((struct.pack('<IIII', 0x46, 0, 3, len(proxy)) + proxy + struct.pack('<II', 0, 0)).hex())")"
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections' \
        /v DefaultConnectionSettings /t REG_BINARY /d "$settings" /f >/dev/null
}

# trust_authority WINE_RUN PREFIX TRUST_CA: puts the test authority in the prefix's Root store.
trust_authority() {
    "$1" "$2" "$WINEPREFIX" "$3" 'Z:'"${work//\//\\}"'\ca.der'
}

# The Windows name of a Linux path, through Wine's drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }
