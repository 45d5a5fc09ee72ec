#!/usr/bin/python3
"""The report menu's commands on the page balohraf.html, timed inside the page in each engine
the page's tests drive: Print (Ctrl+P to the heading's dialog open, and its OK to
window.print() called with the report drawn), Copy (Ctrl+Shift+C to the clipboard written) and
the paste of the pupils' grades (Ctrl+Shift+V to the preview shown where the page may read the
clipboard; the paste into its place to paste to the preview where it may not). Run by hand
after the web preset's build; it asserts nothing, it measures and reports.

    bench/report_bench.py [--page build/web/web/balohraf.html] [--runs 30]
                          [--engines chromium,firefox,webkit]
                          [--chromium PATH] [--chromedriver PATH] [--firefox PATH] [--node PATH]
                          [--webkit-driver PATH] [--minibrowser PATH] [--xvfb PATH]

Ctrl+S runs the same command as Ctrl+P (the browser's print dialog saves the PDF), so Ctrl+P
alone is timed. The tools are found on the PATH (MiniBrowser in WebKitGTK's library folder)
unless given.

Every time is performance.now() taken in the page's own events, never in this script: a
capturing keydown (or click, or paste) listener on window starts it, and the page's own
outcome ends it (a dialog's open attribute, the copy event past the page's handler, the
asynchronous clipboard write resolved, window.print() called). The browser's way there and
back (WebDriver, DevTools, BiDi) is not in the figures.
"""
import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import time
import traceback

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / 'web' / 'tests'))
import page_bench  # noqa: E402  (its percentile)
import page_testing  # noqa: E402  (the tests' sessions: the same flags, keys and page)
from paste_test import JOURNAL, JOURNAL_COUNTS  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

# In the page: the marks. Each is the first performance.now() of its name since the last
# reset. The listeners are capturing ones on window, the first stop of every event's path, so
# they run ahead of all the page's own (its shortcuts listen on window in the bubbling phase),
# whether this runs before the page's scripts or after them. The ends are read after the
# page's own handling: a mutation observer's records come at the microtask checkpoint after
# the script that opened a dialog, and the copy event reaches window after the page's listener
# on document has filled it.
INSTRUMENT = r'''
if (!window.balohrafBench) {
    const marks = {};
    const waiting = [];
    const mark = (name, extra) => {
        if (name in marks) return;
        marks[name] = Object.assign({t: performance.now()}, extra);
        for (const waiter of waiting.slice())
            if (waiter.names.some((n) => n in marks)) waiter.answer();
    };
    window.balohrafBench = {
        reset() { for (const name of Object.keys(marks)) delete marks[name]; },
        // The marks once one of the names is taken, or when the time is up.
        when(names, timeout) {
            return new Promise((resolve) => {
                const waiter = {names, answer() {
                    clearTimeout(timer);
                    waiting.splice(waiting.indexOf(waiter), 1);
                    resolve(JSON.parse(JSON.stringify(marks)));
                }};
                const timer = setTimeout(() => waiter.answer(), timeout);
                waiting.push(waiter);
                if (names.some((n) => n in marks)) waiter.answer();
            });
        },
    };
    window.addEventListener('keydown', (event) => {
        if (!event.ctrlKey || event.repeat || event.key.length !== 1) return;
        mark('key Ctrl+' + (event.shiftKey ? 'Shift+' : '') + event.key.toUpperCase());
    }, true);
    window.addEventListener('click', (event) => {
        if (event.target.id === 'headingOk') mark('ok click');
    }, true);
    window.addEventListener('paste', (event) => {
        if (event.target.id === 'pasteText') mark('paste event');
    }, true);
    // Bubbling: after the page's listener on document, which prevents the default once it
    // has set both forms.
    window.addEventListener('copy', (event) => {
        if (event.defaultPrevented)
            mark('copied', {types: Array.from(event.clipboardData.types)});
    });
    if (navigator.clipboard && navigator.clipboard.write) {
        const write = navigator.clipboard.write.bind(navigator.clipboard);
        navigator.clipboard.write = (items) => write(items).then(
            (value) => { mark('written'); return value; },
            (error) => { mark('write refused', {error: String(error)}); throw error; });
    }
    // The browser's print dialog replaced by the record of its call.
    window.print = () => mark('printed', {
        report: document.querySelector('#report svg') !== null});
    const open = (id) => {
        const dialog = document.getElementById(id);
        return dialog !== null && dialog.open;
    };
    new MutationObserver(() => {
        if (open('headingBox')) mark('heading open');
        if (open('pasteBox')) {
            mark('paste open', {focus: document.activeElement.id});
            if (!document.getElementById('pastePreview').hidden)
                mark('preview shown', {
                    counts: Array.from(document.querySelectorAll('#pasteCounts td'),
                                       (cell) => cell.textContent)});
        }
        for (const id of ['errorBox', 'noticeBox'])
            if (open(id)) mark('box', {text: document.getElementById(id).textContent.trim()});
    }).observe(document, {subtree: true, attributes: true, attributeFilter: ['open', 'hidden']});
}'''

