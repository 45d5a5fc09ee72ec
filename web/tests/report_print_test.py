#!/usr/bin/python3
"""The report as the page prints it: the heading's dialog as the desktop asks it, what it
keeps between visits, and the printed page read back by poppler's tools (one A4 page of
vectors, every number with its caption, bars as high as their shares in their colours, and
the same words as the desktop's PDF of the same counts and heading).

The page is printed as the browser prints it to a file: in Chromium through the DevTools
protocol (Page.printToPDF), in Firefox through WebDriver BiDi (browsingContext.print).
WebKitGTK's WebDriver has no such command, so the printed page's checks are skipped there.

    report_print_test.py --pdfinfo PATH --pdfimages PATH --pdffonts PATH --pdftotext PATH
        --pdftoppm PATH [--desktop-writer PATH] --page ... (as page_testing)
"""
import argparse
import base64
import datetime
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

from selenium.webdriver.common.keys import Keys

from page_testing import (EXAMPLE_COUNTS, BrowserTest, main, needs, not_a_number,
                          test_tables)
from paste_test import JOURNAL, JOURNAL_COUNTS, PasteSession

TOOLS = argparse.Namespace()

# The heading the desktop's report tests give.
HEADING = ['Ліцей № 3', '7-А', 'Математика', '12.03.2026', 'О. П. Коваленко']
FIELDS = ['headingSchool', 'headingClass', 'headingSubject', 'headingDate', 'headingTeacher']
# «Учнів у класі», the line the page keeps for its life alone.
PUPILS = 'headingPupils'
STORAGE_KEY = 'balohraf.heading'

# The colours of the charts' bars: the grades' slate, then the four levels.
GRADE_BAR = (0x4D, 0x5B, 0x6B)
LEVEL_BARS = [(0xCC, 0x33, 0x11), (0xEE, 0x77, 0x33), (0x00, 0x77, 0xBB), (0x00, 0x99, 0x88)]
LEVEL_GRADES = [(1, 3), (4, 6), (7, 9), (10, 12)]


def run_tool(tool, *arguments, env=None):
    done = subprocess.run([tool, *arguments], capture_output=True, timeout=60, env=env)
    if done.returncode != 0:
        raise AssertionError(f'{tool}: {done.stderr.decode(errors="replace")}')
    return done.stdout


def words(pdf):
    """The page's text as pdftotext lays it out, as words."""
    return run_tool(TOOLS.pdftotext, '-layout', '-enc', 'UTF-8', str(pdf), '-').decode().split()


def text_lines(pdf):
    text = run_tool(TOOLS.pdftotext, '-layout', '-enc', 'UTF-8', str(pdf), '-').decode()
    return [line.split() for line in text.split('\n')]


def pdf_title(pdf):
    """The document's title, as pdfinfo reads it from the PDF's information."""
    info = run_tool(TOOLS.pdfinfo, '-enc', 'UTF-8', str(pdf)).decode()
    match = re.search(r'^Title:\s*(.*)$', info, re.M)
    return match.group(1).strip() if match else ''


def has_row(lines, row):
    return any(line[:len(row)] == row for line in lines)


def render(pdf):
    """The page at 100 pixels per inch, without smoothing, so that each filled area keeps its
    colour: (width, height, rows of RGB triples)."""
    data = run_tool(TOOLS.pdftoppm, '-r', '100', '-aa', 'no', '-aaVector', 'no', '-singlefile',
                    str(pdf))
    match = re.match(rb'P6\s+(\d+)\s+(\d+)\s+255\s', data)
    width, height = int(match.group(1)), int(match.group(2))
    pixels = data[match.end():]
    return width, height, [[tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])
                            for x in range(width)] for y in range(height)]


def is_colour(pixel, colour):
    return all(abs(a - b) <= 2 for a, b in zip(pixel, colour))


