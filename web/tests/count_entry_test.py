#!/usr/bin/python3
"""Count entry on the page: each change of a count is checked at once, in its handler's read
order, and the step buttons add and subtract one."""
from page_testing import READ_ORDERS, STEP_BUTTONS, BrowserTest, main, not_a_number

STEPS = [(button, grade, step) for grade, buttons in STEP_BUTTONS.items()
         for button, step in zip(buttons, (1, -1))]


def first_of(order, fields):
    return next(g for g in order if g in fields)


def neighbours(order):
    """Each pair of neighbours in an order: which of each pair comes first pins the whole
    order (an error box costs a few milliseconds, every pair of twelve would be 66)."""
    return list(zip(order, order[1:]))


class CountEntryTest(BrowserTest):

    def test_minus_one_turns_the_field_red_and_disables_compute_until_a_good_count(self):
        page = self.page
        # Edit1 starts focused with its "0" selected: "-" replaces it and is not a number.
        self.assertEqual(page.type('-1'), [not_a_number('-')])
        state = page.state()
        self.assertEqual(state['texts'][0], '-1')
        self.assertEqual(state['red'], [True] + [False] * 11)
        self.assertFalse(state['computeEnabled'])
        self.assertEqual(page.js('return getComputedStyle(arguments[0]).backgroundColor',
                                 page.element('Edit1')), 'rgb(255, 0, 0)')
        # A disabled Compute takes no click.
        for g in range(2, 13):
            page.type_into(g, '3')
        self.assertEqual(page.click('Button1'), [])
        self.assertEqual(page.texts(13, 37), ['0'] * 25)

        # A good count typed over it: black again, Compute enabled.
        self.assertEqual(page.type_into(1, '4'), [])
        state = page.state()
        self.assertEqual(state['red'], [False] * 12)
        self.assertTrue(state['computeEnabled'])
        self.assertEqual(page.js('return getComputedStyle(arguments[0]).backgroundColor',
                                 page.element('Edit1')), 'rgb(0, 0, 0)')

    def test_each_step_button_steps_its_own_field_by_its_sign(self):
        for button, grade, step in STEPS:
            with self.subTest(f'Button{button}'):
                self.assertEqual(self.page.click(f'Button{button}'), [])
                state = self.page.state()
                counts = ['0'] * 12
                counts[grade - 1] = str(step)
                self.assertEqual(state['texts'][:12], counts)
                self.assertEqual(state['red'][grade - 1], step < 0)
                self.assertEqual(state['computeEnabled'], step > 0)
                self.assertEqual(self.page.click(f'Button{STEP_BUTTONS[grade][step > 0]}'),
                                 [])
                self.assertEqual(self.page.texts(1, 12), ['0'] * 12)
        self.assertTrue(self.page.state()['computeEnabled'])

    def test_a_failed_check_freezes_backgrounds_and_compute_until_corrected(self):
        page = self.page
        self.assertEqual(page.type_into(5, 'x'), [not_a_number('x')])
        # Edit3's check reads Edit3 before Edit5.
        self.assertEqual(page.type_into(3, '-2'), [not_a_number('-'), not_a_number('x')])
        state = page.state()
        self.assertEqual(state['red'][2], False)
        self.assertTrue(state['computeEnabled'])
        # Correcting Edit5 runs its check, which sees the -2 but paints only Edit5.
        self.assertEqual(page.type_into(5, '1'), [])
        state = page.state()
        self.assertEqual(state['red'], [False] * 12)
        self.assertFalse(state['computeEnabled'])


class ReadOrderTest(BrowserTest):
    """Two failing counts: which one a handler names shows the order it reads them in."""

    def prepared(self, bad):
        return [('change', n, f'bad{n}') for n in bad]

    def restored(self, fields):
        return [('change', n, '1') for n in fields]

    def setUp(self):
        super().setUp()
        self.page.run(self.restored(range(1, 13)))
        self.assertEqual(self.page.texts(1, 12), ['1'] * 12)

    def test_each_change_handler_names_the_first_failing_count_in_its_order(self):
        cases, steps = [], []
        for handler, order in READ_ORDERS.items():
            for a, b in neighbours(order):
                # The handler's own field changes: to a number, or to another failing text.
                own = handler in (a, b)
                changed = f'worse{handler}' if own else '2'
                first = first_of(order, (a, b))
                named = changed if first == handler else f'bad{first}'
                cases.append((handler, a, b, named, len(steps) + 2))
                steps += self.prepared((a, b)) + [('change', handler, changed)]
                steps += self.restored(sorted({a, b, handler}))
        boxes = self.page.run(steps)
        for handler, a, b, named, at in cases:
            with self.subTest(f'Edit{handler}Change with Edit{a} and Edit{b}'):
                self.assertEqual(boxes[at], [not_a_number(named)])

    def test_each_step_checks_its_field_in_that_fields_order(self):
        cases, steps = [], []
        for button, grade, step in STEPS:
            order = [g for g in READ_ORDERS[grade] if g != grade]
            # The orders differ in where they read Edit9: its neighbours tell whose order
            # the step's check followed. The step's own failing text is named before all.
            near = neighbours(order)
            if grade != 9:
                at = order.index(9)
                near = near[max(at - 1, 0):at + 1]
            pairs = [(grade, order[-1])] + near
            for a, b in pairs:
                own = grade in (a, b)
                named = f'bad{grade}' if own else f'bad{first_of(READ_ORDERS[grade], (a, b))}'
                cases.append((button, a, b, named, len(steps) + 2, own))
                steps += self.prepared((a, b)) + [('press', button, None)]
                steps += self.restored(sorted({a, b, grade}))
        boxes = self.page.run(steps)
        for button, a, b, named, at, own in cases:
            with self.subTest(f'Button{button} with Edit{a} and Edit{b}'):
                self.assertEqual(boxes[at], [not_a_number(named)])
        # A step that failed on its own field left it as it was.
        self.assertEqual(self.page.run([('change', 4, 'abc'), ('press', 7, None)])[1],
                         [not_a_number('abc')])
        self.assertEqual(self.page.texts(4, 4), ['abc'])

    def test_compute_names_the_first_failing_count_in_field_order(self):
        cases, steps = [], []
        for a, b in neighbours(list(range(1, 13))):
            cases.append((a, b, len(steps) + 2))
            steps += self.prepared((a, b)) + [('press', 1, None)] + self.restored((a, b))
        boxes = self.page.run(steps)
        for a, b, at in cases:
            with self.subTest(f'Edit{a} and Edit{b}'):
                self.assertEqual(boxes[at], [not_a_number(f'bad{a}')])
        # Nothing was written.
        self.assertEqual(self.page.texts(13, 37), ['0'] * 25)


if __name__ == '__main__':
    main()