_WAIT = '''
const [names, timeout, done] = arguments;
window.balohrafBench.when(names, timeout).then(done);'''

# In the page: the smallest step of performance.now(), from a 30 ms busy loop.
_RESOLUTION = '''
let last = performance.now(), step = Infinity;
const end = last + 30;
for (let now = last; now < end; now = performance.now())
    if (now !== last) { step = Math.min(step, now - last); last = now; }
return {step, isolated: window.crossOriginIsolated === true};'''

# How long a step may take before the figure is given up: far beyond any run's.
TIMEOUT_MS = 10000

MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'


class Unmeasured(Exception):
    """A figure the engine did not give, and why."""


class Bench:
    def __init__(self, page):
        self.page = page

    def wait(self, *names):
        """The marks once one of names is taken; a box the page showed instead, or nothing in
        time, gives the figure up."""
        marks = self.page.js_async(_WAIT, list(names) + ['box'], TIMEOUT_MS)
        if 'box' in marks:
            raise Unmeasured(f'the page showed a box: {marks["box"]["text"]!r}')
        if not any(name in marks for name in names):
            raise Unmeasured(f'no {" or ".join(names)} within {TIMEOUT_MS} ms '
                             f'(marks: {sorted(marks)})')
        return marks

    def start(self, *keys):
        """A fresh set of marks and the shortcut pressed, the focus on Compute (as after the
        teacher has computed the results)."""
        self.page.js('document.getElementById("Button1").focus(); window.balohrafBench.reset()')
        self.page.shortcut(*keys)

    def idle(self):
        box = self.page.settle()
        if box is not None:
            raise Unmeasured(f'the page showed a box: {box["message"]!r}')

    def close_paste(self):
        self.page.keys(Keys.ESCAPE)
        self.idle()

    def print_report(self):
        self.start(Keys.CONTROL, 'p')
        opened = self.wait('heading open')
        self.page.mouse_click('headingOk')
        printed = self.wait('printed')
        self.idle()
        if not printed['printed']['report']:
            raise Unmeasured('window.print() was called with no report drawn')
        key = opened['heading open']['t'] - opened['key Ctrl+P']['t']
        ok = printed['printed']['t'] - printed['ok click']['t']
        return {'key': key, 'ok': ok, 'sum': key + ok}

    def copy(self):
        self.start(Keys.CONTROL, Keys.SHIFT, 'c')
        marks = self.wait('copied', 'written', 'write refused')
        self.idle()
        if 'copied' in marks:
            how, end = 'the copy event', marks['copied']
            if sorted(end['types']) != ['text/html', 'text/plain']:
                raise Unmeasured(f'the copy event carried {end["types"]}')
        elif 'written' in marks:
            how, end = 'ClipboardItem', marks['written']
        else:
            raise Unmeasured(f'both ways were refused ({marks["write refused"]["error"]})')
        return {'copy': end['t'] - marks['key Ctrl+Shift+C']['t']}, how

    def paste_read(self):
        self.start(Keys.CONTROL, Keys.SHIFT, 'v')
        marks = self.wait('preview shown')
        self.close_paste()
        if marks['preview shown']['counts'] != JOURNAL_COUNTS:
            raise Unmeasured(f'the preview is not the journal\'s: {marks["preview shown"]}')
        return {'read': marks['preview shown']['t'] - marks['key Ctrl+Shift+V']['t']}

    def paste_into_place(self):
        self.start(Keys.CONTROL, Keys.SHIFT, 'v')
        opened = self.wait('paste open')
        if opened['paste open']['focus'] != 'pasteText':
            raise Unmeasured(f'the paste\'s dialog opened on {opened["paste open"]}, not on its '
                             'place to paste')
        self.page.chord(Keys.CONTROL, 'v')
        shown = self.wait('preview shown')
        self.close_paste()
        if shown['preview shown']['counts'] != JOURNAL_COUNTS:
            raise Unmeasured(f'the preview is not the journal\'s: {shown["preview shown"]}')
        return {'entry': opened['paste open']['t'] - opened['key Ctrl+Shift+V']['t'],
                'place': shown['preview shown']['t'] - shown['paste event']['t']}