def bars(image, colour):
    """The upright areas of a colour, left to right: each [left, right, top, bottom], from the
    columns holding it side by side, the rows its tallest column spans."""
    width, height, rows = image
    found, in_bar = [], False
    for x in range(width):
        ys = [y for y in range(height) if is_colour(rows[y][x], colour)]
        if not ys:
            in_bar = False
            continue
        if not in_bar:
            found.append([x, x, ys[0], ys[-1]])
        bar = found[-1]
        bar[1] = x
        if ys[-1] - ys[0] > bar[3] - bar[2]:
            bar[2], bar[3] = ys[0], ys[-1]
        in_bar = True
    return found


def bar_height(bar):
    return bar[3] - bar[2] + 1


class ReportPage(BrowserTest):
    """The page with its browser's print dialog replaced by a record of its calls."""
    language = 'uk-UA'  # the desktop tests' decimal comma

    def setUp(self):
        super().setUp()
        self.page.js('window.balohrafPrinted = 0; window.print = () => {'
                     ' ++window.balohrafPrinted; window.balohrafPrintTitle = document.title; };'
                     'localStorage.clear();')
        self.files = tempfile.TemporaryDirectory(prefix='balohraf-report-')
        self.addCleanup(self.files.cleanup)

    def enter_counts(self, counts):
        self.assertEqual(sum(self.page.run([('change', g, c)
                                            for g, c in enumerate(counts, start=1)]), []), [])

    def start_printing(self):
        """Starts the report's command, as the menu's items and keys do; its outcome is kept in
        the page."""
        self.page.js('window.balohrafOutcome = undefined;'
                     'balohrafReport.print().then((printed) => { window.balohrafOutcome = printed; },'
                     '    (error) => { window.balohrafOutcome = String(error); });')

    def outcome(self):
        """Whether the command printed, once it is done, closing the error boxes it shows;
        their messages."""
        boxes = []
        while True:
            state = self.page.js_async('''
                const done = arguments[0];
                const box = document.getElementById('errorBox');
                const heading = document.getElementById('headingBox');
                const check = () => {
                    if (window.balohrafOutcome !== undefined)
                        return done({outcome: window.balohrafOutcome});
                    if (box.open) return done({box: document.getElementById('errorMessage')
                                                         .textContent});
                    if (heading.open) return done({heading: true});
                    requestAnimationFrame(check);
                };
                check();''')
            if 'box' in state:
                boxes.append(state['box'])
                self.page.close_box()
                continue
            return state, boxes

    def wait_for_heading(self):
        state, boxes = self.outcome()
        self.assertEqual(state, {'heading': True}, boxes)

    def heading_fields(self):
        return [self.page.js('return arguments[0].value', self.page.element(name))
                for name in FIELDS]

    def pupils_line(self):
        return self.page.js('return arguments[0].value', self.page.element(PUPILS))

    def fill_heading(self, lines):
        for name, line in zip(FIELDS, lines):
            self.page.js('arguments[0].value = arguments[1]', self.page.element(name), line)

    def print_report(self, counts, heading=HEADING, pupils=None):
        """The counts entered (None: as they are), the report's command, the heading given (and
        «Учнів у класі», unless None) and OK: the printed page as a PDF file."""
        self.caption = self.page.title()
        if counts is not None:
            self.enter_counts(counts)
        self.start_printing()
        self.wait_for_heading()
        self.fill_heading(heading)
        if pupils is not None:
            self.page.js('arguments[0].value = arguments[1]', self.page.element(PUPILS), pupils)
        self.page.mouse_click('headingOk')
        state, boxes = self.outcome()
        self.assertEqual((state, boxes), ({'outcome': True}, []))
        self.assertEqual(self.page.js('return window.balohrafPrinted'), 1)
        pdf = pathlib.Path(self.files.name) / 'page.pdf'
        pdf.write_bytes(base64.b64decode(self.page.print_pdf()))
        return pdf

    def stored(self):
        return self.page.js('return Object.fromEntries(Object.keys(localStorage).map('
                            '(key) => [key, localStorage.getItem(key)]))')


