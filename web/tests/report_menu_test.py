#!/usr/bin/python3
"""The report menu on the page: the window's five commands as a context menu and as page-wide
shortcuts, by mouse and keyboard; the clipboard's two forms read back; the teachers' help. The
paste's own dialog is paste_test.py's."""
import pathlib
import unittest

import markdown
from selenium.webdriver.common.keys import Keys

from page_testing import BrowserTest, EXAMPLE_COUNTS, main, needs, not_a_number
import test_tables  # noqa: E402 (page_testing puts testdata/ on the path)

TEACHERS_HELP = pathlib.Path(__file__).resolve().parents[2] / 'docs' / 'teachers.uk.md'

# The window's menu, in its order: the item, its text and its shortcut as the menu shows it.
ITEMS = [
    ('menuPasteGrades', 'Вставити оцінки учнів…', 'Ctrl+Shift+V'),
    ('menuCopy', 'Копіювати результати', 'Ctrl+Shift+C'),
    ('menuSavePdf', 'Зберегти звіт у PDF…', 'Ctrl+S'),
    ('menuPrint', 'Друкувати звіт…', 'Ctrl+P'),
    ('menuHelp', 'Довідка', 'F1'),
]
SAVE_TOOLTIP = ('Відкриває вікно друку браузера; щоб зберегти PDF, виберіть у ньому '
                '«Зберегти як PDF».')

# Selenium's keys for the shortcuts as the menu writes them.
KEYS = {'Ctrl': Keys.CONTROL, 'Shift': Keys.SHIFT, 'F1': Keys.F1, 'F10': Keys.F10}

# In the page, before any command: counts the prints, the copies made by the copy event and the
# asynchronous clipboard writes, and whether the page took the last key from the browser; the
# report's heading is answered with OK as soon as it is asked for.
_WATCH = '''
window.watched = {printed: 0, copies: 0, writes: 0, keyTaken: null, menuTaken: null};
window.print = () => { ++window.watched.printed; };
const heading = document.getElementById('headingBox');
new MutationObserver(() => {
    if (heading.open) document.getElementById('headingOk').click();
}).observe(heading, {attributes: true, attributeFilter: ['open']});
document.addEventListener('copy', () => { ++window.watched.copies; });
if (navigator.clipboard && navigator.clipboard.write) {
    const write = navigator.clipboard.write.bind(navigator.clipboard);
    navigator.clipboard.write = (items) => { ++window.watched.writes; return write(items); };
}
window.addEventListener('keydown', (event) => { window.watched.keyTaken = event.defaultPrevented; });
window.addEventListener('contextmenu', (event) => {
    window.watched.menuTaken = event.defaultPrevented;
});
'''

_MENU = '''
const menu = document.getElementById('reportMenu');
const box = menu.getBoundingClientRect();
return {open: !menu.hidden, focused: document.activeElement.id || document.activeElement.tagName,
        left: box.left, top: box.top,
        entries: Array.from(menu.children, (entry) => entry.id || entry.getAttribute('role')),
        disabled: Array.from(menu.querySelectorAll('[role=menuitem]'),
                             (item) => item.getAttribute('aria-disabled') === 'true')};
'''

# A point of the form's background: no control under it.
_BACKGROUND = '''
const client = document.getElementById('client');
const box = client.getBoundingClientRect();
for (let y = box.top + 4; y < box.bottom; y += 7)
    for (let x = box.left + 4; x < box.right; x += 7)
        if (document.elementFromPoint(x, y) === client) return [Math.round(x), Math.round(y)];
return null;
'''


def chord(page, shortcut):
    """The shortcut as the menu writes it ("Ctrl+Shift+C"), pressed with real key events."""
    *modifiers, key = shortcut.split('+')
    page.shortcut(*(KEYS[m] for m in modifiers), KEYS.get(key, key.lower()))


