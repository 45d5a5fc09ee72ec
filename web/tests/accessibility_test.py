#!/usr/bin/python3
"""What a screen reader hears: every field's and button's name and role, as Chromium
computes them, the names the window gives its controls."""
import pathlib
import xml.etree.ElementTree as ET

from page_testing import STEP_BUTTONS, BrowserTest, main

LEVELS = ['початковий', 'середній', 'достатній', 'високий']
UNIT1_UI = pathlib.Path(__file__).resolve().parents[2] / 'window' / 'Unit1.ui'


def spoken_names():
    names = {}
    for g in range(1, 13):
        names[f'Edit{g}'] = f'Кількість учнів з оцінкою {g}'
        names[f'Edit{12 + g}'] = f'Відсоток учнів з оцінкою {g}'
        plus, minus = STEP_BUTTONS[g]
        names[f'Button{plus}'] = f'Додати 1 до кількості учнів з оцінкою {g}'
        names[f'Button{minus}'] = f'Відняти 1 від кількості учнів з оцінкою {g}'
    for i, level in enumerate(LEVELS):
        names[f'Edit{25 + i}'] = f'Кількість учнів: {level} рівень'
        names[f'Edit{29 + i}'] = f'Відсоток учнів: {level} рівень'
    names.update({
        'Edit33': 'Середній бал', 'Edit34': 'Коефіцієнт результативності',
        'Edit35': 'Коефіцієнт навченості', 'Edit36': 'Коефіцієнт якості',
        'Edit37': 'Кількість учнів, які писали роботу',
        'Button1': 'Обчислити', 'Button26': 'Обнулити всі значення',
    })
    return names


class AccessibilityTest(BrowserTest):

    def test_the_names_are_the_windows(self):
        # The window's form gives the same names: the page says what the desktop says.
        window = {}
        for widget in ET.parse(UNIT1_UI).getroot().iter('widget'):
            name = widget.find("property[@name='accessibleName']/string")
            if name is not None:
                window[widget.get('name')] = name.text
        self.assertEqual(window, spoken_names())

    def test_every_field_and_button_has_its_name_and_role(self):
        names = spoken_names()
        self.assertEqual(len(names), 37 + 26)
        for control, name in names.items():
            with self.subTest(control):
                element = self.page.element(control)
                self.assertEqual(element.accessible_name, name)
                self.assertEqual(element.aria_role,
                                 'textbox' if control.startswith('Edit') else 'button')

    def test_the_labels_are_text_and_take_no_focus(self):
        for n in range(1, 29):
            with self.subTest(f'Label{n}'):
                element = self.page.element(f'Label{n}')
                self.assertNotIn(element.aria_role, ('button', 'textbox', 'link'))
                self.assertEqual(self.page.js('return arguments[0].tabIndex', element), -1)


if __name__ == '__main__':
    main()
