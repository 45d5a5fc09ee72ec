#!/usr/bin/python3
"""The paste of the pupils' grades on the page: Ctrl+Shift+V and the menu's first item, the
clipboard read where the browser lets the page read it, else a place to paste it; the preview
of what was read; OK writing the twelve counts as typing them would, Cancel nothing; a text
with no marks told so. The heading's «Учнів у класі» after a paste is report_print_test.py's."""
import pathlib
import re

from selenium.webdriver.common.keys import Keys

from page_testing import BrowserTest, main, needs, not_a_number

SOURCE = pathlib.Path(__file__).resolve().parents[2]

# A class journal's page as a teacher copies it: the dates above, a «№» column, the names, an
# earlier lesson's marks and the test's, «н» for a pupil away, empty cells, an empty row, and a
# pupil with no mark at all. The test's grades are the worked example's class but for two
# pupils away: 28 wrote, 30 on the roll.
HEADER = '№\tПрізвище, ім’я\t05.03\t12.03'
TEST_GRADES = [3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 10, 10, 10,
               11, 11, 12]
NAMES = ['Бондаренко Олена', 'Кравчук Андрій', 'Шевченко Марія', 'Ткаченко Іван',
         'Коваленко Софія', 'Мельник Богдан', "Лук'яненко Дарина"]


def journal():
    rows = [HEADER]
    for n, grade in enumerate(TEST_GRADES, start=1):
        earlier = ['', '9', 'н', '11'][n % 4]
        rows.append(f'{n}\t{NAMES[n % len(NAMES)]}\t{earlier}\t{grade}')
    rows += ['29\tПавленко Юрій\t8\tн', '30\tГнатюк Ольга\t\tН', '\t\t\t',
             '31\tНовенька Злата\t\t']
    return '\r\n'.join(rows) + '\r\n'


JOURNAL = journal()
JOURNAL_COUNTS = ['0', '0', '1', '2', '3', '4', '5', '4', '3', '3', '2', '1']
JOURNAL_PREVIEW = {
    'title': 'Вставити оцінки учнів',
    'intro': 'Прочитано учнів: 30. «Гаразд» запише кількість учнів з кожною оцінкою в поля '
             'балів.',
    'grades': ['Бал', *map(str, range(1, 13))],
    'counts': ['Учнів', *JOURNAL_COUNTS],
    'absent': 'Відсутні: 2',
    # The line quoted with its cells apart by spaces.
    'skipped': 'Пропущено рядків без оцінки: 2, перший: «' + HEADER.replace('\t', ' ') + '»',
}

NO_TEXT = ('У буфері обміну немає тексту: скопіюйте оцінки учнів з журналу чи таблиці й '
           'спробуйте знову.')
NO_MARKS = ('У скопійованому тексті немає оцінок учнів: жодної оцінки від 1 до 12 і жодної '
            'позначки відсутності («н», «н/а», «нз», «відс.»). Нічого не вставлено.')

# In the page: the paste's dialog and the information box as the user sees them.
_SHOWN = '''
const paste = document.getElementById('pasteBox');
const notice = document.getElementById('noticeBox');
const shown = (id) => !document.getElementById(id).hidden;
const text = (id) => document.getElementById(id).textContent;
const row = (n) => Array.from(document.querySelectorAll('#pasteTable tr')[n].children,
                              (cell) => [cell.tagName, cell.getAttribute('scope'),
                                         cell.textContent]);
return {
    paste: paste.open, notice: notice.open, modal: paste.matches(':modal'),
    focus: document.activeElement.id || document.activeElement.tagName,
    entry: paste.open && shown('pasteEntry'), preview: paste.open && shown('pastePreview'),
    title: text('pasteTitle'), intro: text('pasteIntro'), rows: [row(0), row(1)],
    absent: text('pasteAbsent'), skipped: shown('pasteSkipped') ? text('pasteSkipped') : null,
    described: paste.getAttribute('aria-describedby'),
    noticeTitle: text('noticeTitle'), noticeMessage: text('noticeMessage'),
};'''

# In the page: waits until the paste's dialog, the information box or an error box is open,
# or the model is idle with none of them; which are open then.
_OPENED = '''
const done = arguments[arguments.length - 1];
const ids = ['pasteBox', 'noticeBox', 'errorBox'];
const open = () => ids.filter((id) => document.getElementById(id).open);
let answered = false;
const answer = () => {
    if (answered) return;
    answered = true;
    watch.disconnect();
    done(open());
};
const watch = new MutationObserver(() => { if (open().length) answer(); });
for (const id of ids)
    watch.observe(document.getElementById(id), {attributes: true, attributeFilter: ['open']});
if (open().length) answer();
// The command holds the model's queue until its dialogs are closed.
window.balohrafIdle().then(answer);'''