def right_click(page, name):
    """A right click at the middle of a control, or of the background ("client")."""
    if name == 'client':
        x, y = page.js(_BACKGROUND)
    else:
        x, y = page.js('const b = document.getElementById(arguments[0]).getBoundingClientRect();'
                       'return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]',
                       name)
    page.right_click_at(x, y)
    return x, y


def focus(page, name):
    page.js('document.getElementById(arguments[0]).focus()', name)


def type_the_example(page):
    for g, count in enumerate(EXAMPLE_COUNTS, start=1):
        page.js('arguments[0].value = arguments[1];'
                'arguments[0].dispatchEvent(new Event("input", {bubbles: true}))',
                page.element(f'Edit{g}'), count)
    assert page.drain() == []


class MenuTest(BrowserTest):

    def setUp(self):
        super().setUp()
        self.page.js(_WATCH)

    def menu(self):
        return self.page.js(_MENU)

    def watched(self):
        return self.page.js('return window.watched')

    def test_a_right_click_outside_the_fields_opens_the_windows_menu(self):
        for where in ('client', 'Label1', 'Label28', 'Button1', 'Button5', 'Button26'):
            with self.subTest(where):
                self.page.open()
                self.page.js(_WATCH)
                x, y = right_click(self.page, where)
                menu = self.menu()
                self.assertTrue(menu['open'])
                self.assertTrue(self.watched()['menuTaken'])
                self.assertEqual((menu['left'], menu['top']), (x, y))
                self.assertEqual(self.page.element('reportMenu').aria_role, 'menu')
                self.assertEqual(self.page.element('reportMenu').accessible_name,
                                 'Звіт і довідка')
                # The window's order: the paste, then the report's three, then the help.
                self.assertEqual(menu['entries'],
                                 [ITEMS[0][0], 'separator', *(i for i, _, _ in ITEMS[1:4]),
                                  'separator', ITEMS[4][0]])
                for item, text, shortcut in ITEMS:
                    element = self.page.element(item)
                    self.assertEqual(element.aria_role, 'menuitem')
                    self.assertEqual(element.accessible_name, text)
                    # WebKit's rendered text ends with the item's line break.
                    self.assertEqual(element.text.rstrip('\n').split('\n'), [text, shortcut])
                self.assertEqual(self.page.js('return arguments[0].title',
                                              self.page.element('menuSavePdf')),
                                 SAVE_TOOLTIP)
                # Escape: the focus is back in Edit1 with its text selected, as at start.
                self.page.keys(Keys.ESCAPE)
                self.assertFalse(self.menu()['open'])
                self.assertEqual(self.page.js(
                    'const e = document.activeElement;'
                    'return [e.id, e.selectionStart, e.selectionEnd]'), ['Edit1', 0, 1])

    def test_a_field_keeps_the_browsers_own_menu(self):
        for field in ('Edit1', 'Edit12', 'Edit13', 'Edit37'):
            with self.subTest(field):
                right_click(self.page, field)
                self.assertFalse(self.menu()['open'])
                self.assertIs(self.watched()['menuTaken'], False)

    def test_the_keyboard_opens_and_walks_the_menu(self):
        walk = [(Keys.DOWN, 'menuCopy'), (Keys.DOWN, 'menuSavePdf'), (Keys.DOWN, 'menuPrint'),
                (Keys.DOWN, 'menuHelp'), (Keys.DOWN, 'menuPasteGrades'), (Keys.UP, 'menuHelp'),
                (Keys.HOME, 'menuPasteGrades'), (Keys.END, 'menuHelp'), (Keys.UP, 'menuPrint')]
        for closer in (Keys.ESCAPE, Keys.TAB):
            for owner in ('Button26', 'Button1', 'Button14'):
                with self.subTest(owner=owner, closer=closer):
                    focus(self.page, owner)
                    chord(self.page, 'Shift+F10')
                    self.assertEqual(self.menu()['focused'], 'menuPasteGrades')
                    self.assertTrue(self.watched()['keyTaken'])
                    for key, item in walk:
                        self.page.keys(key)
                        self.assertEqual(self.menu()['focused'], item)
                    self.page.keys(closer)
                    self.assertFalse(self.menu()['open'])
                    self.assertEqual(self.menu()['focused'], owner)

    def test_shift_f10_in_a_field_is_the_fields_own(self):
        focus(self.page, 'Edit3')
        chord(self.page, 'Shift+F10')
        self.assertFalse(self.menu()['open'])
        self.assertEqual(self.menu()['focused'], 'Edit3')

    @needs('menu_key')
    def test_the_contextmenu_key_opens_the_menu(self):
        focus(self.page, 'Button26')
        self.page.menu_key()
        self.assertTrue(self.menu()['open'])
        self.assertEqual(self.menu()['focused'], 'menuPasteGrades')
        self.page.keys(Keys.ESCAPE)
        self.assertEqual(self.menu()['focused'], 'Button26')

    def test_enter_runs_the_chosen_item_once_the_menu_has_closed(self):
        type_the_example(self.page)
        focus(self.page, 'Button1')
        chord(self.page, 'Shift+F10')
        self.page.keys(Keys.DOWN, Keys.DOWN, Keys.DOWN, Keys.ENTER)
        self.assertEqual(self.page.settle(), None)
        self.assertFalse(self.menu()['open'])
        self.assertEqual(self.watched()['printed'], 1)
        self.assertEqual(self.menu()['focused'], 'Button1')
        # And by the mouse: the background's menu, Help.
        right_click(self.page, 'client')
        self.page.mouse_click('menuHelp')
        self.assertTrue(self.page.js('return document.getElementById("helpBox").open'))

    def test_copy_save_and_print_are_disabled_while_compute_is_and_the_paste_is_not(self):
        page = self.page
        self.assertEqual(page.click('Button6'), [])  # grade 1 to -1
        self.assertFalse(page.state()['computeEnabled'])
        right_click(page, 'client')
        self.assertEqual(self.menu()['disabled'], [False, True, True, True, False])
        # A disabled item keeps the menu open and does nothing.
        for item in ('menuCopy', 'menuSavePdf', 'menuPrint'):
            page.mouse_click(item)
            self.assertTrue(self.menu()['open'])
        page.keys(Keys.ESCAPE)
        # Their keys do nothing, not even the browser's own.
        for shortcut in ('Ctrl+Shift+C', 'Ctrl+S', 'Ctrl+P'):
            with self.subTest(shortcut):
                chord(page, shortcut)
                self.assertEqual(page.settle(), None)
                self.assertTrue(self.watched()['keyTaken'])
        self.assertEqual({k: self.watched()[k] for k in ('printed', 'copies', 'writes')},
                         {'printed': 0, 'copies': 0, 'writes': 0})
        self.assertEqual(page.click('Button5'), [])  # back to 0
        self.assertEqual(self.menu()['disabled'], [False] * 5)

    def test_a_count_that_cannot_be_read_gives_computes_box_and_nothing_else(self):
        setups = [('a count that is no number', lambda: self.page.type_into(5, 'abc'),
                   not_a_number('abc')),
                  ('no pupils', lambda: [], 'Invalid floating point operation.')]
        for name, setup, message in setups:
            for shortcut in ('Ctrl+Shift+C', 'Ctrl+S', 'Ctrl+P'):
                with self.subTest(name, shortcut=shortcut):
                    self.page.open()
                    self.page.js(_WATCH)
                    setup()
                    before = self.page.state()
                    chord(self.page, shortcut)
                    self.assertEqual(self.page.drain(), [message])
                    self.assertEqual(self.page.state(), before)
                    self.assertEqual(
                        {k: self.watched()[k] for k in ('printed', 'copies', 'writes')},
                        {'printed': 0, 'copies': 0, 'writes': 0})

    def test_the_shortcuts_work_page_wide_and_keep_the_key_from_the_browser(self):
        type_the_example(self.page)
        printed = 0
        for owner in ('Edit1', 'Edit20', 'Button1', 'Button26'):
            for shortcut in ('Ctrl+S', 'Ctrl+P'):
                with self.subTest(owner, shortcut=shortcut):
                    focus(self.page, owner)
                    chord(self.page, shortcut)
                    self.assertEqual(self.page.settle(), None)
                    printed += 1
                    self.assertEqual(self.watched()['printed'], printed)
                    self.assertTrue(self.watched()['keyTaken'])
                    self.assertEqual(self.menu()['focused'], owner)

    def test_no_shortcut_reaches_the_form_behind_a_box(self):
        self.page.mouse_click('Button1')  # no pupils: the error box
        self.assertIsNotNone(self.page.settle())
        chord(self.page, 'F1')
        chord(self.page, 'Ctrl+P')
        self.assertFalse(self.page.js('return document.getElementById("helpBox").open'))
        self.assertEqual(self.page.drain(), ['Invalid floating point operation.'])
        chord(self.page, 'F1')
        self.assertTrue(self.watched()['keyTaken'])
        chord(self.page, 'Ctrl+P')
        self.assertTrue(self.page.js('return document.getElementById("helpBox").open'))
        self.assertEqual(self.watched()['printed'], 0)


