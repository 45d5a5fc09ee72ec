#!/usr/bin/python3
"""The page's start-up on browsers unlike the usual: a language that names no locale, and a
start-up that fails, which the page says in plain words instead of sitting there dead."""
import json

from page_testing import EXAMPLE_COUNTS, EXAMPLE_RESULTS, BrowserTest, main, needs, page_url

# Before the page's own scripts: the browser reports `language` as navigator.language (and
# navigator.languages to match; undefined stands for a browser that reports none).
_LANGUAGE = '''
const language = %s;
Object.defineProperty(Navigator.prototype, 'language', {configurable: true,
                                                        get: () => language});
Object.defineProperty(Navigator.prototype, 'languages', {configurable: true,
                                                         get: () => language ? [language] : []});
'''

# Before the page's own scripts: a record of the promises nobody handled (the start-up's, on a
# page that lets its failure go).
_UNHANDLED = '''
window.balohrafUnhandled = [];
window.addEventListener('unhandledrejection', (event) => {
    window.balohrafUnhandled.push(String(event.reason));
});'''

# Waits until the start-up has failed, one way or the other: a notice in the page, or a
# rejection nobody handled.
_FAILED = '''
const done = arguments[0];
const wait = () => document.querySelector('[role=alert]') || window.balohrafUnhandled.length
    ? done(window.balohrafUnhandled) : setTimeout(wait, 1);
wait();'''

_NOTICES = '''
return Array.from(document.querySelectorAll('[role=alert]'), (e) => {
    const box = e.getBoundingClientRect();
    return {text: e.textContent, elements: e.children.length, parent: e.parentElement.tagName,
            inView: box.width > 0 && box.height > 0 && box.top >= 0 && box.left >= 0
                    && box.bottom <= window.innerHeight && box.right <= window.innerWidth};
});'''

FAILURE = 'Сторінка не змогла запуститися: '


class BrowserScripts:
    """Scripts that run in each new document before the page's own, until removed."""

    def __init__(self, page):
        self.page = page
        self.added = []

    def add(self, source):
        self.added.append(self.page.add_preload(source))

    def remove_all(self):
        for handle in self.added:
            self.page.remove_preload(handle)
        self.added = []


@needs('preload')
class LanguageTest(BrowserTest):
    """A browser in Ukrainian underneath, its Intl's default locale too, so that a fall-back
    to the browser's own locale (a comma) shows: the separator comes from navigator.language
    alone."""
    language = 'uk'

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.set_locale('uk-UA')

    def setUp(self):
        super().setUp()
        self.scripts = BrowserScripts(self.page)

    def tearDown(self):
        self.scripts.remove_all()
        super().tearDown()

    def test_a_language_that_names_no_locale_gives_the_default_point(self):
        cases = [
            ('C', '.'),  # WebKitGTK under LANG=C
            ('POSIX', '.'),
            ('uk_UA.UTF-8', '.'),  # a locale's name, not a language tag
            ('', '.'),
            (None, '.'),  # no language at all
            ('uk-UA', ','),  # a tag is still read
            ('en-US', '.'),
        ]
        steps = [('change', g, c) for g, c in enumerate(EXAMPLE_COUNTS, start=1)]
        steps.append(('press', 1, None))
        for language, separator in cases:
            with self.subTest(language=language):
                self.scripts.remove_all()
                self.scripts.add(_LANGUAGE % ('undefined' if language is None
                                              else json.dumps(language)))
                self.page.open()
                self.assertEqual(self.page.js('return [navigator.language, new Intl.NumberFormat()'
                                              '.resolvedOptions().locale]'), [language, 'uk-UA'])
                self.assertEqual(self.page.run(steps), [[]] * len(steps))
                self.assertEqual(self.page.texts(1, 12), EXAMPLE_COUNTS)
                self.assertEqual(self.page.texts(13, 37),
                                 [t.replace('.', separator) for t in EXAMPLE_RESULTS])
                # Nothing failed, so nothing says so.
                self.assertEqual(self.page.js(_NOTICES), [])


@needs('preload')
class StartupFailureTest(BrowserTest):

    def setUp(self):
        # Each case loads the page itself, with its fault in place.
        self.scripts = BrowserScripts(self.page)
        self.severe_expected = True  # the failure is logged for whoever opens the console

    def tearDown(self):
        self.scripts.remove_all()
        super().tearDown()

    def test_a_failed_start_is_a_notice_in_the_page(self):
        cases = [
            # The module's WebAssembly cannot be made (no memory for it, say).
            ('instantiate', 'WebAssembly.instantiate = () => Promise.reject('
                            'new RangeError("<b>out of</b> memory"));',
             '<b>out of</b> memory'),
            # The module's script did not run (refused, or broken in transit).
            ('no module', 'Object.defineProperty(window, "BalohrafModule", '
                          '{value: undefined, writable: false});',
             'BalohrafModule'),
            # A step of the page's own start-up throws, its last one ...
            ('glue', 'HTMLInputElement.prototype.select = () => { '
                     'throw new Error("<i>select</i> & co"); };',
             '<i>select</i> & co'),
            # ... and throws something that is no Error.
            ('not an Error', 'HTMLInputElement.prototype.select = () => { '
                             'throw "<u>just text</u>"; };',
             '<u>just text</u>'),
        ]
        for name, fault, reason in cases:
            with self.subTest(name):
                self.scripts.remove_all()
                self.scripts.add(_UNHANDLED)
                self.scripts.add(fault)
                self.page.goto(page_url())
                self.assertEqual(self.page.js_async(_FAILED), [])
                notices = self.page.js(_NOTICES)
                self.assertEqual(len(notices), 1, notices)
                notice = notices[0]
                self.assertTrue(notice['text'].startswith(FAILURE), notice)
                # The reason as text: its markup is shown, never made elements.
                self.assertIn(reason, notice['text'][len(FAILURE):])
                self.assertEqual(notice['elements'], 0)
                self.assertEqual(notice['parent'], 'BODY')
                self.assertTrue(notice['inView'], notice)
                element = self.page.find('[role=alert]')
                self.assertTrue(element.is_displayed())
                self.assertEqual(element.aria_role, 'alert')
                self.assertFalse(self.page.js('return document.getElementById("errorBox").open'))
                self.assertNotEqual(self.page.severe_log(), [])


if __name__ == '__main__':
    main()
