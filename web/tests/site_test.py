#!/usr/bin/python3
"""The installable site (build/web/site) served by a static server on loopback: the browser
finds it installable, its worker keeps it for use with no network, a new build takes over on
the next load and a half-copied one does not, and its policy is the single file's plus what
the manifest and the worker need (SiteTest, in Chromium, for its DevTools); and in every
engine, once opened, it works with its server gone (SiteOfflineTest).

    site_test.py --site DIR --rsvg-convert PATH --page ... (as every page test) [Class...]
"""
import argparse
import difflib
import functools
import http.server
import json
import pathlib
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

from page_testing import (EXAMPLE_COUNTS, EXAMPLE_RESULTS, SETTINGS, BrowserTest, can, main,
                          not_a_number)

SOURCE = pathlib.Path(__file__).resolve().parents[2]
WORKER = 'service-worker.js'
OTHER_VERSION = '9.9.9'

# Filled in from the command line, before the page tests' own options are read.
SITE = argparse.Namespace(folder=None, rsvg_convert=None)

# Installed before the page's own scripts: a record of every policy violation.
_WATCH = '''
window.balohrafViolations = [];
document.addEventListener('securitypolicyviolation', (event) => {
    window.balohrafViolations.push(event.violatedDirective + ' ' + event.blockedURI);
});'''

# In the page: resolves once the site's worker is active.
_READY = '''
const done = arguments[0];
navigator.serviceWorker.ready.then((registration) => done(registration.active.scriptURL));'''

# In the page: the address of the worker in control of it, if any.
_CONTROLLER = '''
const worker = navigator.serviceWorker.controller;
return worker && worker.scriptURL;'''

# In the page: what the origin keeps.
_STORED = '''
const done = arguments[0];
(async () => ({
    local: localStorage.length, session: sessionStorage.length, cookies: document.cookie,
    databases: (await indexedDB.databases()).length, caches: await caches.keys(),
}))().then(done, (error) => done(String(error)));'''

# In the page: the addresses a cache holds.
_CACHED = '''
const [name, done] = arguments;
caches.open(name).then((cache) => cache.keys())
    .then((requests) => done(requests.map((r) => r.url).sort()), (e) => done(String(e)));'''

# In the page: waits until the origin keeps one cache, not the one named; its name.
_CACHE_REPLACED = '''
const [old, done] = arguments;
const check = () => caches.keys().then((names) => names.length === 1 && names[0] !== old
    ? done(names[0]) : setTimeout(check, 10));
check();'''

# In the page: asks for the worker anew and waits until every new worker this brings is
# installed or refused; their last states.
_UPDATE = '''
const done = arguments[0];
(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const settled = [];
    const track = (worker) => worker && settled.push(new Promise((resolve) => {
        const check = () => ['activated', 'redundant'].includes(worker.state)
            && resolve(worker.state);
        worker.addEventListener('statechange', check);
        check();
    }));
    track(registration.installing);
    registration.addEventListener('updatefound', () => track(registration.installing));
    await registration.update().catch(() => null);
    track(registration.installing);
    return [...new Set(await Promise.all(settled))];
})().then(done, (error) => done(String(error)));'''

# In the page, if it is the site's of the origin given (not, say, the browser's page for a
# load that failed): unregisters the origin's workers and deletes its caches.
_FORGET = '''
const [origin, done] = arguments;
if (location.origin !== origin || !document.getElementById('errorBox')) return done(false);
(async () => {
    for (const registration of await navigator.serviceWorker.getRegistrations())
        await registration.unregister();
    for (const name of await caches.keys()) await caches.delete(name);
    return true;
})().then(done, (error) => done(String(error)));'''

# In the page: the version the window's credit shows.
_VERSION = '''
const credit = Array.from(document.querySelectorAll('#client span'),
                          (s) => s.textContent).find((t) => t.includes('вер. '));
return credit.slice(credit.indexOf('вер. ') + 5);'''


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # The types the README asks a server for.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.webmanifest': 'application/manifest+json', '.js': 'text/javascript'}

    def end_headers(self):
        self.send_header('Cache-Control', self.server.caching)
        super().end_headers()

    def log_message(self, *args):
        pass