# In the page: what the clipboard holds, each type's text (Chromium's unsanitized read gives
# the HTML as it was written).
_READ_CLIPBOARD = '''
const done = arguments[arguments.length - 1];
(async () => {
    const out = {};
    for (const item of await navigator.clipboard.read({unsanitized: ['text/html']}))
        for (const type of item.types) out[type] = await (await item.getType(type)).text();
    return out;
})().then(done, (error) => done({error: String(error)}));
'''
_WRITE_CLIPBOARD = '''
const done = arguments[arguments.length - 1];
navigator.clipboard.writeText(arguments[0]).then(() => done(true), (e) => done(String(e)));
'''
# Both HTML texts as Chromium's parser makes them into a document and writes it again.
_PARSED = '''
const parse = (html) => new DOMParser().parseFromString(html, 'text/html').body.innerHTML;
return [parse(arguments[0]), parse(arguments[1])];
'''


@needs('clipboard')
class ClipboardTest(BrowserTest):
    """The clipboard read back by the test's script, which the session lets it do."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.grant_clipboard()

    def clipboard(self):
        held = self.page.js_async(_READ_CLIPBOARD)
        self.assertNotIn('error', held)
        return held

    def put_on_clipboard(self, text):
        self.assertIs(self.page.js_async(_WRITE_CLIPBOARD, text), True)

    def test_copy_puts_the_windows_two_forms_on_the_clipboard(self):
        text, html = (form.decode('utf-8') for form in test_tables.worked_example_clipboard())

        def by_menu():
            right_click(self.page, 'client')
            self.page.mouse_click('menuCopy')

        def by_keyboard_menu():
            focus(self.page, 'Button26')
            chord(self.page, 'Shift+F10')
            self.page.keys(Keys.DOWN, Keys.ENTER)

        def refused():
            # A browser that refuses the copy event: the asynchronous write instead.
            self.page.js('document.execCommand = () => false')
            chord(self.page, 'Ctrl+Shift+C')

        ways = [('shortcut', lambda: chord(self.page, 'Ctrl+Shift+C'), True),
                ('menu', by_menu, True), ('keyboard menu', by_keyboard_menu, True),
                ('copy event refused', refused, False)]
        for name, copy, exact in ways:
            with self.subTest(name):
                self.page.open()
                type_the_example(self.page)
                self.put_on_clipboard('before')
                copy()
                self.assertEqual(self.page.settle(), None)
                held = self.clipboard()
                self.assertEqual(sorted(held), ['text/html', 'text/plain'])
                self.assertEqual(held['text/plain'], text)
                if exact:
                    self.assertEqual(held['text/html'], html)
                else:
                    # Chromium's sanitizer writes the HTML of this way again: the same table.
                    parsed, expected = self.page.js(_PARSED, held['text/html'], html)
                    self.assertEqual(parsed, expected)

    def test_no_report_leaves_the_clipboard_as_it_was(self):
        self.page.type_into(7, 'x')
        self.put_on_clipboard('before')
        chord(self.page, 'Ctrl+Shift+C')
        self.assertEqual(self.page.drain(), [not_a_number('x')])
        self.assertEqual(self.clipboard(), {'text/plain': 'before'})


class DecimalCommaClipboardTest(ClipboardTest):
    """A browser in Ukrainian: the table's numbers carry its comma, as the window's do."""
    language = 'uk'

    def test_copy_puts_the_windows_two_forms_on_the_clipboard(self):
        text, _ = (form.decode('utf-8') for form in test_tables.worked_example_clipboard())
        type_the_example(self.page)
        chord(self.page, 'Ctrl+Shift+C')
        self.assertEqual(self.page.settle(), None)
        # The captions hold no point: every point of the text is a number's.
        self.assertEqual(self.clipboard()['text/plain'], text.replace('.', ','))


class HelpTest(BrowserTest):

    def open_help(self, owner='Button26'):
        focus(self.page, owner)
        chord(self.page, 'F1')
        self.assertTrue(self.page.js('return document.getElementById("helpBox").matches(":modal")'))

    def close_by_keyboard(self):
        # Enter once the focus is on the button, however long the engine takes to move it.
        self.page.keys(Keys.TAB)
        self.assertTrue(self.page.js_async('''
            const done = arguments[0];
            const wait = () => document.activeElement.id === 'helpClose'
                ? done(true) : requestAnimationFrame(wait);
            wait();'''))
        self.page.keys(Keys.ENTER)

    def test_the_help_is_the_teachers_text_made_html(self):
        self.open_help()
        dialog = self.page.element('helpBox')
        self.assertEqual(dialog.aria_role, 'dialog')
        self.assertEqual(dialog.accessible_name, 'Довідка — Балограф')
        self.assertEqual(self.page.js('return document.activeElement.id'), 'helpText')
        rendered = markdown.markdown(TEACHERS_HELP.read_text(encoding='utf-8'),
                                     extensions=['tables'])
        shown = self.page.js('return document.getElementById("helpText").innerHTML')
        parsed, expected = self.page.js(_PARSED, shown, rendered)
        self.assertEqual(parsed, expected)
        self.assertTrue(self.page.element('helpText').text.startswith('Для вчителя'))

    def test_it_scrolls_inside_from_the_keyboard(self):
        self.open_help()
        self.assertTrue(self.page.js(
            'const t = document.getElementById("helpText"); return t.scrollHeight > t.clientHeight'))
        self.page.keys(Keys.END)
        # Waits for the scroll to get under way, however the browser animates it.
        self.assertTrue(self.page.js_async('''
            const done = arguments[0];
            const text = document.getElementById('helpText');
            const wait = () => text.scrollTop > 0 ? done(true) : requestAnimationFrame(wait);
            wait();'''))

    def test_escape_and_its_button_close_it_and_give_the_focus_back(self):
        closers = [('escape', lambda: self.page.keys(Keys.ESCAPE)),
                   ('close button', lambda: self.page.mouse_click('helpClose')),
                   ('close button by keyboard', self.close_by_keyboard)]
        for name, close in closers:
            for owner in ('Edit4', 'Button26'):
                with self.subTest(name, owner=owner):
                    self.open_help(owner)
                    close()
                    self.assertFalse(self.page.js(
                        'return document.getElementById("helpBox").open'))
                    self.assertEqual(self.page.js('return document.activeElement.id'), owner)


if __name__ == '__main__':
    main()
