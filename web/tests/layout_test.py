#!/usr/bin/python3
"""The page against the window's designed layout: every control's box, text and look."""

from page_testing import SETTINGS, STEP_BUTTONS, BrowserTest, main, needs

# The other labels: name, caption, (left, top, width, height).
OTHER_LABELS = [
    ('Label13', 'бали===>', (88, 16, 58, 15)),
    ('Label14', 'кількість учнів===>', (24, 32, 122, 15)),
    ('Label15', 'відсотки===>', (64, 168, 81, 15)),
    ('Label26', 'писали роботу===>', (40, 200, 118, 15)),
    ('Label16', 'початковий рівень', (96, 232, 115, 15)),
    ('Label17', 'середній рівень', (248, 232, 99, 15)),
    ('Label18', 'достатній рівень', (376, 232, 104, 15)),
    ('Label19', 'високий рівень', (512, 232, 96, 15)),
    ('Label20', 'кількість===>', (24, 256, 85, 15)),
    ('Label21', 'відсотки===>', (32, 288, 81, 15)),
    ('Label22', 'середній бал===>', (72, 320, 109, 15)),
    ('Label23', 'коефіцієнт результативності===>', (288, 320, 210, 15)),
    ('Label24', 'коефіцієнт навченості===>', (8, 352, 169, 15)),
    ('Label25', 'кофіцієнт якості===>', (368, 352, 132, 15)),
]
# The result fields outside the grid, all 21 high: name, left, top, width.
OTHER_FIELDS = [
    ('Edit37', 160, 200, 121),
    ('Edit25', 112, 256, 73), ('Edit26', 256, 256, 81), ('Edit27', 384, 256, 81),
    ('Edit28', 520, 256, 81),
    ('Edit29', 112, 288, 73), ('Edit30', 256, 288, 81), ('Edit31', 384, 288, 81),
    ('Edit32', 520, 288, 81),
    ('Edit33', 184, 320, 97), ('Edit34', 504, 320, 121),
    ('Edit35', 184, 352, 97), ('Edit36', 504, 352, 121),
]
# Each grade's heading label.
HEADINGS = {1: 1, 2: 2, 3: 3, 4: 6, 5: 4, 6: 7, 7: 8, 8: 5, 9: 10, 10: 12, 11: 9, 12: 11}

# The faces of the page, as its styles name them, and what each kind of control shows.
HEAVY, SCRIPT, NARROW = 'Balohraf Heavy', 'Balohraf Script', 'Balohraf Narrow'
BLUE, RED, BLACK, WHITE = 'rgb(0, 0, 255)', 'rgb(255, 0, 0)', 'rgb(0, 0, 0)', 'rgb(255, 255, 255)'
TRANSPARENT = 'rgba(0, 0, 0, 0)'
LOOKS = {  # kind: (family, size, bold, text colour)
    'label': (HEAVY, '11px', True, BLUE),
    'credit': (SCRIPT, '16px', False, BLUE),
    'field': (NARROW, '11px', False, WHITE),
    'compute': (HEAVY, '27px', True, RED),
    'reset': (HEAVY, '15px', True, RED),
    'step': (NARROW, '11px', False, RED),
}


def layout():
    """(name, kind, text, (left, top, width, height)) of all 91 controls."""
    rows = []
    for g in range(1, 13):
        x = 144 + 40 * (g - 1)
        plus, minus = STEP_BUTTONS[g]
        rows += [
            (f'Label{HEADINGS[g]}', 'label', str(g), (x + 8, 16, 7 if g < 10 else 14, 15)),
            (f'Edit{g}', 'field', '0', (x, 32, 25, 21)),
            (f'Button{plus}', 'step', '+1', (x, 56, 25, 25)),
            (f'Button{minus}', 'step', '-1', (x, 80, 25, 25)),
            (f'Edit{12 + g}', 'field', '0', (x + 8, 168, 33, 21)),
        ]
    rows += [(name, 'label', text, box) for name, text, box in OTHER_LABELS]
    rows += [
        ('Label27', 'credit', 'Розробила команда', (544, 400, 135, 18)),
        ('Label28', 'credit', f'проєкту, вер. {SETTINGS.version}', (552, 424, 124, 18)),
    ]
    rows += [(name, 'field', '0', (x, y, w, 21)) for name, x, y, w in OTHER_FIELDS]
    rows += [
        ('Button1', 'compute', 'ОБЧИСЛИТИ', (256, 112, 201, 49)),
        ('Button26', 'reset', 'Обнулити всі значення', (248, 384, 217, 49)),
    ]
    return rows


_CONTROLS = '''
return Array.from(document.getElementById('client').children, (e) => {
    const box = e.getBoundingClientRect();
    const style = getComputedStyle(e);
    return {id: e.id, tag: e.tagName, text: e.tagName === 'INPUT' ? e.value : e.textContent,
            box: [box.left, box.top, box.width, box.height], family: style.fontFamily,
            size: style.fontSize, weight: style.fontWeight, colour: style.color,
            background: style.backgroundColor, cursor: style.cursor};
});'''


