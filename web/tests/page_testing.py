"""What the page's browser tests share: one headless Chromium per test class, driven through
ChromeDriver, and the page as a user meets it (fields, buttons, the error box).

Every wait here waits for a condition in the page (the model idle, the error box open), never
for a fixed time. The tools come by path from the command line, never from the PATH:

    test.py --page balohraf.html --chromium PATH --chromedriver PATH --version X.Y.Z [Class...]
"""
import argparse
import json
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

# The tables the tests of every part share, in the source tree's testdata/.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / 'testdata'))
import test_tables  # noqa: E402

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

# Filled in by main() from the command line.
SETTINGS = argparse.Namespace(page=None, chromium=None, chromedriver=None, version=None)

# The worked example: counts for grades 1 ... 12 and the texts of Edit13 ... Edit37.
EXAMPLE_COUNTS, _results = test_tables.worked_example()
EXAMPLE_RESULTS = [text for _, _, text in sorted(_results)]

# The grade grid: each grade's "+1" and "-1" buttons.
STEP_BUTTONS = test_tables.step_buttons()

# The order, by grade, in which each count field's check reads the twelve counts.
READ_ORDERS = test_tables.read_orders()


def not_a_number(text):
    return f"'{text}' is not a valid floating point value."


def start_browser(language=None):
    """A fresh headless Chromium with an empty profile of its own, at zoom 1."""
    profile = tempfile.mkdtemp(prefix='balohraf-chromium-')
    options = Options()
    options.binary_location = SETTINGS.chromium
    # Without the background-networking flags Chromium keeps trying hosts it cannot reach.
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--disable-extensions', '--force-device-scale-factor=1',
                 '--window-size=1024,768', f'--user-data-dir={profile}'):
        options.add_argument(flag)
    # Chromium refuses to start as root with its sandbox; a user's run keeps it.
    if hasattr(os, 'geteuid') and os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    if language:
        options.add_argument(f'--lang={language}')
        options.add_experimental_option('prefs', {'intl.accept_languages': language})
    options.page_load_strategy = 'eager'
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
    driver = webdriver.Chrome(service=Service(SETTINGS.chromedriver), options=options)
    driver.set_script_timeout(60)
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': 1024, 'height': 768, 'deviceScaleFactor': 1,
                            'mobile': False})
    driver.balohraf_profile = profile
    return driver


def stop_browser(driver):
    profile = driver.balohraf_profile
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


def page_url(path=None):
    return pathlib.Path(path or SETTINGS.page).resolve().as_uri()


# In the page: waits until the model has handled everything so far or an error box is open,
# and tells which.
_SETTLE = '''
const done = arguments[arguments.length - 1];
const box = document.getElementById('errorBox');
const report = () => box.open ? {title: document.getElementById('errorTitle').textContent,
                                  message: document.getElementById('errorMessage').textContent}
                              : null;
if (box.open) return done(report());
let finished = false;
const finish = () => { if (!finished) { finished = true; watch.disconnect(); done(report()); } };
const watch = new MutationObserver(() => { if (box.open) finish(); });
watch.observe(box, {attributes: true, attributeFilter: ['open']});
window.balohrafIdle().then(finish);
'''

# In the page: the state the user sees.
_STATE = '''
const fields = [], red = [];
for (let n = 1; n <= 37; ++n) {
    const field = document.getElementById('Edit' + n);
    fields.push(field.value);
    if (n <= 12) red.push(field.classList.contains('red'));
}
return {texts: fields, red: red, computeEnabled: !document.getElementById('Button1').disabled};
'''

# In the page: a batch of field changes and button presses, each handled as the user's own
# (an input event, a click), with every error box closed by its OK as it opens. Returns the
# messages of the boxes of each step.
_SCRIPT = '''
const steps = arguments[0];
const done = arguments[arguments.length - 1];
const box = document.getElementById('errorBox');
const opened = () => new Promise((resolve) => {
    if (box.open) return resolve(true);
    const watch = new MutationObserver(() => {
        if (box.open) { watch.disconnect(); resolve(true); }
    });
    watch.observe(box, {attributes: true, attributeFilter: ['open']});
    window.balohrafIdle().then(() => { watch.disconnect(); resolve(box.open); });
});
(async () => {
    const out = [];
    for (const [kind, n, text] of steps) {
        if (kind === 'change') {
            const field = document.getElementById('Edit' + n);
            field.value = text;
            field.dispatchEvent(new Event('input', {bubbles: true}));
        } else {
            document.getElementById('Button' + n).click();
        }
        const boxes = [];
        while (await opened()) {
            boxes.push(document.getElementById('errorMessage').textContent);
            document.getElementById('errorOk').click();
        }
        out.push(boxes);
    }
    return out;
})().then(done, (error) => done({error: String(error)}));
'''