class SiteServer(http.server.ThreadingHTTPServer):
    """A static server that, stopped, also drops the connections it took: a browser opens
    some before it needs them, and one taken before the stop would still answer a load
    after it."""

    def __init__(self, *args):
        super().__init__(*args)
        self.lock = threading.Lock()
        self.connections = set()

    def process_request(self, request, client_address):
        with self.lock:
            self.connections.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.lock:
            self.connections.discard(request)
        super().shutdown_request(request)

    def stop(self):
        self.shutdown()  # once it returns, no connection is taken any more
        self.server_close()
        with self.lock:
            for connection in self.connections:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass  # closed by the browser meanwhile


class ServedSite:
    """A copy of a built site in a folder of a static server on 127.0.0.1 (port of its own,
    so an origin of its own). The server lets the browser keep nothing in its own HTTP cache
    unless told otherwise: what works with no network, or stays of an older build, is then
    the worker's doing alone."""

    def __init__(self, source, path, caching='no-store'):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix='balohraf-site-'))
        self.folder = self.root / path
        shutil.copytree(source, self.folder, dirs_exist_ok=True)
        handler = functools.partial(QuietHandler, directory=str(self.root))
        self.server = SiteServer(('127.0.0.1', 0), handler)
        self.server.caching = caching
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.origin = f'http://127.0.0.1:{self.server.server_address[1]}'
        self.url = f'{self.origin}/{path}'
        self.running = True

    def add_copy(self, source, path):
        """Another copy of a site, in another folder of the same server."""
        shutil.copytree(source, self.root / path)
        return argparse.Namespace(origin=self.origin, url=f'{self.origin}/{path}',
                                  folder=self.root / path)

    def stop(self):
        if self.running:
            self.running = False
            self.server.stop()

    def copy_in(self, build, names):
        for name in names:
            shutil.copyfile(build / name, self.folder / name)

    def remove(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def other_build(folder):
    """The site of another version, built by the site's own step into folder: the same page
    but for the version in its credit."""
    page = (SITE.folder / 'index.html').read_text()
    credit = f'вер. {SETTINGS.version}'
    if page.count(credit) != 1:
        raise AssertionError(f'the page shows no single "{credit}"')
    folder.mkdir()
    (folder / 'page.html').write_text(page.replace(credit, f'вер. {OTHER_VERSION}'))
    subprocess.run([sys.executable, str(SOURCE / 'web' / 'make_site.py'),
                    '--page', str(folder / 'page.html'),
                    '--look', str(SOURCE / 'window' / 'look.json'),
                    '--desktop', str(SOURCE / 'packaging' / 'ua.balohraf.Balohraf.desktop'),
                    '--icon', str(SOURCE / 'packaging' / 'balohraf.svg'),
                    '--worker', str(SOURCE / 'web' / 'site_worker.js'),
                    '--rsvg-convert', SITE.rsvg_convert, '--version', OTHER_VERSION,
                    '-o', str(folder / 'site')], check=True)
    return folder / 'site'


def read_png(data):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGB or RGBA PNG, not interlaced."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise AssertionError('not a PNG')
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunks[kind] = chunks.get(kind, b'') + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunks[b'IHDR'])
    if depth != 8 or colour not in (2, 6) or interlace:
        raise AssertionError(f'a PNG this reader does not read: depth {depth}, type {colour}')
    channels = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(chunks[b'IDAT']), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 255
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def policy(page):
    """The page's Content-Security-Policy: each directive's sources, by its name."""
    found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
    directives = (d.split() for d in found.group(1).split(';'))
    return {d[0]: d[1:] for d in directives}