class HeadingTest(ReportPage):

    def test_it_asks_as_the_desktop_asks(self):
        self.enter_counts(EXAMPLE_COUNTS)
        self.start_printing()
        self.wait_for_heading()
        dialog = self.page.js('''
            const box = document.getElementById('headingBox');
            return {
                title: document.getElementById('headingTitle').textContent,
                note: document.getElementById('headingNote').textContent,
                labels: Array.from(box.querySelectorAll('label'),
                                   (l) => [l.textContent, l.htmlFor]),
                buttons: Array.from(box.querySelectorAll('button'), (b) => b.textContent),
                focus: document.activeElement.id,
                modal: box.matches(':modal'),
            };''')
        self.assertEqual(dialog, {
            'title': 'Заголовок звіту',
            'note': "Рядки заголовка звіту; кожен можна залишити порожнім. Програма "
                    "запам'ятає їх, крім дати й кількості учнів у класі, до наступного звіту.",
            'labels': [['Школа:', FIELDS[0]], ['Клас:', FIELDS[1]], ['Предмет:', FIELDS[2]],
                       ['Дата:', FIELDS[3]], ['Учитель:', FIELDS[4]],
                       ['Учнів у класі:', PUPILS]],
            'buttons': ['Гаразд', 'Скасувати'],
            'focus': FIELDS[0],
            'modal': True,
        })
        for name, spoken in zip(FIELDS + [PUPILS],
                                ['Школа', 'Клас', 'Предмет', 'Дата', 'Учитель', 'Учнів у класі']):
            self.assertEqual(self.page.element(name).accessible_name, spoken)
        self.assertEqual(self.heading_fields(),
                         ['', '', '', datetime.date.today().strftime('%d.%m.%Y'), ''])
        self.assertEqual(self.pupils_line(), '')

    def test_the_lines_but_the_date_are_kept_once_one_is_filled_in(self):
        today = datetime.date.today().strftime('%d.%m.%Y')
        cases = [
            # (what is typed, how each ends the dialog, what is kept, what the next one shows)
            ('all lines, OK', HEADING, 'ok',
             {'school': HEADING[0], 'class': HEADING[1], 'subject': HEADING[2],
              'teacher': HEADING[4]},
             HEADING[:3] + [today, HEADING[4]]),
            ('one line with spaces, Enter', ['', '  7-Б ', '', '', ''], 'enter',
             {'class': '7-Б'}, ['', '7-Б', '', today, '']),
            ('none, OK', ['', ' ', '', '01.09.2025', ''], 'ok', None, ['', '', '', today, '']),
            ('all lines, Cancel', HEADING, 'cancel', None, ['', '', '', today, '']),
            ('all lines, Escape', HEADING, 'escape', None, ['', '', '', today, '']),
        ]
        for name, typed, how, kept, shown in cases:
            with self.subTest(name):
                self.page.open()
                self.page.js('localStorage.clear(); window.print = () => {};')
                self.enter_counts(EXAMPLE_COUNTS)
                self.start_printing()
                self.wait_for_heading()
                self.fill_heading(typed)
                if how == 'ok':
                    self.page.mouse_click('headingOk')
                elif how == 'cancel':
                    self.page.mouse_click('headingCancel')
                else:
                    self.page.js('arguments[0].focus()', self.page.element(FIELDS[2]))
                    self.page.close_box(how)
                state, _ = self.outcome()
                self.assertEqual(state['outcome'], how in ('ok', 'enter'))
                expected = {} if kept is None else {STORAGE_KEY: kept}
                self.assertEqual({key: json.loads(value) for key, value in self.stored().items()},
                                 expected)
                # The next visit's dialog.
                self.page.open()
                self.enter_counts(EXAMPLE_COUNTS)
                self.start_printing()
                self.wait_for_heading()
                self.assertEqual(self.heading_fields(), shown)

    def test_it_prints_under_the_reports_title_and_gives_the_page_its_own_back(self):
        caption = self.page.title()
        self.enter_counts(EXAMPLE_COUNTS)
        self.start_printing()
        self.wait_for_heading()
        self.fill_heading(HEADING)
        self.page.mouse_click('headingOk')
        state, boxes = self.outcome()
        self.assertEqual((state, boxes), ({'outcome': True}, []))
        # The report's own title, as the model lays it out: its drawing is labelled with it.
        title = self.page.js('return document.querySelector("#report > svg")'
                             '.getAttribute("aria-label")')
        self.assertTrue(title)
        self.assertNotEqual(title, caption)
        self.assertEqual(self.page.js('return window.balohrafPrintTitle'), title)
        self.assertEqual(self.page.title(), caption)
        # Printed from the browser's own menu, the last report is titled the same.
        self.assertEqual(self.page.js('''
            window.dispatchEvent(new Event('beforeprint'));
            const printing = document.title;
            window.dispatchEvent(new Event('afterprint'));
            return [printing, document.title];'''), [title, caption])

    def test_emptied_lines_are_forgotten(self):
        self.page.js(f'localStorage.setItem("{STORAGE_KEY}", arguments[0])',
                     json.dumps({'school': HEADING[0], 'teacher': HEADING[4]}))
        self.enter_counts(EXAMPLE_COUNTS)
        self.start_printing()
        self.wait_for_heading()
        self.assertEqual(self.heading_fields()[0], HEADING[0])
        self.fill_heading(['', '', '', '', ''])
        self.page.mouse_click('headingOk')
        self.outcome()
        self.assertEqual(self.stored(), {})

    def test_kept_lines_are_cut_as_the_desktop_cuts_them(self):
        long = 'ї' * 299
        cases = [
            # (the kept line, the line the dialog shows)
            ('7-А', '7-А'),
            (long + 'ab', long + 'a'),
            (long + '𝔸', long),  # the character across the limit goes whole
            (long[1:] + '𝔸b', long[1:] + '𝔸'),
            ('', ''),
        ]
        for kept, shown in cases:
            with self.subTest(len(kept)):
                self.page.open()
                self.page.js(f'localStorage.setItem("{STORAGE_KEY}", arguments[0])',
                             json.dumps({'class': kept, 'date': '01.01.2000'}))
                self.enter_counts(EXAMPLE_COUNTS)
                self.start_printing()
                self.wait_for_heading()
                self.assertEqual(self.heading_fields()[1:4],
                                 [shown, '', datetime.date.today().strftime('%d.%m.%Y')])

    def test_no_report_comes_of_counts_compute_cannot_take(self):
        cases = [
            ('a count not a number', {4: 'x'}, [not_a_number('x')]),
            ('every count zero', {}, ['Invalid floating point operation.']),
            ('a count below zero', {3: '-1'}, []),
        ]
        for name, changed, messages in cases:
            with self.subTest(name):
                self.page.open()
                self.page.js('window.balohrafPrinted = 0; window.print = () => {'
                             ' ++window.balohrafPrinted; };')
                self.page.run([('change', g, text) for g, text in changed.items()])
                self.start_printing()
                state, boxes = self.outcome()
                self.assertEqual((state, boxes), ({'outcome': False}, messages))
                self.assertEqual(self.page.js('return window.balohrafPrinted'), 0)
                self.assertEqual(self.stored(), {})