class PageSession:
    """One browser tab on the page."""

    def __init__(self, driver):
        self.driver = driver

    def open(self, path=None, url=None):
        self.driver.get(url or page_url(path))
        ready = self.driver.execute_async_script('''
            const done = arguments[0];
            const wait = () => typeof window.balohrafIdle === 'function'
                ? window.balohrafIdle().then(() => done(true)) : setTimeout(wait, 1);
            wait();''')
        assert ready, 'the page never became ready'

    def element(self, name):
        return self.driver.find_element('id', name)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def settle(self):
        """None once the model is idle, else the open box's {title, message}."""
        return self.driver.execute_async_script(_SETTLE)

    def state(self):
        return self.driver.execute_script(_STATE)

    def texts(self, first, last):
        return self.state()['texts'][first - 1:last]

    def keys(self, *keys):
        """Real key events into whatever has the focus."""
        ActionChains(self.driver).send_keys(*keys).perform()

    def mouse_click(self, name):
        """A real left click at the middle of the element, as the mouse gives it (the
        DevTools protocol's input events: a WebDriver click takes several times as long)."""
        x, y = self.js('const b = document.getElementById(arguments[0]).getBoundingClientRect();'
                       'return [b.left + b.width / 2, b.top + b.height / 2]', name)
        for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
            self.driver.execute_cdp_cmd('Input.dispatchMouseEvent',
                                        {'type': kind, 'x': x, 'y': y, 'button': 'left',
                                         'clickCount': 0 if kind == 'mouseMoved' else 1})

    def close_box(self, how='ok'):
        if how == 'ok':
            self.mouse_click('errorOk')
        elif how == 'enter':
            self.keys(Keys.ENTER)
        elif how == 'escape':
            self.keys(Keys.ESCAPE)
        else:
            raise ValueError(how)

    def drain(self, how='ok', on_box=None):
        """Closes every box the model shows until it is idle; their messages in order."""
        boxes = []
        while (box := self.settle()) is not None:
            boxes.append(box['message'])
            if on_box:
                on_box(box)
            self.close_box(how)
        return boxes

    def type(self, text):
        """Types text key by key, closing each box a keystroke brings; their messages."""
        boxes = []
        for key in text:
            self.keys(key)
            boxes += self.drain()
        return boxes

    def click(self, name):
        """Clicks a control; the messages of the boxes the click brought."""
        self.mouse_click(name)
        return self.drain()

    def type_into(self, n, text):
        """Focuses field n, selects its text with the keyboard and types over it."""
        self.js('arguments[0].focus()', self.element(f'Edit{n}'))
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('a').key_up(
            Keys.CONTROL).perform()
        return self.type(text)

    def run(self, steps):
        """Steps ('change', n, text) or ('press', n, None) run inside the page; per step the
        messages of the boxes it brought (each closed by its OK)."""
        result = self.driver.execute_async_script(_SCRIPT, steps)
        if isinstance(result, dict):
            raise AssertionError(result['error'])
        return result

    def severe_log(self):
        return [e for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']

    def network_requests(self):
        """The URLs Chromium was asked to load since the last call."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls


class BrowserTest(unittest.TestCase):
    """One browser for the whole class; each test starts on a freshly loaded page."""
    language = 'en-US'  # the separator ".", whatever the user's locale

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser(cls.language)
        cls.page = PageSession(cls.driver)

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)

    def setUp(self):
        self.page.open()
        self.severe_expected = False

    def tearDown(self):
        # An exception in the page's script, or a refusal of its policy, is logged as SEVERE.
        severe = self.page.severe_log()
        if not self.severe_expected:
            self.assertEqual(severe, [])


def main():
    parser = argparse.ArgumentParser(add_help=False)
    for option in ('page', 'chromium', 'chromedriver', 'version'):
        parser.add_argument(f'--{option}', required=True)
    known, rest = parser.parse_known_args()
    for option in ('page', 'chromium', 'chromedriver'):
        if not os.path.exists(getattr(known, option)):
            sys.exit(f'{getattr(known, option)} ({option}) does not exist')
    vars(SETTINGS).update(vars(known))
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest, verbosity=2)
