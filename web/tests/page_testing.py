"""What the page's browser tests share: one browser per test class, in one of three engines,
and the page as a user meets it (fields, buttons, the error box).

    chromium  Debian's Chromium, headless, through ChromeDriver (Selenium), with the DevTools
              protocol for input, the viewport, scripts before the page's own, the logs and
              printing
    firefox   Firefox ESR, headless, over WebDriver BiDi: puppeteer-core in a Node.js process
              of its own (firefox_bridge.mjs), spoken to in JSON lines
    webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (Selenium), in an Xvfb server
              of the test's own

The tests call PageSession alone, never an engine's driver: what an engine cannot do at all
skips the test that needs it (needs() below says which, and why). Every wait here waits for a
condition in the page (the model idle, the error box open), never for a fixed time. The tools
come by path from the command line, never from the PATH:

    test.py --page balohraf.html --version X.Y.Z --engine chromium
            --chromium PATH --chromedriver PATH [Class...]
    test.py ... --engine firefox --firefox PATH --node PATH [Class...]
    test.py ... --engine webkit --webkit-driver PATH --minibrowser PATH --xvfb PATH [Class...]
"""
import argparse
import functools
import json
import os
import pathlib
import shutil
import subprocess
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
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.webelement import WebElement

# Filled in by main() from the command line.
SETTINGS = argparse.Namespace(page=None, version=None, engine=None, chromium=None,
                              chromedriver=None, firefox=None, node=None, webkit_driver=None,
                              minibrowser=None, xvfb=None)

# What an engine cannot do, and why: a test that needs it is skipped there.
CANNOT = {
    'firefox': {
        'platform_fonts': 'which font drew each glyph is told by the DevTools protocol alone',
        'print_media': 'the print media type is emulated by the DevTools protocol alone',
        'pdf_title': "Firefox's printed PDF carries no document title (the title names only "
                     "the file its own print dialog saves)",
        'menu_key': "WebDriver BiDi's keys have no ContextMenu key; DevTools sends it",
    },
    'webkit': {
        'platform_fonts': 'which font drew each glyph is told by the DevTools protocol alone',
        'preload': "WebKitGTK's WebDriver (classic, no BiDi) runs no script before the "
                   "page's own",
        'network_log': "WebKitGTK's WebDriver reports no network requests",
        'small_viewport': "MiniBrowser's window is never narrower than its toolbar (447 px)",
        'print': "WebKitGTK's WebDriver (classic, no BiDi) has no command that prints",
        'print_media': 'the print media type is emulated by the DevTools protocol alone',
        'clipboard': "WebKitGTK refuses a page's clipboard reads and writes outside a user's "
                     "gesture, and its WebDriver grants no permission",
        'clipboard_read': "WebKitGTK asks the user with its own Paste callout before a page "
                          "reads the clipboard, which its WebDriver can neither see nor answer "
                          "(the key press that asked waits for it)",
        'menu_key': "WebDriver's keys have no ContextMenu key; DevTools sends it",
    },
}


def can(ability):
    """Whether the engine under test can do this, for a test that checks more where it can."""
    return ability not in CANNOT.get(SETTINGS.engine, {})


def needs(*abilities):
    """Skips a test, or a whole class, in an engine that cannot do one of these."""
    def missing():
        cannot = CANNOT.get(SETTINGS.engine, {})
        return [f'{SETTINGS.engine}: {cannot[a]}' for a in abilities if not can(a)]

    def decorate(target):
        if isinstance(target, type):
            set_up = target.__dict__.get('setUpClass')

            @classmethod
            def setUpClass(cls):
                if missing():
                    raise unittest.SkipTest('; '.join(missing()))
                if set_up:
                    set_up.__func__(cls)
                else:
                    super(target, cls).setUpClass()
            target.setUpClass = setUpClass
            return target

        @functools.wraps(target)
        def test(*args, **kwargs):
            if missing():
                raise unittest.SkipTest('; '.join(missing()))
            return target(*args, **kwargs)
        return test
    return decorate


# The worked example: counts for grades 1 ... 12 and the texts of Edit13 ... Edit37.
EXAMPLE_COUNTS, _results = test_tables.worked_example()
EXAMPLE_RESULTS = [text for _, _, text in sorted(_results)]

