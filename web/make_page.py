#!/usr/bin/python3
"""Builds balohraf.html: one file holding the window's controls as the window's form file lays
them out, the form's roles as the form model's header names them (for the script), the styles
with the embedded faces (subset to what the page shows), the form model's WebAssembly module
(its loader, and its binary gzip-compressed) and the page's scripts, minified (esbuild), under
a Content-Security-Policy that allows only this inline content.
With --site the page is the index of the installable site (make_site.py builds the rest): the
same page, plus the link to the site's manifest, the registration of its worker, and the
policy's leave for these two, from its own origin only.
The faces, sizes and colours are the window's own, from its look file; the page's style file
adds only what the page alone has. The report menu's items, texts, shortcuts and tooltips are
the window's, read from its menu's source; the help is the teachers' text, made HTML here, in
a dialog with the window's help's title and button, read from its source.

    make_page.py --ui Unit1.ui --look look.json --model form_model.h --menu report_menu.cpp
                 --help-text teachers.uk.md --help-window help.cpp
                 --template page.html --style page.css
                 --script page.js --report-script report_page.js
                 --report-texts report_content.cpp --report-texts report_content.h
                 --module module.js
                 --module-binary module.wasm --version 1.0.0 --esbuild /usr/bin/esbuild
                 --licence FILE... [--site] -o balohraf.html

The report's page is drawn in Noto Sans, as on the desktop: its regular face embedded for the
report alone, its bold face the window's own heavy one, each subset to the report's texts; the
regular face also to what may be typed into its heading, which the bold face never shows.
"""
import argparse
import base64
import collections
import colorsys
import gzip
import hashlib
import html
import io
import json
import logging
import pathlib
import re
import string
import subprocess
import sys
import xml.etree.ElementTree as ET

import markdown
from fontTools import subset

# A face embedded in the page: its CSS family, font file, style and weight, the generic family
# behind it, and whether the part embedded must carry a name of its own (a part of the face
# redistributed may not carry its maker's reserved name or trademark).
Face = collections.namedtuple('Face', 'family file style weight generic renamed')
HEAVY = Face('Balohraf Heavy', '/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf', 'normal', 700,
             'sans-serif', False)
SCRIPT = Face('Balohraf Script',
              '/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf', 'italic', 400,
              'cursive', True)
NARROW = Face('Balohraf Narrow',
              '/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf', 'normal',
              400, 'sans-serif', True)
# The report's regular text; its bold text is in HEAVY, the same family's bold face.
REPORT = Face('Balohraf Report', '/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf', 'normal',
              400, 'sans-serif', False)
# The stand-in for each of the window's faces. As in the window, the fields and the step buttons
# share the narrow one.
STAND_INS = {'Arial Black': HEAVY, 'Monotype Corsiva': SCRIPT, 'MS Sans Serif': NARROW,
             'Autumn': NARROW}

# What a label's alignment in the form changes in the page's flex box: nothing for the labels'
# own place (left, centred top to bottom).
ALIGNMENT = {
    'Qt::AlignLeft': '', 'Qt::AlignVCenter': '',
    'Qt::AlignTop': 'align-items: flex-start;', 'Qt::AlignBottom': 'align-items: flex-end;',
    'Qt::AlignHCenter': 'justify-content: center;', 'Qt::AlignRight': 'justify-content: flex-end;',
}

# What may be typed into a field: ASCII and the Cyrillic alphabets; anything else falls back to
# the browser's own faces.
TYPED = ''.join(map(chr, range(0x20, 0x7F))) + ''.join(map(chr, range(0x400, 0x460))) + 'Ґґ'

# What a heading line may hold besides: the signs a school's name, a class or a teacher's name
# are written with; and the ellipsis a line too long for its place ends in.
HEADING = '№«»„“”‘’ʼ—–…'


def report_texts(paths):
    """Every character the report's own texts hold: those of the report model's string
    literals."""
    sources = [pathlib.Path(path).read_text(encoding='utf-8') for path in paths]
    return ''.join(sorted({c for source in sources
                           for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', source)
                           for c in literal}))


# What the site's index adds to the page: the manifest's link (and the tab's icon, which the
# browser would otherwise ask the server's root for), the program's file name (the error
# box's caption comes from it, and the site's address may name only its folder) and the
# worker's registration.
SITE_MANIFEST = ('<link rel="manifest" href="manifest.webmanifest">\n'
                 '<link rel="icon" href="icon-192.png" type="image/png">\n'
                 '<meta name="program-file" content="balohraf.html">\n')
