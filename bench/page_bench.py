#!/usr/bin/python3
"""The page balohraf.html in headless Chromium, in one run: its first paint from file://,
Compute from the click to the 25 texts, and its weight. Run by hand after the web preset's
build; it asserts nothing, it measures and reports.

    bench/page_bench.py [--page build/web/web/balohraf.html] [--loads 30] [--clicks 1000]
                        [--chromium PATH] [--chromedriver PATH] [--screenshot FILE.png]

Chromium and ChromeDriver are found on the PATH unless given.
"""
import argparse
import base64
import gzip
import pathlib
import re
import shutil
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / 'web' / 'tests'))
import page_testing  # noqa: E402  (the tests' browser: the same flags, the same page)

# First paint of a fresh load: the page is left for an empty one, then loaded again.
_PAINTS = '''
const done = arguments[0];
const wait = () => {
    const paints = Object.fromEntries(
        performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
    const navigation = performance.getEntriesByType('navigation')[0];
    if (paints['first-contentful-paint'] === undefined || typeof window.balohrafIdle !== 'function'
        || !navigation || navigation.loadEventEnd === 0) return setTimeout(wait, 1);
    window.balohrafIdle().then(() => done({
        firstPaint: paints['first-paint'], firstContentfulPaint: paints['first-contentful-paint'],
        domContentLoaded: navigation.domContentLoadedEventEnd, load: navigation.loadEventEnd,
        ready: performance.now()}));
};
wait();'''

# Compute, timed inside the page: from the click to the model's return with the 25 texts
# written. Two sets of counts take turns, so that every click rewrites the results.
_COMPUTE = '''
const [clicks, sets, done] = arguments;
const field = (n) => document.getElementById('Edit' + n);
const compute = document.getElementById('Button1');
const enter = async (counts) => {
    counts.forEach((count, i) => {
        field(i + 1).value = count;
        field(i + 1).dispatchEvent(new Event('input', {bubbles: true}));
    });
    await window.balohrafIdle();
};
(async () => {
    const times = [];
    let total = 0;
    for (let i = 0; i < clicks; ++i) {
        await enter(sets[i % 2]);
        const before = field(37).value;
        const start = performance.now();
        compute.click();
        await window.balohrafIdle();
        const end = performance.now();
        if (document.getElementById('errorBox').open || field(37).value === before)
            throw new Error('Compute wrote no results');
        times.push(end - start);
        total += end - start;
    }
    return {times, total};
})().then(done, (error) => done({error: String(error)}));'''


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def weight(page):
    data = page.read_bytes()
    text = data.decode('utf-8')
    scripts = re.findall(r'<script>(.*?)</script>', text, re.S)
    fonts = re.findall(r'url\(data:font/woff2;base64,([A-Za-z0-9+/=]+)\)', text)
    wasm = re.findall(r'<script type="application/gzip" id="moduleBinary">([A-Za-z0-9+/=]+)<',
                      text)
    return {
        'bytes': len(data),
        'gzip': len(gzip.compress(data, 9)),
        'scripts': sum(len(s.encode()) for s in scripts),
        'wasm (base64)': sum(len(w) for w in wasm),
        'wasm (gzip)': sum(len(base64.b64decode(w)) for w in wasm),
        'wasm': sum(len(gzip.decompress(base64.b64decode(w))) for w in wasm),
        'fonts (base64)': sum(len(f) for f in fonts),
        'fonts': sum(len(base64.b64decode(f)) for f in fonts),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--page', default='build/web/web/balohraf.html', type=pathlib.Path)
    parser.add_argument('--loads', type=int, default=30)
    parser.add_argument('--clicks', type=int, default=1000)
    parser.add_argument('--chromium', default=shutil.which('chromium'))
    parser.add_argument('--chromedriver', default=shutil.which('chromedriver'))
    parser.add_argument('--screenshot', type=pathlib.Path,
                        help='also save the page with the worked example computed')
    args = parser.parse_args()
    if not args.page.is_file():
        sys.exit(f'{args.page}: no such page; build it with the web preset first')
    if not args.chromium or not args.chromedriver:
        sys.exit('Chromium or ChromeDriver not found: give --chromium and --chromedriver')
    page_testing.SETTINGS.page = str(args.page)
    page_testing.SETTINGS.chromium = args.chromium
    page_testing.SETTINGS.chromedriver = args.chromedriver
    page_testing.SETTINGS.engine = 'chromium'

    page = page_testing.start_browser('en-US')
    driver = page.driver
    try:
        url = page_testing.page_url()
        loads = []
        for _ in range(args.loads):
            driver.get('about:blank')
            driver.get(url)
            loads.append(driver.execute_async_script(_PAINTS))

        page.open()
        example = page_testing.EXAMPLE_COUNTS
        other = example[:11] + ['2']
        result = driver.execute_async_script(_COMPUTE, args.clicks, [example, other])
        if 'error' in result:
            sys.exit(result['error'])
        times = result['times']

        if args.screenshot:
            page.open()
            page.run([('change', g, c) for g, c in enumerate(example, start=1)]
                     + [('press', 1, None)])
            page.js('document.activeElement.blur()')
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                   {'width': 704, 'height': 487, 'deviceScaleFactor': 1,
                                    'mobile': False})
            args.screenshot.write_bytes(driver.get_screenshot_as_png())
        version = driver.capabilities.get('browserVersion', '?')
    finally:
        page.quit()

    def median_of(key):
        return statistics.median(load[key] for load in loads)

    print(f'balohraf.html in headless Chromium {version}, {args.page}')
    print(f'first paint, median of {args.loads} fresh loads from file:// (goal < 150 ms):')
    for key, name in (('firstPaint', 'first-paint'),
                      ('firstContentfulPaint', 'first-contentful-paint'),
                      ('domContentLoaded', 'DOMContentLoaded'), ('load', 'load'),
                      ('ready', 'the model ready, by')):
        values = [load[key] for load in loads]
        print(f'  {name:24} {median_of(key):7.1f} ms   (p95 {percentile(values, 0.95):.1f}, '
              f'min {min(values):.1f}, max {max(values):.1f})')
    print(f'  the browser\'s very first load: first-contentful-paint '
          f'{loads[0]["firstContentfulPaint"]:.1f} ms')
    print(f'Compute, click to the 25 texts, {args.clicks} clicks timed in the page '
          '(goal < 2 ms):')
    print(f'  median {statistics.median(times):.3f} ms, p95 {percentile(times, 0.95):.3f} ms, '
          f'max {max(times):.3f} ms, mean {result["total"] / len(times):.3f} ms')
    print('  (performance.now() is coarsened to 0.1 ms in a page that is not cross-origin '
          'isolated; the mean is finer)')
    sizes = weight(args.page)
    print('weight (goal < 400 KB, < 150 KB gzip -9):')
    print(f'  {sizes["bytes"]} bytes ({sizes["bytes"] / 1024:.1f} KiB), '
          f'{sizes["gzip"]} bytes gzip -9 ({sizes["gzip"] / 1024:.1f} KiB)')
    print(f'  inline scripts {sizes["scripts"]} bytes; the WebAssembly module '
          f'{sizes["wasm (base64)"]} bytes in base64 ({sizes["wasm (gzip)"]} bytes gzip, '
          f'{sizes["wasm"]} bytes)')
    print(f'  fonts {sizes["fonts (base64)"]} bytes in base64 ({sizes["fonts"]} bytes of WOFF2)')
    if args.screenshot:
        print(f'screenshot: {args.screenshot}')


if __name__ == '__main__':
    main()