# In the page: whether the page took the last key from the browser.
_WATCH_KEYS = '''
window.balohrafKeyTaken = null;
window.addEventListener('keydown', (event) => {
    window.balohrafKeyTaken = event.defaultPrevented;
});'''


def counts_typed(before):
    """The steps of typing the journal's counts over `before` (field: text), field by field,
    each field whose text it changes."""
    texts = {g: before.get(g, '0') for g in range(1, 13)}
    return [('change', g, count) for g, count in enumerate(JOURNAL_COUNTS, start=1)
            if texts[g] != count]


class PasteSession:
    """What the paste's tests do on the page."""

    def shown(self):
        return self.page.js(_SHOWN)

    def opened(self):
        return self.page.js_async(_OPENED)

    def ask_for_paste(self, owner='Edit1'):
        """Ctrl+Shift+V with the focus on `owner`; what opened."""
        self.page.js('document.getElementById(arguments[0]).focus()', owner)
        self.page.shortcut(Keys.CONTROL, Keys.SHIFT, 'v')
        return self.opened()

    def paste_by_the_dialog(self, text, owner='Edit1'):
        """The text copied, Ctrl+Shift+V with the focus on `owner`, and the text pasted by Ctrl+V
        into the dialog's place to paste (the copy comes first: WebKit copies nothing while the
        focus is in an empty text area); what is open then."""
        self.page.copy_by_gesture(text)
        self.assertEqual(self.ask_for_paste(owner), ['pasteBox'])
        self.assertEqual(self.page.js('return document.activeElement.id'), 'pasteText')
        self.page.chord(Keys.CONTROL, 'v')
        return self.opened()

    def expect_journal_preview(self):
        shown = self.shown()
        self.assertEqual((shown['paste'], shown['modal'], shown['preview'], shown['entry']),
                         (True, True, True, False))
        self.assertEqual(shown['focus'], 'pasteOk')
        self.assertEqual(shown['described'], 'pasteIntro')
        self.assertEqual({'title': shown['title'], 'intro': shown['intro'],
                          'grades': [cell[2] for cell in shown['rows'][0]],
                          'counts': [cell[2] for cell in shown['rows'][1]],
                          'absent': shown['absent'], 'skipped': shown['skipped']},
                         JOURNAL_PREVIEW)
        # Each figure under its grade's header, each row under its caption.
        self.assertEqual([cell[:2] for cell in shown['rows'][0]],
                         [['TH', 'row']] + [['TH', 'col']] * 12)
        self.assertEqual([cell[:2] for cell in shown['rows'][1]],
                         [['TH', 'row']] + [['TD', None]] * 12)


