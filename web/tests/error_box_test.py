#!/usr/bin/python3
"""The error box and the focus: the box's caption, icon, plain text and one button, how it
closes and where the focus and the caret go back to; the focus order and its selections."""
import pathlib
import shutil
import tempfile

from selenium.webdriver.common.keys import Keys

from page_testing import SETTINGS, BrowserTest, main, not_a_number

_FOCUS = '''
const e = document.activeElement;
return e.tagName === 'INPUT' ? [e.id, e.selectionStart, e.selectionEnd, e.value.length]
                             : [e.id];'''

# Changes a field's text as a paste does, without waiting for the model.
_PASTE = '''
const field = document.getElementById(arguments[0]);
field.value = arguments[1];
field.dispatchEvent(new Event('input', {bubbles: true}));'''


class ErrorBoxTest(BrowserTest):

    def focus(self):
        return self.page.js(_FOCUS)

    def test_the_box_shows_the_title_the_icon_the_plain_text_and_one_ok(self):
        page = self.page
        page.js(_PASTE, 'Edit3', '<b>1</b>')
        box = page.settle()
        self.assertEqual(box, {'title': 'balohraf',
                               'message': not_a_number('<b>1</b>')})
        shown = page.js('''
            const box = document.getElementById('errorBox');
            const rect = (e) => { const b = e.getBoundingClientRect();
                                  return [b.left, b.top, b.width, b.height]; };
            const icon = document.getElementById('errorIcon');
            return {modal: box.matches(':modal'), box: rect(box),
                    title: rect(document.getElementById('errorTitle')),
                    icon: rect(icon), iconShown: getComputedStyle(icon).display !== 'none',
                    markup: document.getElementById('errorMessage').children.length,
                    buttons: Array.from(box.querySelectorAll('button, input, [role=button]'),
                                        (b) => b.textContent),
                    focus: document.activeElement.id};''')
        self.assertTrue(shown['modal'])
        self.assertEqual(shown['markup'], 0)  # the markup is shown as text
        self.assertEqual(shown['buttons'], ['OK'])
        self.assertEqual(shown['focus'], 'errorOk')
        # The caption runs along the box's top; the icon is inside the box below it.
        left, top, width, height = shown['box']
        self.assertLessEqual(shown['title'][1] - top, 2)
        self.assertGreater(shown['title'][2], width / 2)
        icon = shown['icon']
        self.assertTrue(shown['iconShown'])
        self.assertEqual(icon[2:], [32, 32])
        self.assertGreaterEqual(icon[1], shown['title'][1] + shown['title'][3])
        self.assertLessEqual(icon[0] + icon[2], left + width)
        self.assertLessEqual(icon[1] + icon[3], top + height)
        self.assertEqual(page.element('errorIcon').aria_role, 'image')
        self.assertTrue(page.element('errorIcon').accessible_name)
        self.assertEqual(page.element('errorBox').aria_role, 'dialog')
        self.assertEqual(page.element('errorBox').accessible_name, 'balohraf')

        # The page behind takes no input while the box is open: Reset does not run.
        page.mouse_click('Button26')
        self.assertIsNotNone(page.settle())
        page.close_box()
        self.assertIsNone(page.settle())
        self.assertEqual(page.texts(3, 3), ['<b>1</b>'])

    def test_ok_enter_and_escape_close_it_and_the_next_keys_land_in_the_field(self):
        for how in ('ok', 'enter', 'escape'):
            with self.subTest(how):
                page = self.page
                page.open()
                # Edit1 starts with its "0" selected: "-" replaces it and is not a number.
                page.keys('-')
                self.assertEqual(page.settle()['message'], not_a_number('-'))
                page.close_box(how)
                self.assertIsNone(page.settle())
                self.assertFalse(page.js('return document.getElementById("errorBox").open'))
                self.assertEqual(self.focus(), ['Edit1', 1, 1, 1])
                page.keys('1')
                self.assertIsNone(page.settle())
                self.assertEqual(page.texts(1, 1), ['-1'])
                self.assertTrue(page.state()['red'][0])

                # A caret in the middle of a text comes back there.
                self.assertEqual(page.type_into(2, '12'), [])
                page.keys(Keys.END, Keys.LEFT, 'x')
                self.assertEqual(page.settle()['message'], not_a_number('1x2'))
                page.close_box(how)
                self.assertIsNone(page.settle())
                self.assertEqual(self.focus(), ['Edit2', 2, 2, 3])
                page.keys(Keys.BACKSPACE)
                self.assertIsNone(page.settle())
                self.assertEqual(page.texts(2, 2), ['12'])

    def test_after_a_buttons_box_the_focus_is_back_on_the_button(self):
        page = self.page
        page.run([('change', 4, 'abc')])
        page.mouse_click('Button7')  # "+1" of grade 4
        self.assertEqual(page.settle()['message'], not_a_number('abc'))
        page.close_box('enter')
        self.assertIsNone(page.settle())
        self.assertEqual(self.focus(), ['Button7'])

    def test_the_title_is_the_file_name_up_to_its_first_dot_in_lower_case_but_the_first(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix='balohraf-page-'))
        try:
            for name, title in (('GRADES.HTML', 'Grades'), ('Grade.Stats.html', 'Grade'),
                                ('mark.html', 'mark'), ('ОЦІНКИ.html', 'Оцінки')):
                with self.subTest(name):
                    copy = folder / name
                    shutil.copyfile(SETTINGS.page, copy)
                    self.page.open(copy)
                    self.page.mouse_click('Button1')
                    self.assertEqual(self.page.settle(), {
                        'title': title, 'message': 'Invalid floating point operation.'})
                    self.page.close_box()
        finally:
            shutil.rmtree(folder)


class FocusTest(BrowserTest):

    def focus(self):
        return self.page.js(_FOCUS)

    def test_edit1_has_the_focus_at_start_with_its_text_selected(self):
        self.assertEqual(self.focus(), ['Edit1', 0, 1, 1])

    def test_tab_walks_the_designed_order_and_selects_each_fields_whole_text(self):
        # Texts of different lengths, so that a whole selection shows.
        self.page.run([('change', n, str(10 ** (n % 4))) for n in range(1, 38)])
        self.page.js('document.getElementById("Edit1").focus();'
                     'document.getElementById("Edit1").setSelectionRange(0, 0)')
        expected = [f'Edit{n}' for n in range(2, 37)] + ['Button1', 'Edit37']
        expected += [f'Button{n}' for n in range(2, 27)]
        visited = []
        for _ in expected:
            self.page.keys(Keys.TAB)
            visited.append(self.focus())
        self.assertEqual([v[0] for v in visited], expected)
        for v in visited:
            if v[0].startswith('Edit'):
                with self.subTest(v[0]):
                    self.assertEqual(v[1:3], [0, v[3]])
        # Shift+Tab goes back the same way and selects too.
        self.page.chord(Keys.SHIFT, *[Keys.TAB] * 27)
        self.assertEqual(self.focus(), ['Edit36', 0, 1, 1])

    def test_a_click_into_a_field_does_not_select_its_text(self):
        self.page.run([('change', 14, '12345')])
        self.page.mouse_click('Edit14')
        focus = self.focus()
        self.assertEqual(focus[0], 'Edit14')
        self.assertEqual(focus[1], focus[2])


if __name__ == '__main__':
    main()