# The grade grid: each grade's "+1" and "-1" buttons.
STEP_BUTTONS = test_tables.step_buttons()

# The order, by grade, in which each count field's check reads the twelve counts.
READ_ORDERS = test_tables.read_orders()


def not_a_number(text):
    return f"'{text}' is not a valid floating point value."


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

# In the page: the next key press of "q" copies the text as plain text, as the user's copy in
# another program would leave it (a browser takes a page's copy only in a user's gesture); the
# page never sees that key. WebKit copies nothing from a field with no text selected, so the
# focus leaves a field for the copy and comes back with its selection.
_COPY_ON_KEY = '''
const text = arguments[0];
window.balohrafCopied = null;
const copy = (event) => {
    if (event.key !== 'q') return;
    window.removeEventListener('keydown', copy, true);
    event.preventDefault();
    event.stopImmediatePropagation();
    const fill = (copying) => {
        copying.clipboardData.setData('text/plain', text);
        copying.preventDefault();
        copying.stopImmediatePropagation();
    };
    const owner = document.activeElement;
    const field = owner && 'selectionStart' in owner && owner.selectionStart !== null;
    const selection = field ? [owner.selectionStart, owner.selectionEnd] : null;
    if (field) owner.blur();
    document.addEventListener('copy', fill, true);
    try {
        window.balohrafCopied = document.execCommand('copy');
    } finally {
        document.removeEventListener('copy', fill, true);
        if (field) {
            owner.focus();
            owner.setSelectionRange(...selection);
        }
    }
};
window.addEventListener('keydown', copy, true);'''

# In the page: its reads of the clipboard refused, as a browser refuses them without the
# user's leave.
_REFUSE_READS = '''
if (navigator.clipboard)
    navigator.clipboard.readText =
        () => Promise.reject(new DOMException('Refused', 'NotAllowedError'));'''

# In the page: the middle of an element, in the viewport's coordinates.
_MIDDLE = ('const b = document.getElementById(arguments[0]).getBoundingClientRect();'
           'return [b.left + b.width / 2, b.top + b.height / 2]')