class PasteTest(PasteSession, BrowserTest):
    """The page where the browser refuses it the clipboard: the teacher pastes into the
    dialog's place to paste (the way in Firefox and WebKit when their Paste button is not
    pressed, and in Chromium without the permission)."""

    def setUp(self):
        super().setUp()
        self.page.refuse_clipboard_reads()
        self.page.js(_WATCH_KEYS)

    def test_ctrl_shift_v_and_the_menu_open_the_place_to_paste_anywhere(self):
        page = self.page

        def by_menu(owner):
            page.js('document.getElementById(arguments[0]).focus()', owner)
            page.right_click_at(*page.js(
                'const b = document.getElementById("Label1").getBoundingClientRect();'
                'return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]'))
            page.mouse_click('menuPasteGrades')
            return self.opened()

        # Compute disabled by a count below zero leaves the paste as it is.
        setups = [('the counts as loaded', []), ('Compute disabled', [('change', 2, '-1')])]
        for setup, steps in setups:
            for way, ask in (('Ctrl+Shift+V', self.ask_for_paste), ('the menu', by_menu)):
                for owner in ('Edit1', 'Edit20', 'Button14', 'Button26'):
                    with self.subTest(setup, way=way, owner=owner):
                        page.open()
                        page.refuse_clipboard_reads()
                        page.js(_WATCH_KEYS)
                        page.run(steps)
                        before = page.state()
                        self.assertEqual(ask(owner), ['pasteBox'])
                        if way == 'Ctrl+Shift+V':
                            # Not the browser's paste as plain text, in a field too.
                            self.assertTrue(page.js('return window.balohrafKeyTaken'))
                        shown = self.shown()
                        self.assertEqual(
                            (shown['modal'], shown['entry'], shown['preview'], shown['focus']),
                            (True, True, False, 'pasteText'))
                        self.assertEqual(page.element('pasteBox').aria_role, 'dialog')
                        self.assertEqual(page.element('pasteBox').accessible_name,
                                         'Вставити оцінки учнів')
                        self.assertEqual(page.element('pasteText').accessible_name,
                                         'Вставте сюди оцінки учнів (Ctrl+V):')
                        page.keys(Keys.ESCAPE)
                        self.assertEqual(self.opened(), [])
                        self.assertEqual(page.js('return document.activeElement.id'), owner)
                        self.assertEqual(page.state(), before)

    def test_a_journal_pasted_is_previewed_and_ok_writes_the_twelve_counts(self):
        for how in ('OK', 'Enter'):
            with self.subTest(how):
                self.page.open()
                self.page.refuse_clipboard_reads()
                before = self.page.state()
                self.assertEqual(self.paste_by_the_dialog(JOURNAL, 'Edit7'), ['pasteBox'])
                self.expect_journal_preview()
                if how == 'OK':
                    self.page.mouse_click('pasteOk')
                else:
                    self.page.keys(Keys.ENTER)
                self.assertEqual(self.page.drain(), [])
                self.assertEqual(self.opened(), [])
                state = self.page.state()
                self.assertEqual(state['texts'][:12], JOURNAL_COUNTS)
                self.assertEqual(state['texts'][12:], before['texts'][12:])
                self.assertEqual(state['red'], [False] * 12)
                self.assertTrue(state['computeEnabled'])
                self.assertEqual(self.page.js('return document.activeElement.id'), 'Edit7')

    def test_cancel_and_escape_write_nothing(self):
        typed = [('change', 3, '9'), ('change', 5, 'x')]
        for how in ('Cancel', 'Escape'):
            with self.subTest(how):
                self.page.open()
                self.page.refuse_clipboard_reads()
                self.assertEqual(sum(self.page.run(typed), []), [not_a_number('x')])
                before = self.page.state()
                self.paste_by_the_dialog(JOURNAL, 'Button26')
                self.assertTrue(self.shown()['preview'])
                if how == 'Cancel':
                    self.page.mouse_click('pasteCancel')
                else:
                    self.page.keys(Keys.ESCAPE)
                self.assertEqual(self.opened(), [])
                self.assertEqual(self.page.drain(), [])
                self.assertEqual(self.page.state(), before)
                self.assertEqual(self.page.js('return document.activeElement.id'), 'Button26')

    def test_ok_writes_as_typing_the_counts_would_with_the_same_boxes(self):
        cases = [
            # (what the fields held, as typed before; whether a later check shows a box)
            ('a count that is no number', {5: 'x'}, True),
            ('a count below zero, Compute disabled', {2: '-1', 9: '3'}, False),
            ('two counts no number, one already the journal\'s', {1: 'a', 7: '5', 12: 'b'},
             True),
            ('the journal\'s counts already', dict(enumerate(JOURNAL_COUNTS, start=1)), False),
        ]
        for name, held, boxes in cases:
            with self.subTest(name):
                # Typed: the journal's counts field by field.
                self.page.open()
                self.page.run([('change', g, text) for g, text in held.items()])
                typed_boxes = sum(self.page.run(counts_typed(held)), [])
                typed = self.page.state()
                # Pasted.
                self.page.open()
                self.page.refuse_clipboard_reads()
                self.page.run([('change', g, text) for g, text in held.items()])
                self.paste_by_the_dialog(JOURNAL, 'Button1')
                self.page.mouse_click('pasteOk')
                self.assertEqual(bool(typed_boxes), boxes, typed_boxes)
                self.assertEqual(self.page.drain(), typed_boxes)
                self.assertEqual(self.page.state(), typed)

    def test_a_text_with_no_marks_says_so_and_writes_nothing(self):
        cases = [
            ('names and dates alone', 'Іваненко Іван\t05.03\nПетренко Ганна\t12.03\n', NO_MARKS),
            ('numbers outside the scale', '0\n13\n7.5\n', NO_MARKS),
            ('blank lines', '\t\t\n  \n', NO_TEXT),
        ]
        for name, text, message in cases:
            for closer in ('OK', 'Enter', 'Escape'):
                with self.subTest(name, closer=closer):
                    self.page.open()
                    self.page.refuse_clipboard_reads()
                    self.page.run([('change', 4, '2')])
                    before = self.page.state()
                    self.assertEqual(self.paste_by_the_dialog(text, 'Edit4'), ['noticeBox'])
                    shown = self.shown()
                    self.assertEqual((shown['paste'], shown['focus']), (False, 'noticeOk'))
                    self.assertEqual((shown['noticeTitle'], shown['noticeMessage']),
                                     ('balohraf', message))
                    self.assertEqual(self.page.element('noticeBox').aria_role, 'dialog')
                    self.assertEqual(self.page.element('noticeBox').accessible_name, 'balohraf')
                    if closer == 'OK':
                        self.page.mouse_click('noticeOk')
                    else:
                        self.page.keys(Keys.ENTER if closer == 'Enter' else Keys.ESCAPE)
                    self.assertEqual(self.opened(), [])
                    self.assertEqual(self.page.state(), before)
                    self.assertEqual(self.page.js('return document.activeElement.id'), 'Edit4')

    def test_ok_on_the_place_to_paste_reads_what_was_typed_there(self):
        self.ask_for_paste()
        self.page.keys('7', Keys.ENTER, '9', Keys.ENTER, '9')
        self.page.mouse_click('pasteOk')
        shown = self.shown()
        self.assertTrue(shown['preview'])
        self.assertEqual(shown['rows'][1][1:], [['TD', None, c] for c in
                                                '0 0 0 0 0 0 1 0 2 0 0 0'.split()])
        self.assertEqual(shown['absent'], 'Відсутні: 0')
        self.page.mouse_click('pasteOk')
        self.assertEqual(self.page.drain(), [])
        self.assertEqual(self.page.texts(7, 9), ['1', '0', '2'])
        # And nothing typed: the box that says so.
        self.ask_for_paste()
        self.page.mouse_click('pasteOk')
        self.assertEqual(self.opened(), ['noticeBox'])
        self.assertEqual(self.shown()['noticeMessage'], NO_TEXT)

    def test_no_shortcut_reaches_the_form_behind_the_dialog(self):
        self.ask_for_paste('Button26')
        for key in (Keys.F1, 'p'):
            if key == 'p':
                self.page.shortcut(Keys.CONTROL, key)
            else:
                self.page.keys(key)
            self.assertEqual(self.opened(), ['pasteBox'])
        self.assertFalse(self.page.js('return document.getElementById("helpBox").open'))

    def test_the_dialogs_texts_are_the_cores(self):
        # The title is the core's, and the menu's item without its ellipsis.
        title = re.search(r'kPasteTitle = "([^"]+)"',
                          (SOURCE / 'form' / 'grade_paste.h').read_text()).group(1)
        self.assertEqual(self.shown()['title'], title)
        self.assertEqual(self.page.js('return document.querySelector('
                                      '"#menuPasteGrades .menuText").textContent'), title + '…')
        self.assertEqual(self.page.js('return [...document.querySelectorAll('
                                      '"#pasteButtons button")].map((b) => b.textContent)'),
                         ['Гаразд', 'Скасувати'])