# In the page: the heading dialog's «Учнів у класі» line and what it says under it.
_PUPILS = '''
const line = document.getElementById('headingPupils');
const problem = document.getElementById('headingPupilsProblem');
return {open: document.getElementById('headingBox').open, value: line.value,
        problem: problem.hidden ? null : problem.textContent, role: problem.getAttribute('role'),
        invalid: line.getAttribute('aria-invalid'),
        described: line.getAttribute('aria-describedby'),
        focus: [document.activeElement.id, document.activeElement.selectionStart,
                document.activeElement.selectionEnd]};'''


class PupilsInClassTest(PasteSession, ReportPage):
    """«Учнів у класі»: the last line of the heading, starting from the pupils a paste read,
    the last given kept for the page's life and never stored; one the report cannot take keeps
    the dialog open."""

    def pupils(self):
        return self.page.js(_PUPILS)

    def paste_the_journal(self):
        self.page.refuse_clipboard_reads()
        self.assertEqual(self.paste_by_the_dialog(JOURNAL), ['pasteBox'])
        self.page.mouse_click('pasteOk')
        self.assertEqual(self.page.drain(), [])
        self.assertEqual(self.page.texts(1, 12), JOURNAL_COUNTS)

    def ask(self):
        self.start_printing()
        self.wait_for_heading()
        return self.pupils()['value']

    def answer(self, how, pupils=None):
        if pupils is not None:
            self.page.js('arguments[0].value = arguments[1]', self.page.element(PUPILS), pupils)
        self.page.mouse_click('headingOk' if how == 'ok' else 'headingCancel')
        state, boxes = self.outcome()
        self.assertEqual((state, boxes), ({'outcome': how == 'ok'}, []))

    def test_it_starts_from_the_pupils_pasted_and_keeps_the_last_given_for_the_pages_life(self):
        self.enter_counts(EXAMPLE_COUNTS)
        self.assertEqual(self.ask(), '')
        self.answer('cancel')
        self.paste_the_journal()
        self.assertEqual(self.ask(), '30')
        self.fill_heading(HEADING)
        self.answer('ok', ' 31 ')
        self.assertEqual(self.ask(), '31')
        self.answer('cancel', '40')
        self.assertEqual(self.ask(), '31')
        self.answer('ok')
        # A paste again: its pupils.
        self.paste_the_journal()
        self.assertEqual(self.ask(), '30')
        self.answer('ok')
        self.assertEqual(self.page.js('return window.balohrafPrinted'), 3)
        # Stored: the four lines alone, as ever.
        self.assertEqual({key: json.loads(value) for key, value in self.stored().items()},
                         {STORAGE_KEY: {'school': HEADING[0], 'class': HEADING[1],
                                        'subject': HEADING[2], 'teacher': HEADING[4]}})
        self.page.open()
        self.enter_counts(JOURNAL_COUNTS)
        self.assertEqual(self.ask(), '')

    def test_a_line_the_report_cannot_take_keeps_the_dialog_open_and_says_why(self):
        problem = 'Учнів у класі має бути число, не менше, ніж писали роботу (30).'
        cases = [('fewer than wrote', '29'), ('no number', 'тридцять'), ('below zero', '-1'),
                 ('a number and more', '30 учнів')]
        for name, given in cases:
            for how in ('OK', 'Enter'):
                with self.subTest(name, how=how):
                    self.page.open()
                    self.page.js('window.balohrafPrinted = 0; window.print = () => {'
                                 ' ++window.balohrafPrinted; }; localStorage.clear();')
                    self.enter_counts(EXAMPLE_COUNTS)
                    self.ask()
                    self.page.js('arguments[0].value = arguments[1]',
                                 self.page.element(PUPILS), given)
                    if how == 'OK':
                        self.page.mouse_click('headingOk')
                    else:
                        self.page.js('arguments[0].focus()', self.page.element(FIELDS[0]))
                        self.page.keys(Keys.ENTER)
                    shown = self.pupils()
                    self.assertEqual(shown, {
                        'open': True, 'value': given, 'problem': problem, 'role': 'alert',
                        'invalid': 'true', 'described': 'headingPupilsProblem',
                        'focus': [PUPILS, 0, len(given)]})
                    self.assertEqual(self.page.element(PUPILS).accessible_name,
                                     'Учнів у класі')
                    self.assertEqual(self.page.js('return window.balohrafPrinted'), 0)
                    # Put right, it prints; the next dialog says nothing under the line.
                    self.answer('ok', '30')
                    self.assertEqual(self.page.js('return window.balohrafPrinted'), 1)
                    self.ask()
                    self.assertEqual(self.pupils()['problem'], None)
                    self.assertEqual(self.pupils()['invalid'], None)
                    self.answer('cancel')