SITE_REGISTRATION = pathlib.Path(__file__).with_name('site_register.js')


# The roles the page needs from the form model's header, by their names there.
ROLES = ('kCountFieldCount', 'kFieldCount', 'kButtonCount', 'kComputeButton', 'kResetButton')


def read_roles(path):
    """The form's roles as the model's header names them: its `inline constexpr int` lines."""
    text = pathlib.Path(path).read_text(encoding='utf-8')
    found = dict(re.findall(r'^inline constexpr int (k\w+) = (\d+);', text, re.M))
    missing = [name for name in ROLES if name not in found]
    if missing:
        sys.exit(f'make_page: {path} names no {", ".join(missing)}')
    return {name: int(found[name]) for name in ROLES}


def check_controls(roles, controls):
    """Every field and button the model knows is a control of the form."""
    names = {n for n, _ in controls}
    wanted = [f'Edit{n}' for n in range(1, roles['kFieldCount'] + 1)]
    wanted += [f'Button{n}' for n in range(1, roles['kButtonCount'] + 1)]
    missing = [name for name in wanted if name not in names]
    if missing:
        sys.exit(f'make_page: the form has no control {", ".join(missing)}')


def script_roles(roles):
    """What the page's script reads: how many fields and buttons, which fields are counts and
    which button is Compute."""
    return json.dumps({'fields': roles['kFieldCount'], 'countFields': roles['kCountFieldCount'],
                       'buttons': roles['kButtonCount'], 'compute': roles['kComputeButton']})


# The window's menu builds each command from a line of its table:
#     {"text", QKeySequence(Qt::CTRL | Qt::Key_S), "tooltip" "continued", &ReportMenu::Name},
COMMAND = re.compile(r'\{"([^"]+)",\s*QKeySequence\(([^()]*)\),\s*((?:"[^"]*"\s*)+),'
                     r'\s*&ReportMenu::(\w+)\}')
# The keys as Qt's portable text writes them ("Ctrl+Shift+C").
MODIFIERS = {'Qt::CTRL': 'Ctrl', 'Qt::SHIFT': 'Shift', 'Qt::ALT': 'Alt'}
# What the page says of a command instead of the window's tooltip: a page saves a PDF through
# the browser's print dialog.
PAGE_TOOLTIPS = {
    'SavePdf': 'Відкриває вікно друку браузера; щоб зберегти PDF, виберіть у ньому '
               '«Зберегти як PDF».',
}


def read_menu(path):
    """The window's report menu: its accessible name and description, and its entries in
    order, each a command (name, text, shortcut, tooltip) or None for a separator."""
    text = pathlib.Path(path).read_text(encoding='utf-8')
    commands = {}
    for label, keys, tooltip, name in COMMAND.findall(text):
        parts = [k.strip() for k in keys.split('|')]
        shortcut = [MODIFIERS[k] for k in parts if k in MODIFIERS]
        key = [k[len('Qt::Key_'):] for k in parts if k.startswith('Qt::Key_')]
        if len(key) != 1 or len(shortcut) + 1 != len(parts):
            sys.exit(f'make_page: {path}: no shortcut in "{keys}" of {name}')
        commands[name] = (name, label, '+'.join(shortcut + key),
                          PAGE_TOOLTIPS.get(name, ''.join(re.findall(r'"([^"]*)"', tooltip))))
    entries = []
    for separator, name in re.findall(r'menu_->(?:(addSeparator)\(\)|addAction\(Action\('
                                      r'ReportCommand::(\w+)\)\))', text):
        if separator:
            entries.append(None)
        elif name in commands:
            entries.append(commands[name])
        else:
            sys.exit(f'make_page: {path}: the menu\'s {name} is no command of its table')
    names = {what: re.search(rf'menu_->setAccessible{what}\(\s*QStringLiteral\(\s*"([^"]+)"\)',
                             text)
             for what in ('Name', 'Description')}
    if len(commands) != 5 or sorted(e[0] for e in entries if e) != sorted(commands) \
            or not all(names.values()):
        sys.exit(f'make_page: {path}: the report menu is not five commands with a name')
    return names['Name'].group(1), names['Description'].group(1), entries