class PageSession:
    """One browser tab on the page, the same in every engine. Each engine's session supplies
    the primitives (goto ... quit); the rest is the page as a user meets it."""

    # --- what each engine supplies ---

    def goto(self, url):
        """Loads a URL and returns once its document is parsed, without waiting for more."""
        raise NotImplementedError

    def js(self, script, *args):
        """A script's body run in the page (`arguments` are args); what it returns."""
        raise NotImplementedError

    def js_async(self, script, *args):
        """As js(), but the script ends by calling its last argument with the result."""
        raise NotImplementedError

    def title(self):
        raise NotImplementedError

    def element(self, name):
        """The element by id: passable to js(), with .text, .is_displayed(), .aria_role and
        .accessible_name (the role and name the engine computes for assistive technology)."""
        raise NotImplementedError

    def find(self, selector):
        """The first element that a CSS selector matches."""
        raise NotImplementedError

    def keys(self, *keys):
        """Real key events into whatever has the focus (characters, or Keys constants)."""
        raise NotImplementedError

    def chord(self, modifier, *keys):
        """keys() with a modifier key (Keys.CONTROL, Keys.SHIFT) held down throughout."""
        raise NotImplementedError

    def shortcut(self, *keys):
        """One key pressed with the modifiers before it held down: shortcut(Keys.CONTROL,
        Keys.SHIFT, 'c')."""
        raise NotImplementedError

    def menu_key(self):
        """The ContextMenu key pressed into whatever has the focus."""
        raise NotImplementedError

    def click_at(self, x, y):
        """A real left click at viewport coordinates, as the mouse gives it."""
        raise NotImplementedError

    def right_click_at(self, x, y):
        """A real right click at viewport coordinates."""
        raise NotImplementedError

    def set_viewport(self, width, height):
        raise NotImplementedError

    def add_preload(self, source):
        """A script run in each new document before the page's own, until removed; its
        handle for remove_preload()."""
        raise NotImplementedError

    def remove_preload(self, handle):
        raise NotImplementedError

    def set_locale(self, locale):
        """The default locale of the page's Intl."""
        raise NotImplementedError

    def grant_clipboard(self):
        """Lets the page's scripts read and write the clipboard outside a user's gesture."""
        raise NotImplementedError

    def screenshot(self):
        """The viewport as a PNG, base64."""
        raise NotImplementedError

    def in_new_tab(self, script, *args):
        """Runs an asynchronous script (as js_async()) in a blank tab of its own, closes that
        tab and comes back to the page's."""
        raise NotImplementedError

    def severe_log(self):
        """The errors the page logged since the last call: its uncaught exceptions, its
        console errors and, where the engine logs them, refusals of its policy."""
        raise NotImplementedError

    def network_requests(self):
        """The URLs the browser was asked to load since the last call."""
        raise NotImplementedError

    def platform_fonts(self, names):
        """Per element, the fonts the engine really drew its text with:
        [{'postScriptName', 'isCustomFont', ...}]."""
        raise NotImplementedError

    def print_pdf(self):
        """The page printed to a file as the browser prints it, on the paper its style asks
        for: a PDF, base64."""
        raise NotImplementedError

    def emulate_print_media(self, on):
        """The page's style as in print (on) or on the screen again."""
        raise NotImplementedError

    def quit(self):
        raise NotImplementedError

    # --- the page ---

    def open(self, path=None, url=None):
        self.goto(url or page_url(path))
        ready = self.js_async('''
            const done = arguments[0];
            const wait = () => typeof window.balohrafIdle === 'function'
                ? window.balohrafIdle().then(() => done(true)) : setTimeout(wait, 1);
            wait();''')
        assert ready, 'the page never became ready'

    def settle(self):
        """None once the model is idle, else the open box's {title, message}."""
        return self.js_async(_SETTLE)

    def state(self):
        return self.js(_STATE)

    def texts(self, first, last):
        return self.state()['texts'][first - 1:last]

    def mouse_click(self, name):
        """A real left click at the middle of the element."""
        self.click_at(*self.js(_MIDDLE, name))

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
        self.chord(Keys.CONTROL, 'a')
        return self.type(text)

    def copy_by_gesture(self, text):
        """Puts text on the clipboard by a copy in a real key press; the focus and the page's
        fields stay as they are."""
        self.js(_COPY_ON_KEY, text)
        self.keys('q')
        assert self.js('return window.balohrafCopied') is True, 'the copy was refused'

    def refuse_clipboard_reads(self):
        """The page's reads of the clipboard refused from now until the page is loaded again."""
        self.js(_REFUSE_READS)

    def run(self, steps):
        """Steps ('change', n, text) or ('press', n, None) run inside the page; per step the
        messages of the boxes it brought (each closed by its OK)."""
        result = self.js_async(_SCRIPT, steps)
        if isinstance(result, dict):
            raise AssertionError(result['error'])
        return result


class SeleniumSession(PageSession):
    """What Chromium and WebKitGTK share: a WebDriver session through Selenium."""

    def __init__(self, driver):
        self.driver = driver
        driver.set_script_timeout(60)

    def goto(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def title(self):
        return self.driver.title

    def element(self, name):
        return self.driver.find_element('id', name)

    def find(self, selector):
        return self.driver.find_element('css selector', selector)

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def chord(self, modifier, *keys):
        ActionChains(self.driver).key_down(modifier).send_keys(*keys).key_up(
            modifier).perform()

    def shortcut(self, *keys):
        *modifiers, key = keys
        actions = ActionChains(self.driver)
        for modifier in modifiers:
            actions.key_down(modifier)
        actions.send_keys(key)
        for modifier in reversed(modifiers):
            actions.key_up(modifier)
        actions.perform()

    def right_click_at(self, x, y):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y))
        actions.pointer_action.context_click()
        actions.perform()

    def screenshot(self):
        return self.driver.get_screenshot_as_base64()

    def in_new_tab(self, script, *args):
        page = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        try:
            return self.driver.execute_async_script(script, *args)
        finally:
            self.driver.close()
            self.driver.switch_to.window(page)