@needs('print')
class PrintedPageTest(PasteSession, ReportPage):

    def test_it_is_one_a4_page_of_vectors_in_the_pages_faces_alone(self):
        pdf = self.print_report(EXAMPLE_COUNTS)
        info = run_tool(TOOLS.pdfinfo, str(pdf)).decode()
        self.assertRegex(info, re.compile(r'^Pages:\s+1$', re.M))
        self.assertRegex(info, re.compile(r'^Page size:.*\(A4\)$', re.M))
        # The header of the list alone: no picture on the page.
        images = run_tool(TOOLS.pdfimages, '-list', str(pdf)).decode().splitlines()
        self.assertEqual(len(images), 2, images)
        # name, type, encoding, emb, sub, uni, object, generation: Noto Sans, embedded, and
        # no glyph drawn as a picture or taken from another face. Firefox's PDF may hold a
        # face in more than one subset.
        fonts = run_tool(TOOLS.pdffonts, str(pdf)).decode().splitlines()[2:]
        self.assertEqual(sorted({line.split()[0].split('+')[-1] for line in fonts}),
                         ['NotoSans-Bold', 'NotoSans-Regular'])
        for line in fonts:
            self.assertEqual(line.split()[-5], 'yes', line)
            self.assertNotIn('Type 3', line)

    @needs('pdf_title')
    def test_it_is_titled_as_the_desktops(self):
        pdf = self.print_report(EXAMPLE_COUNTS)
        title = pdf_title(pdf)
        # The page's first line is the report's title.
        self.assertEqual(title, ' '.join(next(line for line in text_lines(pdf) if line)))
        self.assertEqual(self.page.title(), self.caption)
        if TOOLS.desktop_writer:
            self.assertEqual(title, pdf_title(self.desktop_pdf()))

    @needs('print_media')
    def test_it_is_shown_in_print_alone(self):
        self.print_report(EXAMPLE_COUNTS)
        shown = '''return ['client', 'report'].map((id) =>
            getComputedStyle(document.getElementById(id)).display !== 'none');'''
        self.assertEqual(self.page.js(shown), [True, False])
        self.page.emulate_print_media(True)
        try:
            self.assertEqual(self.page.js(shown), [False, True])
        finally:
            self.page.emulate_print_media(False)

    def test_its_text_holds_every_number_with_its_caption(self):
        lines = text_lines(self.print_report(EXAMPLE_COUNTS))
        _, results = test_tables.worked_example()
        text = {key: value.replace('.', ',') for _, key, value in results}

        def level(grades, which):
            return [grades, text[f'level_count_{which}'], text[f'level_share_{which}']]
        rows = [
            ['Бал', *map(str, range(1, 13))],
            ['Кількість', 'учнів', *EXAMPLE_COUNTS],
            ['Відсотки', *[text[f'grade_share_{g}'] for g in range(1, 13)]],
            ['Початковий', *level('1–3', 'initial')],
            ['Середній', *level('4–6', 'middle')],
            ['Достатній', *level('7–9', 'sufficient')],
            ['Високий', *level('10–12', 'high')],
            ['Писали', 'роботу', '(учнів)', text['pupil_total']],
            ['Середній', 'бал', text['mean_grade']],
            ['Коефіцієнт', 'результативності', text['result_coefficient']],
            ['Коефіцієнт', 'навченості', text['learning_coefficient']],
            ['Коефіцієнт', 'якості', text['quality_coefficient']],
            ['Школа:', *HEADING[0].split()],
            ['Клас:', HEADING[1], 'Предмет:', HEADING[2]],
            ['Дата:', HEADING[3], 'Учитель:', *HEADING[4].split()],
        ]
        for row in rows:
            self.assertTrue(has_row(lines, row), ' '.join(row))
        self.assertTrue(any('(0,16·П + 0,36·С + 0,64·Д + 1·В) ÷ N' in ' '.join(line)
                            for line in lines))

    def test_the_bars_stand_as_high_as_their_shares_in_their_colours(self):
        cases = [
            ('every grade a different share', [str(g) for g in range(1, 13)]),
            ('the worked example', EXAMPLE_COUNTS),
        ]
        for name, counts in cases:
            with self.subTest(name):
                self.page.open()
                self.page.js('window.print = () => { ++window.balohrafPrinted; };'
                             'window.balohrafPrinted = 0;')
                image = render(self.print_report(counts))
                # A4 at 100 pixels per inch (Firefox's paper is whole points, 596 wide).
                self.assertAlmostEqual(image[0], 827, delta=1)
                numbers = [float(c) for c in counts]
                # A grade without pupils has no bar.
                shares = [n for n in numbers if n > 0]
                grade_bars = bars(image, GRADE_BAR)
                self.expect_proportional(grade_bars, shares)
                levels = [sum(numbers[first - 1:last]) for first, last in LEVEL_GRADES]
                # The chart's bar is the rightmost area of its colour: the table, with its
                # swatches, is on the left.
                level_bars = [bars(image, colour)[-1] for colour in LEVEL_BARS]
                self.expect_proportional(level_bars, levels)
                # The level chart stands below the grade chart.
                self.assertGreater(level_bars[0][3], grade_bars[0][3])

    def expect_proportional(self, found, values):
        """Bars on one base line, left to right, each as high as its value against the
        largest."""
        self.assertEqual(len(found), len(values))
        tallest = max(bar_height(bar) for bar in found)
        largest = max(values)
        for i, bar in enumerate(found):
            self.assertAlmostEqual(bar_height(bar), tallest * values[i] / largest, delta=2.0)
            self.assertAlmostEqual(bar[3], found[0][3], delta=1)
            if i:
                self.assertGreater(bar[0], found[i - 1][1])

    def test_after_a_paste_the_heading_says_how_many_of_the_class_wrote(self):
        self.page.refuse_clipboard_reads()
        self.assertEqual(self.paste_by_the_dialog(JOURNAL), ['pasteBox'])
        self.page.mouse_click('pasteOk')
        self.assertEqual(self.page.drain(), [])
        lines = [' '.join(line) for line in text_lines(self.print_report(None))]
        # The share as the report writes every share: three significant digits, two decimals.
        self.assertIn('Писали роботу: 28 з 30 (93,30 %)', lines)
        # And an empty line says nothing of it.
        self.page.open()
        self.page.js('window.balohrafPrinted = 0;'
                     'window.print = () => { ++window.balohrafPrinted; };')
        lines = [' '.join(line) for line in text_lines(self.print_report(JOURNAL_COUNTS,
                                                                         pupils=''))]
        self.assertFalse(any('Писали роботу:' in line for line in lines), lines)

    def test_its_words_are_the_desktops(self):
        if not TOOLS.desktop_writer:
            self.skipTest('no desktop report writer (a native build with the report tests)')
        page_words = words(self.print_report(EXAMPLE_COUNTS))
        self.assertEqual(page_words, words(self.desktop_pdf()))

    def test_its_words_with_the_pupils_in_the_class_are_the_desktops(self):
        if not TOOLS.desktop_writer:
            self.skipTest('no desktop report writer (a native build with the report tests)')
        page_words = words(self.print_report(EXAMPLE_COUNTS, pupils='32'))
        self.assertIn('32', page_words)
        self.assertEqual(page_words, words(self.desktop_pdf('32')))

    def desktop_pdf(self, *pupils):
        """The desktop's PDF of the worked example's report under the same heading (and
        «Учнів у класі» when given)."""
        desktop = pathlib.Path(self.files.name) / 'desktop.pdf'
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        run_tool(TOOLS.desktop_writer, str(desktop), ',', *EXAMPLE_COUNTS, *HEADING, *pupils,
                 env=env)
        return desktop


if __name__ == '__main__':
    parser = argparse.ArgumentParser(add_help=False)
    for tool in ('pdfinfo', 'pdfimages', 'pdffonts', 'pdftotext', 'pdftoppm'):
        parser.add_argument(f'--{tool}', required=True)
    parser.add_argument('--desktop-writer', default='')
    known, rest = parser.parse_known_args()
    vars(TOOLS).update(vars(known))
    sys.argv = [sys.argv[0]] + rest
    main()