class LayoutTest(BrowserTest):

    def controls(self):
        return {c['id']: c for c in self.page.js(_CONTROLS)}

    def test_every_control_has_its_designed_box_and_text(self):
        rows = layout()
        self.assertEqual(len(rows), 28 + 37 + 26)
        shown = self.controls()
        # The client area holds the 91 controls and nothing else.
        self.assertEqual(sorted(shown), sorted(name for name, *_ in rows))
        tags = {'Label': 'SPAN', 'Edit': 'INPUT', 'Button': 'BUTTON'}
        for name, _, text, box in rows:
            with self.subTest(name):
                control = shown[name]
                self.assertEqual(control['tag'], tags[name.rstrip('0123456789')])
                self.assertEqual(control['box'], list(box))
                self.assertEqual(control['text'], text)

    def test_the_caption_is_the_windows(self):
        self.assertEqual(self.page.title(), 'Балограф')

    @needs('small_viewport')
    def test_a_small_window_scrolls_and_moves_nothing(self):
        metrics = self.page.set_viewport
        where = ('const b = document.getElementById(arguments[0]).getBoundingClientRect();'
                 'return [b.left + window.scrollX, b.top + window.scrollY, b.right - '
                 'window.innerWidth, b.bottom - window.innerHeight]')
        try:
            metrics(300, 200)
            # Scrolled to the far corner, the bottom right control comes into view, and
            # nothing has moved.
            self.page.js('window.scrollTo(10000, 10000)')
            self.assertGreater(self.page.js('return window.scrollX'), 0)
            self.assertGreater(self.page.js('return window.scrollY'), 0)
            for name, left, top in (('Edit12', 584, 32), ('Label27', 544, 400),
                                    ('Label28', 552, 424)):
                with self.subTest(name):
                    x, y, beyond_right, beyond_bottom = self.page.js(where, name)
                    self.assertEqual([x, y], [left, top])
                    self.assertLessEqual(beyond_right, 0)
                    self.assertLessEqual(beyond_bottom, 0)
            metrics(1024, 768)
            self.assertEqual(self.page.js('return [window.scrollX, window.scrollY]'), [0, 0])
            self.assertEqual(self.page.js(where, 'Edit12')[:2], [584, 32])
        finally:
            metrics(1024, 768)


class LookTest(BrowserTest):

    def test_fonts_and_colours_of_every_control(self):
        shown = {c['id']: c for c in self.page.js(_CONTROLS)}
        for name, kind, _, _ in layout():
            with self.subTest(name):
                control = shown[name]
                family, size, bold, colour = LOOKS[kind]
                self.assertEqual(control['family'].split(',')[0].strip('"'), family)
                self.assertEqual(control['size'], size)
                if bold:
                    self.assertGreaterEqual(int(control['weight']), 700)
                else:
                    self.assertEqual(control['weight'], '400')
                self.assertEqual(control['colour'], colour)
                if kind in ('label', 'credit'):
                    self.assertEqual(control['background'], TRANSPARENT)
                if kind == 'field':
                    # clBlack, and the clNone fields Edit33 ... Edit37 drawn black too.
                    self.assertEqual(control['background'], BLACK)
                # The hand pointer over Compute alone.
                self.assertEqual(control['cursor'] == 'pointer', kind == 'compute')
        self.assertEqual(self.page.js(
            'return getComputedStyle(document.documentElement).backgroundColor'),
            'rgb(255, 255, 0)')

    @needs('platform_fonts')
    def test_every_text_is_drawn_in_its_own_embedded_face(self):
        # What the browser really drew each text with: one font, the page's own, for every
        # glyph (a glyph missing from a subset would come from a fallback face).
        # A Ukrainian count typed into a field is drawn in the fields' face too.
        self.page.run([('change', 20, 'Ґанок їжак щедрість 0,5')])
        controls = layout()
        faces = {}
        for (name, kind, *_), fonts in zip(controls,
                                           self.page.platform_fonts([c[0] for c in controls])):
            with self.subTest(name):
                self.assertEqual(len(fonts), 1, fonts)
                self.assertTrue(fonts[0]['isCustomFont'], fonts)
                faces.setdefault(LOOKS[kind][0], set()).add(fonts[0]['postScriptName'])
        # Each of the page's families is one face, and the three are different.
        self.assertEqual([len(f) for f in faces.values()], [1, 1, 1], faces)
        self.assertEqual(len(set.union(*faces.values())), 3, faces)

    def test_the_colours_reach_the_pixels(self):
        png = self.page.screenshot()
        # The browser decodes its own screenshot, in a tab of its own (the page's policy
        # allows no images).
        pixels = self.page.in_new_tab('''
            const [png, points, done] = arguments;
            const image = new Image();
            image.onload = () => {
                const canvas = document.createElement('canvas');
                canvas.width = image.width; canvas.height = image.height;
                const context = canvas.getContext('2d');
                context.drawImage(image, 0, 0);
                done(points.map(([x, y]) =>
                    Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3))));
            };
            image.src = 'data:image/png;base64,' + png;''', png, [
            [4, 4], [600, 460], [700, 700],  # the yellow background, beyond the controls too
            [164, 42],  # Edit1, right of its text
            [274, 330],  # Edit33, a clNone field
            [270, 210],  # Edit37
            [300, 190],  # between the rows: yellow
        ])
        yellow, black = [255, 255, 0], [0, 0, 0]
        self.assertEqual(pixels, [yellow, yellow, yellow, black, black, black, yellow])


if __name__ == '__main__':
    main()