class ServedSiteTest(BrowserTest):
    """What the site's tests share, in any engine: sites served, opened until the worker is in
    charge, and the page checked at work."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if can('preload'):
            cls.page.add_preload(_WATCH)

    def setUp(self):
        self.severe_expected = False
        self.sites = []

    def tearDown(self):
        try:
            super().tearDown()
        finally:
            for site in self.sites:
                self.forget(site)
            self.page.goto('about:blank')
            for site in self.sites:
                site.remove()

    def forget(self, site):
        """Drops the worker and caches of a site's origin, which a later test's server may
        be given the port of. Only a page of the origin can do it in every engine: what a
        test that ended elsewhere (a load that failed) left stays in the class's browser,
        whose profile goes with it."""
        outcome = self.page.js_async(_FORGET, site.origin)
        if outcome not in (True, False):
            raise AssertionError(f'{site.url} was not forgotten: {outcome}')

    def serve(self, path='school/balohraf/', caching='no-store'):
        site = ServedSite(SITE.folder, path, caching)
        self.sites.append(site)
        return site

    def open(self, site):
        if can('network_log'):
            self.page.network_requests()  # those before this load
        self.page.open(url=site.url)

    def open_controlled(self, site):
        """The site opened, a reload, and the worker in control: the name of the one cache
        that came with it."""
        same_origin = self.page.js('return location.href').startswith(site.origin + '/')
        before = set(self.stored()['caches']) if same_origin else set()
        self.open(site)
        self.assertEqual(self.page.js_async(_READY), site.url + WORKER)
        self.open(site)
        self.assertEqual(self.page.js(_CONTROLLER), site.url + WORKER)
        names = set(self.stored()['caches']) - before
        self.assertEqual(len(names), 1)
        return names.pop()

    def stored(self):
        return self.page.js_async(_STORED)

    def assert_it_works(self, site):
        """The worked example computes, a box shows, nothing breaks the policy, and nothing
        went anywhere but the site's own origin, each where the engine can tell (where no
        script runs before the page's, refusals after load show in the page's record of
        errors, read after each test)."""
        steps = [('change', g, c) for g, c in enumerate(EXAMPLE_COUNTS, start=1)]
        self.assertEqual(self.page.run(steps + [('press', 1, None)]), [[]] * 13)
        self.assertEqual(self.page.texts(13, 37), EXAMPLE_RESULTS)
        self.assertEqual(self.page.run([('change', 4, 'x'), ('press', 1, None)]),
                         [[not_a_number('x')]] * 2)
        # Captioned with the program's name, as the single file's, whatever the address.
        self.assertEqual(self.page.js("return document.getElementById('errorTitle').textContent"),
                         'balohraf')
        if can('preload'):
            self.assertEqual(self.page.js('return window.balohrafViolations'), [])
        if can('network_log'):
            elsewhere = [url for url in self.page.network_requests()
                         if not url.startswith(site.origin + '/')
                         and not url.startswith('data:')]
            self.assertEqual(elsewhere, [])


class SiteOfflineTest(ServedSiteTest):
    """In every engine that runs the site's worker: once opened online, the site opens,
    computes and shows its error box with its server gone."""

    def test_with_its_server_stopped_it_opens_computes_and_shows_its_error_box(self):
        site = self.serve()
        self.open_controlled(site)
        site.stop()
        for load in ('first', 'second'):
            with self.subTest(load=load):
                self.open(site)
                self.assertEqual(self.page.js(_CONTROLLER), site.url + WORKER)
                self.assertEqual(self.page.js(_VERSION), SETTINGS.version)
                self.assert_it_works(site)


class SiteTest(ServedSiteTest):

    # DevTools alone tells installability, the manifest read and the network's conditions:
    # the class runs in Chromium.
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver = cls.page.driver

    def setUp(self):
        super().setUp()
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix='balohraf-builds-'))

    def tearDown(self):
        try:
            self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
                'offline': False, 'latency': 0, 'downloadThroughput': -1,
                'uploadThroughput': -1})
            super().tearDown()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def forget(self, site):
        # Whatever page is open: everything the origin keeps.
        self.driver.execute_cdp_cmd('Storage.clearDataForOrigin',
                                    {'origin': site.origin, 'storageTypes': 'all'})

    def test_the_browser_finds_it_installable_in_any_folder(self):
        for path in ('', 'school/balohraf/'):
            with self.subTest(folder=path or '/'):
                site = self.serve(path)
                self.open(site)
                self.driver.execute_async_script(_READY)
                self.assertEqual(self.driver.execute_cdp_cmd(
                    'Page.getInstallabilityErrors', {}), {'installabilityErrors': []})
                read = self.driver.execute_cdp_cmd('Page.getAppManifest', {})
                self.assertEqual(read['url'], site.url + 'manifest.webmanifest')
                self.assertEqual(read['errors'], [])
                manifest = json.loads(read['data'])
                colour = json.loads((SOURCE / 'window' / 'look.json').read_text())[
                    'client']['background']
                self.assertEqual({key: manifest.get(key) for key in (
                    'name', 'lang', 'start_url', 'scope', 'display', 'theme_color',
                    'background_color')}, {
                    'name': 'Балограф', 'lang': 'uk', 'start_url': './', 'scope': './',
                    'display': 'standalone', 'theme_color': colour, 'background_color': colour})
                self.assertTrue(manifest['short_name'])
                icons = {(icon['sizes'], icon['purpose']) for icon in manifest['icons']}
                self.assertLessEqual({('192x192', 'any'), ('512x512', 'any'),
                                      ('512x512', 'maskable')}, icons)
                for icon in manifest['icons']:
                    width, height = struct.unpack(
                        '>II', (site.folder / icon['src']).read_bytes()[16:24])
                    self.assertEqual(f'{width}x{height}', icon['sizes'], icon['src'])
                    self.assertEqual(icon['type'], 'image/png')

    def test_the_maskable_icon_keeps_inside_the_circle_every_mask_leaves(self):
        manifest = json.loads((SITE.folder / 'manifest.webmanifest').read_text())
        icon, = (i for i in manifest['icons'] if i['purpose'] == 'maskable')
        width, height, rows = read_png((SITE.folder / icon['src']).read_bytes())
        background = tuple(int(manifest['background_color'][i:i + 2], 16)
                           for i in (1, 3, 5)) + (255,)
        # Outside the middle circle of 4/5 the side across, the background alone, opaque.
        outside = {rows[y][x] for y in range(height) for x in range(width)
                   if (x + 0.5 - width / 2) ** 2 + (y + 0.5 - height / 2) ** 2
                   > (0.4 * width) ** 2}
        self.assertEqual(outside, {background})
        self.assertGreater(len({pixel for row in rows for pixel in row}), 10)  # an icon in it

    def test_after_a_reload_the_worker_controls_the_page_and_keeps_every_file(self):
        site = self.serve()
        name = self.open_controlled(site)
        self.assertIn(SETTINGS.version, name)
        files = sorted(site.url + p.name for p in site.folder.iterdir() if p.name != WORKER)
        self.assertEqual(self.driver.execute_async_script(_CACHED, name), files)
        # Nothing else is kept, even after use.
        self.assert_it_works(site)
        self.assertEqual(self.stored(), {'local': 0, 'session': 0, 'cookies': '',
                                         'databases': 0, 'caches': [name]})

    def test_with_no_network_it_opens_computes_and_shows_its_error_box(self):
        site = self.serve()
        self.open_controlled(site)
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        for network in ('emulated offline', 'the server stopped'):
            with self.subTest(network):
                if network == 'the server stopped':
                    site.stop()
                self.open(site)
                self.assertEqual(self.page.js(_VERSION), SETTINGS.version)
                self.assert_it_works(site)

    def test_a_new_build_takes_over_on_the_next_load_and_its_cache_alone_stays(self):
        built = other_build(self.scratch / 'new')
        # Also from a server that lets the browser keep its files a while, as many do: the
        # new worker must not take the old build's files from the browser's HTTP cache.
        for caching in ('no-store', 'max-age=600'):
            with self.subTest(caching=caching):
                site = self.serve(caching=caching)
                old = self.open_controlled(site)
                site.copy_in(built, [p.name for p in built.iterdir()])
                self.open(site)  # the build before, which finds the new worker
                new = self.driver.execute_async_script(_CACHE_REPLACED, old)
                self.assertIn(OTHER_VERSION, new)
                self.open(site)
                self.assertEqual(self.page.js(_VERSION), OTHER_VERSION)
                self.assertEqual(self.stored()['caches'], [new])
                site.stop()
                self.open(site)
                self.assertEqual(self.page.js(_VERSION), OTHER_VERSION)
                self.assert_it_works(site)

    def test_a_build_copied_in_part_leaves_the_one_before_in_charge(self):
        built = other_build(self.scratch / 'new')
        everything = sorted(p.name for p in built.iterdir())
        for copied, new_worker_states in (([WORKER], ['redundant']),
                                           ([n for n in everything if n != WORKER], [])):
            with self.subTest(copied=copied):
                site = self.serve()
                old = self.open_controlled(site)
                site.copy_in(built, copied)
                self.open(site)
                self.assertEqual(self.driver.execute_async_script(_UPDATE), new_worker_states)
                self.assertEqual(self.stored()['caches'], [old])
                self.open(site)
                self.assertEqual(self.page.js(_VERSION), SETTINGS.version)
                self.assert_it_works(site)
                # Once the copy is whole, the next load takes the new build.
                site.copy_in(built, everything)
                self.open(site)
                self.driver.execute_async_script(_CACHE_REPLACED, old)
                self.open(site)
                self.assertEqual(self.page.js(_VERSION), OTHER_VERSION)

    def test_two_copies_on_one_server_keep_to_their_own_caches(self):
        first = self.serve('school/balohraf/')
        second = first.add_copy(other_build(self.scratch / 'new'), 'test/balohraf/')
        names = [self.open_controlled(first), self.open_controlled(second)]
        self.assertEqual(sorted(self.stored()['caches']), sorted(names))
        first.stop()
        for site, version in ((first, SETTINGS.version), (second, OTHER_VERSION)):
            with self.subTest(site.url):
                self.open(site)
                self.assertEqual(self.page.js(_VERSION), version)
                self.assert_it_works(site)

    def test_the_index_is_the_single_file_with_the_manifest_icon_and_worker_added(self):
        single = pathlib.Path(SETTINGS.page).read_text()
        index = (SITE.folder / 'index.html').read_text()
        theirs = policy(index)
        for directive, sources in policy(single).items():
            kept = theirs.pop(directive)
            if directive == 'script-src':
                more = [source for source in kept if source not in sources]
                self.assertEqual(len(more), 1, more)
                self.assertRegex(more[0], r"^'sha256-[A-Za-z0-9+/]{43}='$")
                kept = [source for source in kept if source in sources]
            self.assertEqual(kept, sources, directive)
        self.assertEqual(theirs, {'manifest-src': ["'self'"], 'img-src': ["'self'"],
                                  'worker-src': ["'self'"]})
        sources = ' '.join(sum(policy(index).values(), []))
        self.assertNotIn('unsafe-inline', sources)
        self.assertIsNone(re.search(r'https?:|\*|//', sources))
        # Beside the policy, lines added only: the links to the manifest and the tab's icon,
        # the program's file name, and one script.
        a, b = single.splitlines(keepends=True), index.splitlines(keepends=True)
        added = []
        for kind, a0, a1, b0, b1 in difflib.SequenceMatcher(None, a, b, False).get_opcodes():
            if kind == 'replace' and a1 - a0 == b1 - b0 == 1 and 'Content-Security' in a[a0]:
                continue
            if kind != 'equal':
                self.assertEqual((kind, a[a0:a1]), ('insert', []))
                added.append(''.join(b[b0:b1]))
        self.assertEqual(len(added), 2, added)
        self.assertEqual(added[0], '<link rel="manifest" href="manifest.webmanifest">\n'
                                   '<link rel="icon" href="icon-192.png" type="image/png">\n'
                                   '<meta name="program-file" content="balohraf.html">\n')
        self.assertRegex(added[1], r'^<script>[^<]*</script>\n$')


if __name__ == '__main__':
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--site', required=True, type=pathlib.Path)
    parser.add_argument('--rsvg-convert', required=True)
    known, sys.argv[1:] = parser.parse_known_args()
    if not (known.site / 'index.html').is_file():
        sys.exit(f'{known.site} holds no site')
    SITE.folder, SITE.rsvg_convert = known.site.resolve(), known.rsvg_convert
    main()
