#!/usr/bin/env python3
"""Plays the maker's web server for the online tests.

Usage: fake_maker_server.py PORTFILE LOGFILE
Listens on 127.0.0.1 (a free port, written to PORTFILE), appends every request's raw bytes to
LOGFILE (each followed by a line "=====") and answers by path prefix:
  /ok/...       success   /error/...  500   /slow/...  answers after 6 s   /garbage/...  junk
Recommended apps ("<prefix>/recommended/RecommendedApps.plist" and ".../app<i>.plist"): prefix "ok"
lists three apps, "evil" one whose bundleID is "../evil", "huge" claims 1000000000 apps; each app's
icon is "/ok/icon<i>.png" (57 x 57).
"""
import socketserver, struct, sys, threading, time, zlib

port_file, log_file = sys.argv[1], sys.argv[2]
lock = threading.Lock()

def png(w, h):
    raw = b''.join(b'\0' + bytes([200, 40, 40]) * w for _ in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

def app_plist(port, prefix, index):
    bundle = '../evil' if prefix == 'evil' else 'com.maker.app%d' % index
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
            '<key>bundleID</key><string>%s</string>'
            '<key>productName</key><string>App %d</string>'
            '<key>IconURL</key><string>http://127.0.0.1:%d/ok/icon%d.png</string>'
            '<key>itunesURL</key><string>https://example.org/i%d</string>'
            '<key>DROIDURL</key><string>https://example.org/d%d</string>'
            '<key>blacklistString</key><string>com.maker.app%d.pro , org.other</string>'
            '</dict></plist>' % (bundle, index, port, index, index, index, index)).encode()

def app_list(prefix):
    count = {'ok': 3, 'evil': 1, 'huge': 1000000000}.get(prefix, 0)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
            '<key>amountOfRecommendedApps</key><integer>%d</integer></dict></plist>' % count).encode()

def plist(port, ident, blacklist):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
            '<key>notificationID</key><string>%s</string>'
            '<key>imageURL</key><string>http://127.0.0.1:%d/ok/pic.png</string>'
            '<key>navigateToURL</key><string>https://example.org/news</string>'
            '<key>blacklist</key><string>%s</string></dict></plist>' % (ident, port, blacklist)).encode()

class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        data = b''
        self.request.settimeout(5)
        try:
            while b'\r\n\r\n' not in data:
                part = self.request.recv(4096)
                if not part:
                    break
                data += part
        except OSError:
            pass
        with lock:
            with open(log_file, 'ab') as f:
                f.write(data + b'=====\n')
        line = data.split(b'\r\n', 1)[0].decode('latin-1')
        path = line.split(' ')[1] if ' ' in line else '/'
        port = self.server.server_address[1]
        status, body = 200, b'ok'
        if path.startswith('/error/'):
            status, body = 500, b'server error'
        elif path.startswith('/slow/'):
            time.sleep(6)
        elif path.startswith('/garbage/'):
            self.request.sendall(b'\x00\xffNOT HTTP AT ALL\r\n\r\n\x01\x02')
            return
        elif '/recommended/' in path:
            prefix = path.split('/')[1]
            name = path.rsplit('/', 1)[1]
            if name == 'RecommendedApps.plist':
                body = app_list(prefix)
            else:
                body = app_plist(port, prefix, int(name[3:].split('.')[0]))
        elif '/icon' in path and path.endswith('.png'):
            body = png(57, 57)
        elif path.endswith('/pic.png'):
            body = png(1024, 512)
        elif '/blacklisted/' in path:
            body = plist(port, 'note-2', 'org.other, Morvane.App ')
        elif 'quorNotification' in path:
            body = plist(port, 'note-1', 'org.other')
        head = 'HTTP/1.1 %d %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n' % (
            status, 'OK' if status == 200 else 'Error', len(body))
        try:
            self.request.sendall(head.encode() + body)
        except OSError:
            pass

class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

server = Server(('127.0.0.1', 0), Handler)
with open(port_file + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
import os
os.rename(port_file + '.tmp', port_file)
server.serve_forever()