# The figures as printed: their key, their line and goal.
LINES = [
    ('key', 'Print: Ctrl+P to the heading\'s dialog open', None),
    ('ok', 'Print: the heading\'s OK to window.print(), the report drawn', None),
    ('sum', 'Print: key to the print dialog\'s content ready (the two)', 50),
    ('copy', 'Copy: Ctrl+Shift+C to the clipboard written', 20),
    ('read', 'Paste: Ctrl+Shift+V to the preview, the clipboard read by the page', None),
    ('entry', 'Paste, refused the clipboard: Ctrl+Shift+V to the place to paste', None),
    ('place', 'Paste, refused the clipboard: its paste event to the preview', None),
]


def repeat(runs, measure, figures):
    """Runs a measure `runs` times, adding its figures; what it tells besides, by count."""
    told = {}
    for _ in range(runs):
        result = measure()
        values, tale = result if isinstance(result, tuple) else (result, None)
        for key, value in values.items():
            figures.setdefault(key, []).append(value)
        if tale:
            told[tale] = told.get(tale, 0) + 1
    return told


def measure_engine(engine, runs):
    """Per engine: its name and version, the clock's step, the figures by key, the notes, and
    what it could not measure (key: why)."""
    page_testing.SETTINGS.engine = engine
    page = page_testing.start_browser('uk-UA')
    figures, notes, unmeasured = {}, [], {}
    try:
        bench = Bench(page)
        if page_testing.can('preload'):
            page.add_preload(INSTRUMENT)
            page.open()
        else:
            # The same listeners right after the load: they are the first on each event's
            # path all the same (see INSTRUMENT).
            page.open()
            page.js(INSTRUMENT)
            notes.append('the marks set up right after the load (its WebDriver runs no script '
                         'before the page\'s own); capturing on window, they still run ahead '
                         'of the page\'s listeners')
        agent = page.js('return navigator.userAgent')
        clock = page.js(_RESOLUTION)
        boxes = sum(page.run([('change', g, c) for g, c in
                              enumerate(page_testing.EXAMPLE_COUNTS, start=1)]), [])
        if boxes:
            raise RuntimeError(f'the worked example brought boxes: {boxes}')

        def attempt(keys, measure, why_not=None):
            if why_not:
                for key in keys:
                    unmeasured[key] = why_not
                return
            try:
                told = repeat(runs, measure, figures)
                for tale, count in told.items():
                    notes.append(f'{LINE_NAMES[keys[0]].split(":")[0]}: by {tale} in '
                                 f'{count} of {runs} runs')
            except Unmeasured as error:
                for key in keys:
                    figures.pop(key, None)
                    unmeasured[key] = str(error)

        attempt(['key', 'ok', 'sum'], bench.print_report)
        attempt(['copy'], bench.copy)
        # The journal on the clipboard after the page's own copies, by a copy in a key press.
        page.copy_by_gesture(JOURNAL)
        if page_testing.can('clipboard_read'):
            page.grant_clipboard()
            attempt(['read'], bench.paste_read)
        else:
            attempt(['read'], None,
                    f'{engine}: {page_testing.CANNOT[engine]["clipboard_read"]}')
        if engine == 'firefox':
            notes.append('Paste: Firefox reads the clipboard without its Paste prompt under '
                         'the bridge\'s dom.events.testing.asyncClipboard, as the tests do')
        page.refuse_clipboard_reads()
        attempt(['entry', 'place'], bench.paste_into_place)
    finally:
        page.quit()
    return agent, clock, figures, notes, unmeasured


