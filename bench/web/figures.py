#!/usr/bin/python3
"""The web build's figures beside the desktop build's, in one run: download size (gzip),
time from start to the first drawn frame, and frames a second of level 12.

    bench/web/figures.py [--page build/web] [--desktop build/release/app/quiverline]

The browser is headless Chromium at phone size (software WebGL through SwiftShader); the
desktop program draws offscreen on Mesa's software renderer, so both draw on the CPU.
"""
import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, '..', '..'))
sys.path.insert(0, os.path.join(root, 'tests', 'web'))
sys.path.insert(0, os.path.join(root, 'scripts'))
import page_test  # noqa: E402
import web_serve  # noqa: E402

SECONDS = 10


def gzip_size(paths):
    total = 0
    for path in paths:
        with open(path, 'rb') as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def folder_files(folder):
    return [os.path.join(d, f) for d, _, files in os.walk(folder) for f in files]


def web_figures(page):
    size = gzip_size([os.path.join(page, f) for f in ('index.html', 'quiverline.js', 'quiverline.wasm', 'quiverline.data')])
    server = web_serve.serve(page, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f'http://127.0.0.1:{server.server_address[1]}/'
    profile = tempfile.mkdtemp(prefix='ql-chromium-')
    browser = page_test.Browser(profile)
    try:
        started = time.time()
        browser.navigate(base + '?level=12&autoplay=1')
        # The first trace line of a drawn frame: the game counts frames from 0.
        browser.wait_for('the first frame', 180, lambda: any(t.get('frame', 0) >= 1 for t in browser.trace))
        first_frame = time.time() - started
        browser.wait_for('level 12', 120, lambda: any(
            t['data'].get('index') == 1 for t in page_test.trace_kinds(browser, 'scene_load')))
        browser.pump(2)
        fps = browser.evaluate(f'''new Promise(done => {{
            let frames = 0; const start = performance.now();
            function tick(now) {{ frames++; if (now - start < {SECONDS * 1000}) requestAnimationFrame(tick);
                                   else done(frames * 1000 / (now - start)); }}
            requestAnimationFrame(tick); }})''')
    finally:
        browser.close()
        server.shutdown()
    return size, first_frame, fps


def desktop_figures(program):
    data = os.path.join(root, 'data')
    size = gzip_size([program] + folder_files(data))
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get('SDL_VIDEODRIVER', 'offscreen'))
    profile = tempfile.mkdtemp(prefix='ql-profile-')
    started = time.time()
    subprocess.run([program, '--profile', profile, '--frames', '1'], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first_frame = time.time() - started
    run = subprocess.run([program, '--profile', profile, '--level', '12', '--autoplay', '--fps',
                          '--seconds', str(SECONDS)], env=env, check=True, capture_output=True, text=True)
    match = re.search(r'([0-9.]+) frames a second', run.stdout + run.stderr)
    fps = float(match.group(1)) if match else float('nan')
    return size, first_frame, fps


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--page', default=os.path.join(root, 'build', 'web'))
    parser.add_argument('--desktop', default=os.path.join(root, 'build', 'release', 'app', 'quiverline'))
    args = parser.parse_args()
    web = web_figures(args.page)
    desktop = desktop_figures(args.desktop)
    print(f'{"":28}{"web":>12}{"desktop":>12}')
    print(f'{"download, gzip (MB)":28}{web[0] / 1e6:12.2f}{desktop[0] / 1e6:12.2f}')
    print(f'{"start to first frame (s)":28}{web[1]:12.2f}{desktop[1]:12.2f}')
    print(f'{"level 12, frames a second":28}{web[2]:12.1f}{desktop[2]:12.1f}')


if __name__ == '__main__':
    main()