class ChromiumSession(SeleniumSession):
    """Headless Chromium with an empty profile of its own, at zoom 1."""

    def __init__(self, language):
        self.profile = tempfile.mkdtemp(prefix='balohraf-chromium-')
        options = Options()
        options.binary_location = SETTINGS.chromium
        # Without the background-networking flags Chromium keeps trying hosts it cannot reach.
        for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--disable-extensions', '--force-device-scale-factor=1',
                     '--window-size=1024,768', f'--user-data-dir={self.profile}'):
            options.add_argument(flag)
        # Chromium refuses to start as root with its sandbox; a user's run keeps it.
        if hasattr(os, 'geteuid') and os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        if language:
            options.add_argument(f'--lang={language}')
            options.add_experimental_option('prefs', {'intl.accept_languages': language})
        options.page_load_strategy = 'eager'
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        super().__init__(webdriver.Chrome(service=Service(SETTINGS.chromedriver),
                                          options=options))
        self.set_viewport(1024, 768)

    def cdp(self, command, parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def click_at(self, x, y):
        # The DevTools protocol's input events: a WebDriver click takes several times as long.
        for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
            self.cdp('Input.dispatchMouseEvent',
                     {'type': kind, 'x': x, 'y': y, 'button': 'left',
                      'clickCount': 0 if kind == 'mouseMoved' else 1})

    def menu_key(self):
        for kind in ('rawKeyDown', 'keyUp'):
            self.cdp('Input.dispatchKeyEvent', {'type': kind, 'key': 'ContextMenu',
                                                'code': 'ContextMenu',
                                                'windowsVirtualKeyCode': 93})

    def grant_clipboard(self):
        self.cdp('Browser.grantPermissions',
                 {'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})

    def set_viewport(self, width, height):
        self.cdp('Emulation.setDeviceMetricsOverride',
                 {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})

    def add_preload(self, source):
        return self.cdp('Page.addScriptToEvaluateOnNewDocument',
                        {'source': source})['identifier']

    def remove_preload(self, handle):
        self.cdp('Page.removeScriptToEvaluateOnNewDocument', {'identifier': handle})

    def set_locale(self, locale):
        self.cdp('Emulation.setLocaleOverride', {'locale': locale})

    def severe_log(self):
        # An exception in the page's script, or a refusal of its policy, is logged as SEVERE.
        return [e for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']

    def network_requests(self):
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls

    def platform_fonts(self, names):
        self.cdp('DOM.enable', {})
        self.cdp('CSS.enable', {})
        root = self.cdp('DOM.getDocument', {'depth': 0})['root']['nodeId']
        fonts = []
        for name in names:
            node = self.cdp('DOM.querySelector', {'nodeId': root, 'selector': f'#{name}'})
            fonts.append(self.cdp('CSS.getPlatformFontsForNode',
                                  {'nodeId': node['nodeId']})['fonts'])
        return fonts

    def print_pdf(self):
        return self.cdp('Page.printToPDF', {'preferCSSPageSize': True})['data']

    def emulate_print_media(self, on):
        self.cdp('Emulation.setEmulatedMedia', {'media': 'print' if on else ''})

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


# In the page, for engines whose WebDriver keeps no log of it: a record of what Chromium
# would log as SEVERE (uncaught exceptions and rejections, console errors, policy refusals).
_RECORD_SEVERE = '''
if (!window.balohrafSevere) {
    const record = window.balohrafSevere = [];
    const add = (message) => record.push({level: 'SEVERE', message: String(message)});
    window.addEventListener('error', (e) => add(e.message || e.target), true);
    window.addEventListener('unhandledrejection', (e) => add(e.reason));
    document.addEventListener('securitypolicyviolation',
                              (e) => add(e.violatedDirective + ' ' + e.blockedURI));
    const error = console.error.bind(console);
    console.error = (...args) => { add(args.join(' ')); error(...args); };
}'''


class WebKitElement(WebElement):
    """WebKitWebDriver's element text leaves out the top layer (an open modal dialog's
    contents): the element's rendered text is read in the page instead."""

    @property
    def text(self):
        return self.parent.execute_script('return arguments[0].innerText', self)


class WebKitSession(SeleniumSession):
    """WebKitGTK's MiniBrowser in an Xvfb server of its own, its language from LANG."""

    LOCALES = {'en-US': 'en_US.UTF-8', 'uk': 'uk_UA.UTF-8', 'uk-UA': 'uk_UA.UTF-8'}

    def __init__(self, language):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            [SETTINGS.xvfb, '-displayfd', str(write), '-screen', '0', '1280x1024x24',
             '-nolisten', 'tcp', '-noreset'],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        display = b''
        while not display.endswith(b'\n'):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError('Xvfb did not start')
            display += chunk
        os.close(read)
        # One browser per test process: the driver, and the browser it starts, take this
        # process's environment. Its language is the browser's navigator.language.
        os.environ['DISPLAY'] = ':' + display.decode().strip()
        for name in list(os.environ):
            if name.startswith('LC_') or name == 'LANGUAGE':
                del os.environ[name]
        os.environ['LANG'] = self.LOCALES[language or 'en-US']
        options = webdriver.WebKitGTKOptions()
        options.binary_location = SETTINGS.minibrowser
        options.add_argument('--automation')
        try:
            super().__init__(webdriver.WebKitGTK(executable_path=SETTINGS.webkit_driver,
                                                 options=options,
                                                 service_log_path=os.devnull))
            self.driver._web_element_cls = WebKitElement
            self.set_viewport(1024, 768)
        except BaseException:
            self.xvfb.terminate()
            self.xvfb.wait()
            raise

    def open(self, path=None, url=None):
        super().open(path, url)
        self.js(_RECORD_SEVERE)

    def click_at(self, x, y):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y))
        actions.pointer_action.click()
        actions.perform()

    def set_viewport(self, width, height):
        # The window's size counts the browser's own bars: the page gets what is left.
        window = self.driver.get_window_size()
        inner = self.js('return [window.innerWidth, window.innerHeight]')
        self.driver.set_window_size(width + window['width'] - inner[0],
                                    height + window['height'] - inner[1])
        inner = self.js('return [window.innerWidth, window.innerHeight]')
        if inner != [width, height]:
            raise AssertionError(f'the viewport is {inner}, not {[width, height]}')

    def severe_log(self):
        # Since the page was loaded: what happened while it loaded shows in whether it opened.
        return self.js('const r = window.balohrafSevere || []; '
                       'return r.splice(0, r.length)')

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.xvfb.terminate()
            self.xvfb.wait()


# Selenium's key constants, as the DOM names the keys.
_KEY_NAMES = {Keys.TAB: 'Tab', Keys.ENTER: 'Enter', Keys.ESCAPE: 'Escape', Keys.END: 'End',
              Keys.HOME: 'Home', Keys.LEFT: 'ArrowLeft', Keys.UP: 'ArrowUp',
              Keys.DOWN: 'ArrowDown', Keys.BACKSPACE: 'Backspace', Keys.F1: 'F1',
              Keys.F10: 'F10', Keys.CONTROL: 'Control', Keys.SHIFT: 'Shift'}


class FirefoxElement:
    """An element of the page in Firefox, by its id."""

    def __init__(self, session, name):
        self.session = session
        self.name = name

    def bridge_argument(self):
        return {'__element': '#' + self.name}

    @property
    def text(self):
        return self.session.js('return arguments[0].innerText', self)

    def is_displayed(self):
        return self.session.js('''
            const e = arguments[0], b = e.getBoundingClientRect();
            return b.width > 0 && b.height > 0
                && e.checkVisibility({opacityProperty: true, visibilityProperty: true});''',
                               self)

    @property
    def aria_role(self):
        return self.session.bridge('accessible', id=self.name)[0]

    @property
    def accessible_name(self):
        return self.session.bridge('accessible', id=self.name)[1]


class FirefoxSession(PageSession):
    """Headless Firefox ESR in a Node.js bridge process (firefox_bridge.mjs)."""

    def __init__(self, language):
        bridge = pathlib.Path(__file__).resolve().with_name('firefox_bridge.mjs')
        self.process = subprocess.Popen(
            [SETTINGS.node, str(bridge), SETTINGS.firefox, language or 'en-US'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding='utf-8')

    def bridge(self, command, **arguments):
        self.process.stdin.write(json.dumps({'command': command, **arguments}) + '\n')
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f'the Firefox bridge ended (exit status {self.process.wait()})')
        answer = json.loads(line)
        if 'error' in answer:
            raise RuntimeError(answer['error'])
        return answer['value']

    @staticmethod
    def _arguments(args):
        return [a.bridge_argument() if isinstance(a, FirefoxElement) else a for a in args]

    def goto(self, url):
        self.bridge('goto', url=url)

    def js(self, script, *args):
        return self.bridge('js', script=script, args=self._arguments(args), asynchronous=False)

    def js_async(self, script, *args):
        return self.bridge('js', script=script, args=self._arguments(args), asynchronous=True)

    def title(self):
        return self.bridge('title')

    def element(self, name):
        if not self.js('return document.getElementById(arguments[0]) !== null', name):
            raise LookupError(f'no element #{name}')
        return FirefoxElement(self, name)

    def find(self, selector):
        name = self.js('const e = document.querySelector(arguments[0]); '
                       'return e ? e.id : null', selector)
        if not name:
            raise LookupError(f'no element with an id matches {selector}')
        return FirefoxElement(self, name)

    def keys(self, *keys):
        self.bridge('keys', keys=[_KEY_NAMES.get(k, k) for k in keys])

    def chord(self, modifier, *keys):
        self.shortcut(modifier, *keys)

    def shortcut(self, *keys):
        *modifiers, key = keys
        self.bridge('chord', modifiers=[_KEY_NAMES[m] for m in modifiers],
                    keys=[_KEY_NAMES.get(key, key)])

    def click_at(self, x, y):
        self.bridge('click', x=x, y=y)

    def right_click_at(self, x, y):
        self.bridge('click', x=x, y=y, button='right')

    def set_viewport(self, width, height):
        self.bridge('viewport', width=width, height=height)

    def add_preload(self, source):
        return self.bridge('preload', source=source)

    def remove_preload(self, handle):
        self.bridge('unload', identifier=handle)

    def set_locale(self, locale):
        self.bridge('locale', locale=locale)

    def grant_clipboard(self):
        # The bridge's profile grants it from the start.
        pass

    def screenshot(self):
        return self.bridge('screenshot')

    def in_new_tab(self, script, *args):
        return self.bridge('inNewTab', script=script, args=self._arguments(args))

    def severe_log(self):
        return self.bridge('log')

    def network_requests(self):
        return self.bridge('requests')

    def print_pdf(self):
        return self.bridge('print')

    def quit(self):
        try:
            self.bridge('quit')
        except RuntimeError:
            pass
        self.process.wait()


SESSIONS = {'chromium': ChromiumSession, 'firefox': FirefoxSession, 'webkit': WebKitSession}


def start_browser(language=None):
    """A fresh browser of the engine under test, at 1024 x 768 and zoom 1."""
    return SESSIONS[SETTINGS.engine](language)


class BrowserTest(unittest.TestCase):
    """One browser for the whole class; each test starts on a freshly loaded page."""
    language = 'en-US'  # the separator ".", whatever the user's locale

    @classmethod
    def setUpClass(cls):
        cls.page = start_browser(cls.language)

    @classmethod
    def tearDownClass(cls):
        cls.page.quit()

    def setUp(self):
        self.page.open()
        self.severe_expected = False

    def tearDown(self):
        # An exception in the page's script, or a refusal of its policy, is logged as SEVERE.
        severe = self.page.severe_log()
        if not self.severe_expected:
            self.assertEqual(severe, [])


# Per engine, the tools it takes from the command line.
TOOLS = {'chromium': ('chromium', 'chromedriver'), 'firefox': ('firefox', 'node'),
         'webkit': ('webkit_driver', 'minibrowser', 'xvfb')}


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--page', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--engine', required=True, choices=sorted(TOOLS))
    for tools in TOOLS.values():
        for tool in tools:
            parser.add_argument('--' + tool.replace('_', '-'), dest=tool)
    known, rest = parser.parse_known_args()
    for option in ('page',) + TOOLS[known.engine]:
        value = getattr(known, option)
        if value is None:
            sys.exit(f'--{option.replace("_", "-")} is needed for {known.engine}')
        if not os.path.exists(value):
            sys.exit(f'{value} ({option}) does not exist')
    vars(SETTINGS).update(vars(known))
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest, verbosity=2)