def menu_markup(menu):
    """The report menu, hidden until asked for; each item named by its text alone, its keys
    shown beside it and told as its shortcut."""
    name, description, entries = menu
    lines = [f'<div id="reportMenu" role="menu" tabindex="-1" aria-label="{html.escape(name)}" '
             f'aria-description="{html.escape(description)}" hidden>']
    for entry in entries:
        if entry is None:
            lines.append('<div class="menuSeparator" role="separator"></div>')
            continue
        command, label, shortcut, tooltip = entry
        spoken = shortcut.replace('Ctrl', 'Control')
        lines.append(
            f'<div id="menu{command}" role="menuitem" tabindex="-1" data-command="{command}" '
            f'data-shortcut="{shortcut}" aria-keyshortcuts="{spoken}" '
            f'title="{html.escape(tooltip)}"><span class="menuText">{html.escape(label)}</span>'
            f'<span class="menuKeys" aria-hidden="true">{shortcut}</span></div>')
    lines.append('</div>')
    return '\n'.join(lines)


def help_markup(path):
    """The teachers' text as HTML, as Python-Markdown makes it with its tables. An inline style
    the policy would refuse stops the build."""
    rendered = render_help(pathlib.Path(path).read_text(encoding='utf-8'))
    if re.search(r'<script|\sstyle=|\son\w+=', rendered, re.I):
        sys.exit(f'make_page: the help from {path} holds a script or an inline style')
    return rendered


def render_help(text):
    return markdown.markdown(text, extensions=['tables'], output_format='html')


def read_form(path, version):
    """The controls of the client area in focus order (labels, which take no focus, first)."""
    root = ET.parse(path).getroot()
    form = root.find('widget')
    caption = form.find("property[@name='windowTitle']/string").text
    client = form.find(".//widget[@name='client']")
    controls = {}
    for widget in client.findall('widget'):
        rect = widget.find("property[@name='geometry']/rect")
        text = widget.find("property[@name='text']/string")
        name = widget.find("property[@name='accessibleName']/string")
        credit = widget.find("property[@name='credit']/bool")
        alignment = widget.find("property[@name='alignment']/set")
        controls[widget.get('name')] = {
            'kind': widget.get('class'),
            'box': tuple(int(rect.find(k).text) for k in ('x', 'y', 'width', 'height')),
            'text': (text.text or '').replace('%1', version) if text is not None else '',
            'accessible': name.text if name is not None else None,
            'credit': credit is not None and credit.text == 'true',
            'alignment': alignment.text.split('|') if alignment is not None else [],
        }
    tab_order = [t.text for t in root.findall('tabstops/tabstop')]
    labels = sorted((n for n, c in controls.items() if c['kind'] == 'QLabel'),
                    key=lambda n: int(n[5:]))
    missing = set(controls) - set(labels) - set(tab_order)
    if missing:
        sys.exit(f'make_page: {sorted(missing)} take focus but are not in the form\'s tab order')
    return caption, [(n, controls[n]) for n in labels + tab_order]


def read_look(path):
    """The window's look file: the client area's look, the named looks and who wears them (by
    role, then by class), and the fields' colours."""
    look = json.loads(pathlib.Path(path).read_text(encoding='utf-8'))
    for wearer, name in {**look['roles'], **look['classes']}.items():
        if name not in look['looks']:
            sys.exit(f'make_page: {wearer} wears {name}, no look')
    for name, worn in [('client', look['client']), *look['looks'].items()]:
        if worn['face'] not in STAND_INS:
            sys.exit(f'make_page: the face {worn["face"]} of {name} has no stand-in')
    return look


def role(roles, name, control):
    """The role a control may wear a look for: Compute and Reset as the model numbers them, and
    the credits, as the form marks them; None for any other."""
    if name == f'Button{roles["kComputeButton"]}':
        return 'compute'
    if name == f'Button{roles["kResetButton"]}':
        return 'reset'
    return 'credit' if control['credit'] else None


def worn(look, role, control):
    """The name of the look a control wears of its own; None: it wears the client area's."""
    return look['roles'].get(role, look['classes'].get(control['kind']))


