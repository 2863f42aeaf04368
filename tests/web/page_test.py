#!/usr/bin/python3
"""The web build in a real browser: headless Chromium at phone size with touch, driven
through its DevTools protocol with real input events.

Checks: no console error; the start screen is drawn (its screenshot is not blank); a touch
starts the run and a later touch fires an arrow (the game writes its trace to the console);
level 1 played by the built-in player is won; after a reload the stored level is 2.

    tests/web/page_test.py --page build/web [--shots DIR] [--figures]
"""
import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import web_serve  # noqa: E402

PHONE = {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True}


class Browser:
    """One headless Chromium and a DevTools session on its page."""

    def __init__(self, profile):
        self.profile = profile
        self.process = subprocess.Popen(
            [shutil.which('chromium'), '--headless=new', '--no-sandbox', '--no-first-run',
             '--remote-debugging-port=0', f'--user-data-dir={profile}',
             '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
             '--autoplay-policy=user-gesture-required', '--window-size=390,844', 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = self._debug_port()
        pages = json.load(urllib.request.urlopen(f'http://127.0.0.1:{port}/json/list'))
        url = next(p['webSocketDebuggerUrl'] for p in pages if p['type'] == 'page')
        self.ws = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []  # (type, text)
        self.trace = []  # the game's trace lines, as dictionaries
        self.events = []
        for method in ('Runtime.enable', 'Page.enable', 'Log.enable'):
            self.call(method)
        self.call('Emulation.setDeviceMetricsOverride', **PHONE)
        self.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def _debug_port(self):
        path = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.time() + 30
        while time.time() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            time.sleep(0.1)
        raise RuntimeError('Chromium did not open its DevTools port')

    def close(self):
        try:
            self.ws.close()
        finally:
            self.process.terminate()
            self.process.wait(timeout=10)

    def _take(self, message):
        method = message.get('method')
        params = message.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in params['args'])
            self.console.append((params['type'], text))
            if text.startswith('{') and '"kind"' in text:
                try:
                    self.trace.append(json.loads(text))
                except ValueError:
                    pass
        elif method == 'Runtime.exceptionThrown':
            self.console.append(('error', params['exceptionDetails'].get('text', 'exception')))
        elif method == 'Log.entryAdded' and params['entry']['level'] == 'error':
            self.console.append(('error', params['entry'].get('text', '')))
        elif method:
            self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({'id': mine, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == mine:
                if 'error' in message:
                    raise RuntimeError(f'{method}: {message["error"]}')
                return message.get('result', {})
            self._take(message)

    def pump(self, seconds):
        """Reads events for a while."""
        deadline = time.time() + seconds
        self.ws.settimeout(0.05)
        while time.time() < deadline:
            try:
                self._take(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
        self.ws.settimeout(60)

    def wait_for(self, what, seconds, test):
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = test()
            if found:
                return found
            self.pump(0.1)
        raise AssertionError(f'timed out after {seconds} s waiting for {what}')

    def navigate(self, url):
        self.trace.clear()
        self.call('Page.navigate', url=url)

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=True)
        return result.get('result', {}).get('value')

    def tap(self, x, y):
        point = [{'x': x, 'y': y, 'id': 1, 'radiusX': 4, 'radiusY': 4, 'force': 1}]
        self.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=point)
        self.pump(0.08)
        self.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def screenshot(self, path=None):
        data = base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        if path:
            with open(path, 'wb') as f:
                f.write(data)
        return data

    def errors(self):
        return [text for kind, text in self.console if kind in ('error', 'assert')]


def png_pixels(data):
    """Width, height and RGB(A) rows of an 8-bit PNG, enough to tell a drawn frame from a
    blank one."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, color = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and color in (2, 6), 'unexpected PNG format'
            channels = 3 if color == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def distinct_colours(data, step=7):
    width, height, channels, rows = png_pixels(data)
    seen = set()
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            seen.add(row[x * channels:x * channels + 3])
    return len(seen)


def trace_kinds(browser, kind):
    return [t for t in browser.trace if t.get('kind') == kind]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True, help='the folder scripts/web --build filled')
    parser.add_argument('--shots', help='keep the screenshots in this folder')
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.page, 'quiverline.wasm')):
        sys.exit(f'page_test: no web build in {args.page} (run scripts/web --build)')

    server = web_serve.serve(args.page, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f'http://127.0.0.1:{server.server_address[1]}/'
    profile = tempfile.mkdtemp(prefix='ql-chromium-')
    shots = args.shots or tempfile.mkdtemp(prefix='ql-shots-')
    os.makedirs(shots, exist_ok=True)
    browser = Browser(profile)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)
            print('FAIL:', message)
        else:
            print('ok:', message)

    try:
        # The start screen, then a touch starts the run and a later touch fires an arrow.
        browser.navigate(base + '?level=1')
        browser.wait_for('the game scene', 120, lambda: any(
            t['data'].get('index') == 1 for t in trace_kinds(browser, 'scene_load')))
        browser.pump(3)
        start = browser.screenshot(os.path.join(shots, 'start_screen.png'))
        check(distinct_colours(start) > 40, 'the start screen is drawn (not a blank page)')
        browser.tap(195, 600)
        running = browser.wait_for('the run to start', 20, lambda: any(
            t['data'].get('to') == 'Running' for t in trace_kinds(browser, 'hero_state')))
        check(bool(running), 'a touch starts the run')
        browser.pump(1.5)
        shots_before = len(trace_kinds(browser, 'bow_shot'))
        for _ in range(6):
            browser.tap(195, 420)
            browser.pump(0.5)
            if len(trace_kinds(browser, 'bow_shot')) > shots_before:
                break
        check(len(trace_kinds(browser, 'bow_shot')) > shots_before, 'a later touch fires an arrow')
        browser.screenshot(os.path.join(shots, 'level_in_play.png'))

        # Level 1 played by the built-in player is won, and the progress outlives a reload.
        browser.navigate(base + '?level=1&autoplay=1')
        report = browser.wait_for('the built-in player to end level 1', 240, lambda: [
            t['data']['line'] for t in trace_kinds(browser, 'autoplay_level')])
        check(report[0].startswith('level 1: won'), f'level 1 with autoplay is won ({report[0]})')
        browser.pump(1.5)
        browser.screenshot(os.path.join(shots, 'success_screen.png'))
        browser.navigate(base)
        browser.wait_for('the game scene after the reload', 120, lambda: any(
            t['data'].get('index') == 1 for t in trace_kinds(browser, 'scene_load')))
        stored = browser.evaluate(
            "JSON.parse(new TextDecoder().decode(FS.readFile('/profile/prefs.json')))")
        level = (stored or {}).get('values', stored or {}).get('Level')
        check(level == 2, f'after a reload the stored level is 2 (stored: {level})')
        errors = browser.errors()
        check(not errors, 'no console error' + (': ' + '; '.join(errors[:5]) if errors else ''))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print(f'screenshots in {shots}')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
