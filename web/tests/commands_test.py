#!/usr/bin/python3
"""Compute and Reset on the page, driven by real key presses and clicks."""
from selenium.webdriver.common.keys import Keys

from page_testing import EXAMPLE_COUNTS, EXAMPLE_RESULTS, BrowserTest, main, not_a_number


def type_the_example(page):
    """The worked example typed as a user does: Edit1 has the focus at start with its text
    selected, and Tab selects the next field's."""
    boxes = []
    for g, count in enumerate(EXAMPLE_COUNTS, start=1):
        if g > 1:
            page.keys(Keys.TAB)
        boxes += page.type(count)
    return boxes


class CommandsTest(BrowserTest):

    def test_the_worked_example_typed_in_and_computed(self):
        self.assertEqual(type_the_example(self.page), [])
        self.assertEqual(self.page.click('Button1'), [])
        self.assertEqual(self.page.texts(1, 12), EXAMPLE_COUNTS)
        self.assertEqual(self.page.texts(13, 37), EXAMPLE_RESULTS)
        # The same counts again rewrite nothing: a selection in a result field stays.
        self.page.js('document.getElementById("Edit13").setSelectionRange(1, 3)')
        self.assertEqual(self.page.click('Button1'), [])
        self.assertEqual(self.page.js('const e = document.getElementById("Edit13");'
                                      'return [e.selectionStart, e.selectionEnd]'), [1, 3])

    def test_compute_on_a_fresh_page_is_an_invalid_operation_and_changes_nothing(self):
        self.assertEqual(self.page.click('Button1'), ['Invalid floating point operation.'])
        self.assertEqual(self.page.texts(1, 37), ['0'] * 37)

    def test_reset_shows_each_box_with_the_fields_as_they_are_then(self):
        page = self.page
        for g in range(1, 13):
            if g > 1:
                page.keys(Keys.TAB)
            self.assertEqual(page.type(str(g)), [])
        # Edit2 is red while holding 2: it was -2 and changed while Edit5 already failed.
        self.assertEqual(page.type_into(2, '-2'), [not_a_number('-')])
        self.assertEqual(page.type_into(5, 'abc'),
                         [not_a_number('a'), not_a_number('ab'), not_a_number('abc')])
        self.assertEqual(page.type_into(2, '2'), [not_a_number('abc')])
        page.run([('change', n, '9.99') for n in range(13, 38)])
        before = ['1', '2', '3', '4', 'abc', '6', '7', '8', '9', '10', '11', '12']
        state = page.state()
        self.assertEqual(state['texts'], before + ['9.99'] * 25)
        self.assertTrue(state['red'][1])
        self.assertFalse(state['computeEnabled'])

        seen = []
        page.mouse_click('Button26')
        boxes = page.drain(on_box=lambda box: seen.append(page.state()))
        # The checks of Edit1 ... Edit4 still read "abc"; Edit5's completes, so do the rest.
        self.assertEqual(boxes, [not_a_number('abc')] * 4)
        for k, state in enumerate(seen, start=1):
            with self.subTest(f'box {k}'):
                self.assertEqual(state['texts'], ['0'] * k + before[k:] + ['9.99'] * 25)
                self.assertFalse(state['computeEnabled'])
        state = page.state()
        self.assertEqual(state['texts'], ['0'] * 37)
        self.assertTrue(state['computeEnabled'])
        # Edit2's check failed, so its background stayed.
        self.assertEqual(state['red'], [False, True] + [False] * 10)

    def test_reset_of_an_all_zero_page_runs_no_check(self):
        page = self.page
        # A red field reading "0": Edit1 went -1 -> 0 while Edit2 failed; Edit2 back to "0".
        self.assertEqual(page.click('Button6'), [])
        self.assertEqual(page.type_into(2, 'z'), [not_a_number('z')])
        self.assertEqual(page.click('Button5'), [not_a_number('z')])
        self.assertEqual(page.type_into(2, '0'), [])
        state = page.state()
        self.assertEqual(state['texts'], ['0'] * 37)
        self.assertEqual(state['red'], [True] + [False] * 11)
        page.js('for (let n = 1; n <= 37; ++n) document.getElementById("Edit" + n)'
                '.setSelectionRange(1, 1)')
        self.assertEqual(page.click('Button26'), [])
        self.assertEqual(page.state()['red'], [True] + [False] * 11)
        # Not even rewritten: each caret stays where it was.
        self.assertEqual(page.js('return Array.from({length: 37}, (_, i) => '
                                 'document.getElementById("Edit" + (i + 1)).selectionStart)'),
                         [1] * 37)


class DecimalCommaTest(BrowserTest):
    """A browser in Ukrainian: its language's decimal separator is a comma."""
    language = 'uk'

    def test_the_browser_speaks_ukrainian(self):
        self.assertTrue(self.page.js('return navigator.language').startswith('uk'))

    def test_the_worked_example_computes_with_commas(self):
        self.assertEqual(type_the_example(self.page), [])
        self.assertEqual(self.page.click('Button1'), [])
        self.assertEqual(self.page.texts(13, 37), [t.replace('.', ',') for t in EXAMPLE_RESULTS])

    def test_the_error_box_keeps_its_ok_as_the_window_does(self):
        self.page.mouse_click('Button1')
        self.assertEqual(self.page.settle()['message'], 'Invalid floating point operation.')
        self.assertEqual(self.page.element('errorOk').text, 'OK')
        self.page.close_box()

    def test_counts_read_and_step_with_the_comma(self):
        page = self.page
        self.assertEqual(page.type('2.5'), [not_a_number('2.'), not_a_number('2.5')])
        self.assertEqual(page.type_into(1, '2,50'), [])
        self.assertEqual(page.click('Button5'), [])
        self.assertEqual(page.texts(1, 1), ['3,5'])
        self.assertEqual(page.type_into(4, '1.5'), [not_a_number('1.'), not_a_number('1.5')])
        self.assertEqual(page.click('Button1'), [not_a_number('1.5')])


if __name__ == '__main__':
    main()