def frame_colour(window):
    """The colour the window's style draws the frames of fields and buttons in: the window's
    colour darkened to 100/140 of its brightness, as QColor::darker(140) does."""
    hue, saturation, value = colorsys.rgb_to_hsv(*(int(window[i:i + 2], 16) / 255
                                                   for i in (1, 3, 5)))
    value = (round(value * 255) * 100 // 140) / 255
    return '#' + ''.join(f'{round(c * 255):02x}'
                         for c in colorsys.hsv_to_rgb(hue, saturation, value))


def look_rules(look):
    """The window's look as styles: the client area's on the page, which it fills, each named
    look as a class its wearers carry, and the fields' colours."""
    def font(worn):
        face = STAND_INS[worn['face']]
        return (f'font: {face.style} {worn["weight"]} {worn["size"]}px "{face.family}", '
                f'{face.generic}; color: {worn["text"]};')
    client, colours = look['client'], look['fieldColours']
    return '\n'.join([
        f'html {{ background: {client["background"]}; }}',
        f'body {{ {font(client)} }}',
        *(f'.{name} {{ {font(worn)} }}' for name, worn in look['looks'].items()),
        f'input, button {{ border-color: {frame_colour(client["background"])}; }}',
        f'input {{ background: {colours["black"]}; }}',
        f'input.red {{ background: {colours["red"]}; }}',
    ])


def subset_face(face, text):
    options = subset.Options()
    options.flavor = 'woff2'
    options.name_IDs = ['*']  # the copyright and licence records stay with the face
    options.name_languages = ['*']
    options.notdef_outline = True
    font = subset.load_font(face.file, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    if face.renamed:
        for record in font['name'].names:
            if record.nameID in (1, 3, 4, 6, 16, 17, 18):
                record.string = face.family if record.nameID != 6 else face.family.replace(' ', '')
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue()


def font_face(face, data):
    encoded = base64.b64encode(data).decode('ascii')
    return (f'@font-face {{ font-family: "{face.family}"; font-style: {face.style}; '
            f'font-weight: {face.weight}; font-display: block; '
            f'src: url(data:font/woff2;base64,{encoded}) format("woff2"); }}')


def control_markup(name, control, look):
    kind, text, accessible = control['kind'], html.escape(control['text']), control['accessible']
    label = f' aria-label="{html.escape(accessible)}"' if accessible else ''
    worn = f' class="{look}"' if look else ''
    if kind == 'QLabel':
        return f'<span id="{name}"{worn}>{text}</span>'
    if kind == 'QLineEdit':
        return (f'<input id="{name}"{worn} type="text" value="{text}"{label} autocomplete="off" '
                f'spellcheck="false">')
    if kind == 'QPushButton':
        return f'<button id="{name}"{worn} type="button"{label}>{text}</button>'
    sys.exit(f'make_page: no markup for {kind} {name}')


def place_rules(controls):
    """Each control's box, and where a label's text sits in it."""
    rules = []
    for name, control in controls:
        x, y, w, h = control['box']
        try:
            alignment = ''.join(' ' + ALIGNMENT[flag] for flag in control['alignment']
                                if ALIGNMENT[flag])
        except KeyError as flag:
            sys.exit(f'make_page: no alignment {flag} for {name}')
        if alignment and control['kind'] != 'QLabel':
            sys.exit(f'make_page: only a label\'s alignment is shown, not {name}\'s')
        rules.append(f'#{name} {{ left: {x}px; top: {y}px; width: {w}px; height: {h}px;'
                     f'{alignment} }}')
    return '\n'.join(rules)


def minified(esbuild, name, text):
    """The script as esbuild minifies it: the same program in fewer bytes. A script's top level
    keeps its names (the page's scripts share their globals); its texts stay UTF-8."""
    done = subprocess.run([esbuild, '--minify', '--charset=utf8', '--target=es2020',
                           '--log-level=warning'],
                          input=text, capture_output=True, text=True, encoding='utf-8')
    if done.returncode:
        sys.exit(f'make_page: esbuild could not minify the {name}:\n{done.stderr}')
    return done.stdout


def csp_hash(text):
    digest = hashlib.sha256(text.encode('utf-8')).digest()
    return "'sha256-" + base64.b64encode(digest).decode('ascii') + "'"


def read_help_window(path):
    """The help window's title, its text's accessible name and its close button's word, as the
    window sets them."""
    text = pathlib.Path(path).read_text(encoding='utf-8')
    found = [re.search(pattern, text) for pattern in (
        r'setWindowTitle\(QStringLiteral\("([^"]+)"\)\)',
        r'browser->setAccessibleName\(QStringLiteral\("([^"]+)"\)\)',
        r'button\(QDialogButtonBox::Close\)->setText\(QStringLiteral\("([^"]+)"\)\)')]
    if not all(found):
        sys.exit(f'make_page: {path}: no help window title, text name and close button')
    return [html.escape(match.group(1)) for match in found]


def main():
    logging.getLogger('fontTools').setLevel(logging.ERROR)
    parser = argparse.ArgumentParser()
    for option in ('ui', 'look', 'model', 'menu', 'help_text', 'help_window', 'template',
                   'style', 'script',
                   'report_script', 'module', 'module_binary', 'version', 'esbuild',
                   'output'):
        flag = '-o' if option == 'output' else '--' + option.replace('_', '-')
        parser.add_argument(flag, dest=option, required=True)
    parser.add_argument('--report-texts', action='append', required=True)
    parser.add_argument('--licence', action='append', default=[])
    parser.add_argument('--site', action='store_true')
    args = parser.parse_args()
    caption, controls = read_form(args.ui, args.version)
    roles = read_roles(args.model)
    check_controls(roles, controls)

    look = read_look(args.look)
    looks = {name: worn(look, role(roles, name, control), control) for name, control in controls}

    # Each face gets the texts of the controls it draws, and the fields what may be typed.
    texts = {}
    for name, control in controls:
        face = STAND_INS[look['looks'].get(looks[name], look['client'])['face']]
        texts[face] = (texts.get(face, '') + control['text']
                       + (TYPED if control['kind'] == 'QLineEdit' else ''))
    # The report's bold texts are its own captions and titles, and the grades' numbers; what
    # the user writes (the heading's lines) is in its regular face alone.
    report = report_texts(args.report_texts)
    texts[REPORT] = TYPED + HEADING + report
    texts[HEAVY] = texts.get(HEAVY, '') + report + string.digits
    faces = [font_face(face, subset_face(face, text)) for face, text in texts.items()]
    # The window's look first: the page's own rules refine it.
    style = '\n'.join(faces + [look_rules(look), pathlib.Path(args.style).read_text(encoding='utf-8'),
                               place_rules(controls)])
    module = pathlib.Path(args.module).read_text(encoding='utf-8')
    # The binary as base64 gzips poorly, and the browser decompresses gzip itself
    # (DecompressionStream): compressed first, it takes a third of the room. No time stamp, so
    # that the same module makes the same page.
    module_binary = base64.b64encode(
        gzip.compress(pathlib.Path(args.module_binary).read_bytes(), 9, mtime=0)).decode('ascii')
    module = minified(args.esbuild, 'module', module)
    script = minified(args.esbuild, 'script', pathlib.Path(args.script).read_text(encoding='utf-8'))
    report_script = minified(args.esbuild, 'report script',
                             pathlib.Path(args.report_script).read_text(encoding='utf-8'))
    for name, text in (('module', module), ('script', script), ('report script', report_script)):
        if '</script' in text.lower():
            sys.exit(f'make_page: the {name} cannot be inlined: it holds "</script"')
    licences = html.escape('\n\n\n'.join(pathlib.Path(p).read_text(encoding='utf-8').strip()
                                          for p in args.licence))

    page = pathlib.Path(args.template).read_text(encoding='utf-8')
    scripts = [csp_hash(module), csp_hash(report_script), csp_hash(script)]
    site = []
    if args.site:
        registration = minified(args.esbuild, 'registration', SITE_REGISTRATION.read_text(encoding='utf-8'))
        if '</script' in registration.lower():
            sys.exit('make_page: the registration cannot be inlined: it holds "</script"')
        # Into the template, before the inlined texts could hold a "</head>" of their own.
        page = page.replace('</head>', SITE_MANIFEST + '</head>', 1)
        page = page.replace('</body>', f'<script>{registration}</script>\n</body>', 1)
        scripts.append(csp_hash(registration))
        # The browser loads the manifest's icons as the page's images.
        site = ["manifest-src 'self'", "img-src 'self'", "worker-src 'self'"]
    csp = '; '.join([
        "default-src 'none'",
        f"script-src {' '.join(scripts)} 'wasm-unsafe-eval'",
        f"style-src {csp_hash(style)}",
        'font-src data:',
        # The page reads the module's inline binary with fetch, which decodes its base64.
        'connect-src data:',
        *site,
        "base-uri 'none'",
        "form-action 'none'",
    ])
    help_title, help_name, help_close = read_help_window(args.help_window)
    for key, value in (('@CSP@', csp), ('@CAPTION@', html.escape(caption)),
                       ('@HELP_TITLE@', help_title), ('@HELP_NAME@', help_name),
                       ('@HELP_CLOSE@', help_close),
                       ('@CONTROLS@', '\n'.join(control_markup(n, c, looks[n])
                                                for n, c in controls)),
                       ('@ROLES@', script_roles(roles)),
                       ('@MENU@', menu_markup(read_menu(args.menu))),
                       ('@HELP@', help_markup(args.help_text)),
                       ('@LICENCES@', licences), ('@STYLE@', style),
                       ('@MODULE_BINARY@', module_binary), ('@MODULE@', module),
                       ('@REPORT_SCRIPT@', report_script), ('@SCRIPT@', script)):
        page = page.replace(key, value)
    pathlib.Path(args.output).write_text(page, encoding='utf-8')


if __name__ == '__main__':
    main()
