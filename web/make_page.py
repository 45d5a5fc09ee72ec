#!/usr/bin/python3
"""Builds balohraf.html: one file holding the window's controls as the window's form file lays
them out, the form's roles as the form model's header names them (for the script), the styles
with the embedded faces (subset to what the page shows), the form model's WebAssembly module
and the page's script, under a Content-Security-Policy that allows only this inline content.

    make_page.py --ui Unit1.ui --model form_model.h --template page.html --style page.css
                 --script page.js --module module.js --version 1.0.0 --licence FILE...
                 -o balohraf.html
"""
import argparse
import base64
import hashlib
import html
import io
import json
import logging
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

from fontTools import subset

# The window's faces and their stand-ins in the page: (CSS family, font file, style, weight).
HEAVY = ('Balohraf Heavy', '/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf', 'normal', 700)
SCRIPT = ('Balohraf Script', '/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf',
          'italic', 400)
NARROW = ('Balohraf Narrow',
          '/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf', 'normal', 400)

# What may be typed into a field: ASCII and the Cyrillic alphabets; anything else falls back to
# the browser's own faces.
TYPED = ''.join(map(chr, range(0x20, 0x7F))) + ''.join(map(chr, range(0x400, 0x460))) + 'Ґґ'


# The roles the page needs from the form model's header, by their names there.
ROLES = ('kCountFieldCount', 'kFieldCount', 'kButtonCount', 'kComputeButton', 'kResetButton')


def read_roles(path):
    """The form's roles as the model's header names them: its `inline constexpr int` lines."""
    text = pathlib.Path(path).read_text()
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
        controls[widget.get('name')] = {
            'kind': widget.get('class'),
            'box': tuple(int(rect.find(k).text) for k in ('x', 'y', 'width', 'height')),
            'text': (text.text or '').replace('%1', version) if text is not None else '',
            'accessible': name.text if name is not None else None,
            'credit': credit is not None and credit.text == 'true',
        }
    tab_order = [t.text for t in root.findall('tabstops/tabstop')]
    labels = sorted((n for n, c in controls.items() if c['kind'] == 'QLabel'),
                    key=lambda n: int(n[5:]))
    missing = set(controls) - set(labels) - set(tab_order)
    if missing:
        sys.exit(f'make_page: {sorted(missing)} take focus but are not in the form\'s tab order')
    return caption, [(n, controls[n]) for n in labels + tab_order]


def subset_face(face, text, rename=False):
    options = subset.Options()
    options.flavor = 'woff2'
    options.name_IDs = ['*']  # the copyright and licence records stay with the face
    options.name_languages = ['*']
    options.notdef_outline = True
    font = subset.load_font(face[1], options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    if rename:
        # A part of the face redistributed may not carry its maker's reserved name or
        # trademark.
        for record in font['name'].names:
            if record.nameID in (1, 3, 4, 6, 16, 17, 18):
                record.string = face[0] if record.nameID != 6 else face[0].replace(' ', '')
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue()


def font_face(face, data):
    family, _, style, weight = face
    encoded = base64.b64encode(data).decode('ascii')
    return (f'@font-face {{ font-family: "{family}"; font-style: {style}; '
            f'font-weight: {weight}; font-display: block; '
            f'src: url(data:font/woff2;base64,{encoded}) format("woff2"); }}')


def control_markup(name, control):
    kind, text, accessible = control['kind'], html.escape(control['text']), control['accessible']
    label = f' aria-label="{html.escape(accessible)}"' if accessible else ''
    if kind == 'QLabel':
        credit = ' credit' if control['credit'] else ''
        return f'<span id="{name}" class="label{credit}">{text}</span>'
    if kind == 'QLineEdit':
        return (f'<input id="{name}" type="text" value="{text}"{label} autocomplete="off" '
                f'spellcheck="false">')
    if kind == 'QPushButton':
        return f'<button id="{name}" type="button"{label}>{text}</button>'
    sys.exit(f'make_page: no markup for {kind} {name}')


def geometry_rules(controls):
    return '\n'.join(f'#{n} {{ left: {x}px; top: {y}px; width: {w}px; height: {h}px; }}'
                     for n, c in controls for x, y, w, h in [c['box']])


def csp_hash(text):
    digest = hashlib.sha256(text.encode('utf-8')).digest()
    return "'sha256-" + base64.b64encode(digest).decode('ascii') + "'"


def main():
    logging.getLogger('fontTools').setLevel(logging.ERROR)
    parser = argparse.ArgumentParser()
    for option in ('ui', 'model', 'template', 'style', 'script', 'module', 'version', 'output'):
        parser.add_argument('-o' if option == 'output' else f'--{option}', dest=option,
                            required=True)
    parser.add_argument('--licence', action='append', default=[])
    args = parser.parse_args()
    caption, controls = read_form(args.ui, args.version)
    roles = read_roles(args.model)
    check_controls(roles, controls)

    def texts(names):
        return ''.join(c['text'] for n, c in controls if n in names)
    credit_names = {n for n, c in controls if c['credit']}
    command_names = {f'Button{roles[r]}' for r in ('kComputeButton', 'kResetButton')}
    heavy_names = {n for n, c in controls if c['kind'] == 'QLabel'} - credit_names
    heavy_names |= command_names
    step_names = {n for n, c in controls if c['kind'] == 'QPushButton'} - command_names
    faces = [
        font_face(HEAVY, subset_face(HEAVY, texts(heavy_names))),
        font_face(SCRIPT, subset_face(SCRIPT, texts(credit_names), rename=True)),
        font_face(NARROW, subset_face(NARROW, texts(step_names) + TYPED, rename=True)),
    ]
    style = '\n'.join(faces + [pathlib.Path(args.style).read_text(), geometry_rules(controls)])
    module = pathlib.Path(args.module).read_text()
    script = pathlib.Path(args.script).read_text()
    for name, text in (('module', module), ('script', script)):
        if '</script' in text.lower():
            sys.exit(f'make_page: the {name} cannot be inlined: it holds "</script"')
    licences = html.escape('\n\n\n'.join(pathlib.Path(p).read_text().strip()
                                          for p in args.licence))

    csp = '; '.join([
        "default-src 'none'",
        f"script-src {csp_hash(module)} {csp_hash(script)} 'wasm-unsafe-eval'",
        f"style-src {csp_hash(style)}",
        'font-src data:',
        # The module reads its own inline binary with fetch before it decodes it by hand.
        'connect-src data:',
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = pathlib.Path(args.template).read_text()
    for key, value in (('@CSP@', csp), ('@CAPTION@', html.escape(caption)),
                       ('@CONTROLS@', '\n'.join(control_markup(n, c) for n, c in controls)),
                       ('@ROLES@', script_roles(roles)),
                       ('@LICENCES@', licences), ('@STYLE@', style), ('@MODULE@', module),
                       ('@SCRIPT@', script)):
        page = page.replace(key, value)
    pathlib.Path(args.output).write_text(page)


if __name__ == '__main__':
    main()
