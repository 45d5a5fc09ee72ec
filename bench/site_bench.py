#!/usr/bin/python3
"""The installable site (build/web/site) in headless Chromium, served on loopback: its
weight, the first paint of a first visit (no worker yet) and of a reload with no network
(from the worker's cache), beside the single file's from file://. It asserts nothing, it
measures and reports.

    bench/site_bench.py [--site build/web/site] [--page build/web/web/balohraf.html]
                        [--loads 15] [--chromium PATH] [--chromedriver PATH]
"""
import argparse
import functools
import gzip
import http.server
import pathlib
import shutil
import statistics
import sys
import threading

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / 'web' / 'tests'))
import page_bench  # noqa: E402  (the same measure of a load as the single file's)
import page_testing  # noqa: E402

_READY = '''
const done = arguments[0];
navigator.serviceWorker.ready.then(() => done(true));'''


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        # Nothing from the browser's HTTP cache: a first visit is one, an offline load is
        # the worker's.
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f'http://127.0.0.1:{server.server_address[1]}/'


def offline(driver, on):
    driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
        'offline': on, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})


def load(driver, url):
    driver.get('about:blank')
    driver.get(url)
    return driver.execute_async_script(page_bench._PAINTS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--site', default='build/web/site', type=pathlib.Path)
    parser.add_argument('--page', default='build/web/web/balohraf.html', type=pathlib.Path)
    parser.add_argument('--loads', type=int, default=15)
    parser.add_argument('--chromium', default=shutil.which('chromium'))
    parser.add_argument('--chromedriver', default=shutil.which('chromedriver'))
    args = parser.parse_args()
    if not (args.site / 'index.html').is_file() or not args.page.is_file():
        sys.exit('no site or page: build them with the web preset first')
    if not args.chromium or not args.chromedriver:
        sys.exit('Chromium or ChromeDriver not found: give --chromium and --chromedriver')
    page_testing.SETTINGS.page = str(args.page)
    page_testing.SETTINGS.chromium = args.chromium
    page_testing.SETTINGS.chromedriver = args.chromedriver
    page_testing.SETTINGS.engine = 'chromium'

    page = page_testing.start_browser('en-US')
    driver = page.driver
    single, first, again = [], [], []
    try:
        for _ in range(args.loads):
            single.append(load(driver, page_testing.page_url()))
            # A new port each time: a new origin, with no worker and no cache of its own.
            server, url = serve(args.site)
            try:
                first.append(load(driver, url))
                driver.execute_async_script(_READY)
                load(driver, url)  # now under the worker
                offline(driver, True)
                again.append(load(driver, url))
            finally:
                offline(driver, False)
                driver.get('about:blank')
                driver.execute_cdp_cmd('Storage.clearDataForOrigin',
                                       {'origin': url.rstrip('/'), 'storageTypes': 'all'})
                server.shutdown()
                server.server_close()
        version = driver.capabilities.get('browserVersion', '?')
    finally:
        page.quit()

    files = sorted(p for p in args.site.iterdir() if p.is_file())
    size = sum(p.stat().st_size for p in files)
    packed = sum(len(gzip.compress(p.read_bytes(), 9)) for p in files)
    print(f'the site {args.site} in headless Chromium {version}, {args.loads} loads each')
    print(f'weight: {len(files)} files, {size} bytes ({size / 1024:.1f} KiB), '
          f'{packed} bytes gzip -9 file by file ({packed / 1024:.1f} KiB)')
    for p in files:
        print(f'  {p.name:24} {p.stat().st_size:7} bytes')
    print('first paint / first contentful paint / the model ready, medians:')
    for name, loads in (('single file, file://', single), ('site, first visit', first),
                        ('site, offline reload', again)):
        paint, contentful, ready = (statistics.median(load[key] for load in loads)
                                    for key in ('firstPaint', 'firstContentfulPaint', 'ready'))
        print(f'  {name:22} {paint:7.1f} ms  {contentful:7.1f} ms  {ready:7.1f} ms   '
              f'(first paint min {min(l["firstPaint"] for l in loads):.1f}, '
              f'max {max(l["firstPaint"] for l in loads):.1f})')


if __name__ == '__main__':
    main()
