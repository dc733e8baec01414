#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Stands in for the timetable website while the real ostrel.exe runs under Wine.

A proxy the program reaches through the system proxy setting accepts CONNECT and tunnels to a local TLS server
holding a certificate for the site's name, issued by a test authority the Wine prefix trusts. The TLS server
answers the station search with the given page. Prints the proxy's port, logs each request to --log, and runs
until its standard input closes.
"""
import argparse
import http.server
import select
import socket
import socketserver
import ssl
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--content-type", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    page = open(args.page, "rb").read()
    log = open(args.log, "a", buffering=1)

    class Site(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            log.write("GET %s\n" % self.path)
            found = self.path.startswith("/search/station/?name=")
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", args.content_type)
            body = page if found else b"not found"
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    site.socket = context.wrap_socket(site.socket, server_side=True)
    site_port = site.server_address[1]

    class Tunnel(socketserver.StreamRequestHandler):
        def handle(self):
            request = self.rfile.readline().decode("latin-1").strip()
            while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                pass
            log.write("%s\n" % request)
            if not request.startswith("CONNECT "):
                self.wfile.write(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                return
            upstream = socket.create_connection(("127.0.0.1", site_port))
            self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
            self.wfile.flush()
            client = self.connection
            sockets = [client, upstream]
            while True:
                readable, _, _ = select.select(sockets, [], [], 30)
                if not readable:
                    break
                for source in readable:
                    data = source.recv(65536)
                    if not data:
                        upstream.close()
                        return
                    (upstream if source is client else client).sendall(data)

    class Proxy(socketserver.ThreadingMixIn, socketserver.TCPServer):
        daemon_threads = True

    proxy = Proxy(("127.0.0.1", 0), Tunnel)
    for server in (site, proxy):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(proxy.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