LINE_NAMES = {key: name for key, name, _ in LINES}


def load():
    one, five, fifteen = os.getloadavg()
    return f'{one:.2f} {five:.2f} {fifteen:.2f}'


def others_busy():
    """Another CI run on the machine, as its clone's processes show it."""
    found = subprocess.run(['pgrep', '-f', 'ci-clone'], capture_output=True, text=True)
    return bool(found.stdout.strip())


def report(engine, agent, clock, figures, notes, unmeasured, runs):
    print(f'{engine}: {agent}')
    print(f'  performance.now() steps of {clock["step"]:.3f} ms here '
          f'({"" if clock["isolated"] else "not "}cross-origin isolated: a browser coarsens '
          'it outside isolation); medians and p95 are no finer than that; the mean is finer')
    for key, name, goal in LINES:
        if key in figures:
            values = figures[key]
            aim = f' (goal < {goal} ms)' if goal else ''
            print(f'  {name}{aim}:')
            print(f'    median {statistics.median(values):6.2f} ms, '
                  f'p95 {page_bench.percentile(values, 0.95):6.2f} ms, '
                  f'min {min(values):6.2f}, max {max(values):6.2f}, '
                  f'mean {statistics.mean(values):6.2f}, first {values[0]:6.2f}  '
                  f'({len(values)} runs)')
    for note in notes:
        print(f'  note: {note}')
    for key, why in unmeasured.items():
        print(f'  not measured: {LINE_NAMES[key]}: {why}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--page', default='build/web/web/balohraf.html', type=pathlib.Path)
    parser.add_argument('--runs', type=int, default=30)
    parser.add_argument('--engines', default='chromium,firefox,webkit')
    parser.add_argument('--chromium', default=shutil.which('chromium'))
    parser.add_argument('--chromedriver', default=shutil.which('chromedriver'))
    parser.add_argument('--firefox', default=shutil.which('firefox-esr') or shutil.which('firefox'))
    parser.add_argument('--node', default=shutil.which('node') or shutil.which('nodejs'))
    parser.add_argument('--webkit-driver', default=shutil.which('WebKitWebDriver'))
    parser.add_argument('--minibrowser', default=MINIBROWSER if os.path.exists(MINIBROWSER)
                        else None)
    parser.add_argument('--xvfb', default=shutil.which('Xvfb'))
    args = parser.parse_args()
    if not args.page.is_file():
        sys.exit(f'{args.page}: no such page; build it with the web preset first')
    engines = [e for e in args.engines.split(',') if e]
    for engine in engines:
        if engine not in page_testing.TOOLS:
            sys.exit(f'{engine}: not one of {", ".join(sorted(page_testing.TOOLS))}')
    page_testing.SETTINGS.page = str(args.page)
    for tools in page_testing.TOOLS.values():
        for tool in tools:
            setattr(page_testing.SETTINGS, tool, getattr(args, tool))

    print(f'balohraf.html ({args.page}), {args.runs} runs per figure, each timed in the page; '
          'the first run is the fresh page\'s first')
    print(f'machine: {os.cpu_count()} CPUs, load average {load()} at start'
          + (', another CI run under way' if others_busy() else ''))
    for engine in engines:
        missing = [t for t in page_testing.TOOLS[engine] if not getattr(args, t)]
        if missing:
            print(f'{engine}: not run, no {", ".join(missing)} found (give --'
                  f'{missing[0].replace("_", "-")})')
            continue
        started = time.monotonic()
        try:
            results = measure_engine(engine, args.runs)
        except Exception as error:  # one engine failing leaves the others' figures
            traceback.print_exc()
            print(f"{engine}: failed: {error!r}")
            continue
        report(engine, *results, args.runs)
        print(f'  ({time.monotonic() - started:.0f} s; load average {load()} after'
              + (', another CI run under way' if others_busy() else '') + ')')


if __name__ == '__main__':
    main()