@needs('clipboard_read')
class PasteClipboardTest(PasteSession, BrowserTest):
    """The clipboard read by the page itself, as Chromium does with the user's permission and
    Firefox once its Paste button is pressed (its test profile presses it): the preview at
    once."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.grant_clipboard()

    def test_the_journal_on_the_clipboard_is_previewed_at_once(self):
        for owner in ('Edit3', 'Edit30', 'Button26'):
            with self.subTest(owner):
                self.page.open()
                self.page.copy_by_gesture(JOURNAL)
                self.assertEqual(self.ask_for_paste(owner), ['pasteBox'])
                self.expect_journal_preview()
                self.page.keys(Keys.ENTER)
                self.assertEqual(self.page.drain(), [])
                self.assertEqual(self.page.texts(1, 12), JOURNAL_COUNTS)
                self.assertEqual(self.page.js('return document.activeElement.id'), owner)

    def test_a_clipboard_with_no_marks_says_so_at_once_and_writes_nothing(self):
        for text, message in (('Іваненко\nПетренко\n', NO_MARKS), ('', NO_TEXT)):
            with self.subTest(text):
                self.page.open()
                self.page.copy_by_gesture(text)
                before = self.page.state()
                self.assertEqual(self.ask_for_paste('Edit2'), ['noticeBox'])
                self.assertEqual(self.shown()['noticeMessage'], message)
                self.page.mouse_click('noticeOk')
                self.assertEqual(self.opened(), [])
                self.assertEqual(self.page.state(), before)


if __name__ == '__main__':
    main()
