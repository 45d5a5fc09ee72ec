#!/usr/bin/python3
"""Builds the installable site: a folder for any static web server holding the page as its
index (make_page.py --site), the web app manifest, the icons drawn from the program's own SVG
icon, and the worker that keeps all of these for use with no network.

    make_site.py --page index.html --look look.json --desktop balohraf.desktop
                 --icon balohraf.svg --worker site_worker.js --rsvg-convert PATH
                 --version 1.0.0 -o site/

The worker's cache is named after the version and a hash of the other files, so that each
build's worker differs from the one before in its bytes (which is what makes the browser
install it) and keeps a cache of its own.
"""
import argparse
import configparser
import hashlib
import json
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = 'http://www.w3.org/2000/svg'
# The share of a maskable icon's side the program's icon takes, centred on the background: the
# corners of its sheet stay inside the circle (four fifths of the side across) that every
# launcher's mask leaves.
MASKABLE_SHARE = 0.64


def read_desktop_entry(path):
    """The program's Ukrainian name and comment, as its desktop entry gives them."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding='utf-8')
    section = entry['Desktop Entry']
    return section['Name[uk]'], section['Comment[uk]']


def maskable_svg(icon_path, background):
    """The icon shrunk into the middle of a square filled with the background."""
    ET.register_namespace('', SVG)
    icon = ET.parse(icon_path).getroot()
    margin = (1 - MASKABLE_SHARE) / 2 * 100
    for key, value in (('x', margin), ('y', margin), ('width', MASKABLE_SHARE * 100),
                       ('height', MASKABLE_SHARE * 100)):
        icon.set(key, f'{value:g}')
    outer = ET.Element(f'{{{SVG}}}svg', {'width': '100', 'height': '100',
                                         'viewBox': '0 0 100 100'})
    ET.SubElement(outer, f'{{{SVG}}}rect', {'width': '100', 'height': '100', 'fill': background})
    outer.append(icon)
    return ET.tostring(outer, encoding='utf-8')


def render(rsvg_convert, svg, size):
    """PNG bytes of the SVG at size x size pixels."""
    done = subprocess.run([rsvg_convert, '--width', str(size), '--height', str(size),
                           '--format', 'png'], input=svg, capture_output=True, check=False)
    if done.returncode != 0 or not done.stdout.startswith(b'\x89PNG'):
        sys.exit(f'make_site: {rsvg_convert} drew no icon: {done.stderr.decode(errors="replace")}')
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    for option in ('page', 'look', 'desktop', 'icon', 'worker', 'rsvg-convert', 'version',
                   'output'):
        parser.add_argument('-o' if option == 'output' else f'--{option}',
                            dest=option.replace('-', '_'), required=True)
    args = parser.parse_args()

    name, description = read_desktop_entry(args.desktop)
    # The window's colours: the page's background, and the frame and splash around it.
    colour = json.loads(pathlib.Path(args.look).read_text(encoding='utf-8'))['client']['background']
    icon = pathlib.Path(args.icon).read_bytes()
    files = {
        'index.html': pathlib.Path(args.page).read_bytes(),
        'icon-192.png': render(args.rsvg_convert, icon, 192),
        'icon-512.png': render(args.rsvg_convert, icon, 512),
        'icon-maskable-512.png': render(args.rsvg_convert, maskable_svg(args.icon, colour), 512),
    }
    icons = [{'src': 'icon-192.png', 'sizes': '192x192', 'type': 'image/png', 'purpose': 'any'},
             {'src': 'icon-512.png', 'sizes': '512x512', 'type': 'image/png', 'purpose': 'any'},
             {'src': 'icon-maskable-512.png', 'sizes': '512x512', 'type': 'image/png',
              'purpose': 'maskable'}]
    # Every address relative to the manifest: the site works from any folder of any server.
    manifest = {
        'id': './', 'name': name, 'short_name': name, 'description': description,
        'lang': 'uk', 'dir': 'ltr', 'start_url': './', 'scope': './', 'display': 'standalone',
        'theme_color': colour, 'background_color': colour, 'icons': icons,
    }
    files['manifest.webmanifest'] = (json.dumps(manifest, ensure_ascii=False, indent=2)
                                     + '\n').encode('utf-8')

    digests = {file: hashlib.sha256(data).hexdigest() for file, data in sorted(files.items())}
    build = hashlib.sha256(''.join(f'{d}  {f}\n' for f, d in digests.items()).encode('ascii'))
    site = json.dumps({'version': args.version, 'hash': build.hexdigest()[:16],
                       'files': digests}, indent=4)
    files['service-worker.js'] = (pathlib.Path(args.worker).read_text(encoding='utf-8')
                                  .replace('@SITE@', site).encode('utf-8'))

    out = pathlib.Path(args.output)
    out.mkdir(parents=True, exist_ok=True)
    for file, data in files.items():
        (out / file).write_bytes(data)


if __name__ == '__main__':
    main()
