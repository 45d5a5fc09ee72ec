#!/usr/bin/python3
"""The page's start-up on browsers unlike the usual: a language that names no locale."""
import json

from page_testing import EXAMPLE_COUNTS, EXAMPLE_RESULTS, BrowserTest, main

# Before the page's own scripts: the browser reports `language` as navigator.language (and
# navigator.languages to match; undefined stands for a browser that reports none).
_LANGUAGE = '''
const language = %s;
Object.defineProperty(Navigator.prototype, 'language', {configurable: true,
                                                        get: () => language});
Object.defineProperty(Navigator.prototype, 'languages', {configurable: true,
                                                         get: () => language ? [language] : []});
'''


class BrowserScripts:
    """Scripts that run in each new document before the page's own, until removed."""

    def __init__(self, driver):
        self.driver = driver
        self.added = []

    def add(self, source):
        self.added.append(self.driver.execute_cdp_cmd(
            'Page.addScriptToEvaluateOnNewDocument', {'source': source})['identifier'])

    def remove_all(self):
        for identifier in self.added:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                        {'identifier': identifier})
        self.added = []


class LanguageTest(BrowserTest):
    """A browser in Ukrainian underneath, its Intl's default locale too, so that a fall-back
    to the browser's own locale (a comma) shows: the separator comes from navigator.language
    alone."""
    language = 'uk'

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute_cdp_cmd('Emulation.setLocaleOverride', {'locale': 'uk-UA'})

    def setUp(self):
        super().setUp()
        self.scripts = BrowserScripts(self.driver)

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


if __name__ == '__main__':
    main()
