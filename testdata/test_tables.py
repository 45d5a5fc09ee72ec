"""The tables the tests share, read from the tab-separated files beside this module, the same
files test_tables.h reads for the C++ tests: the worked example, the checks' read orders and
the step buttons. A table that cannot be read raises, so a test that needs it fails rather
than checking less."""
import pathlib

FOLDER = pathlib.Path(__file__).resolve().parent


def read_table(name):
    """The rows of a table: each line split at its tabs, comments (#) and blank lines left out."""
    rows = []
    for line in (FOLDER / name).read_text(encoding='utf-8').splitlines():
        if line and not line.startswith('#'):
            rows.append(line.split('\t'))
    return rows


def _expect(rows, count, cells, name):
    if len(rows) != count or any(len(row) != cells for row in rows):
        raise ValueError(f'the test table {name} is not {count} rows of {cells} cells')
    return rows


def worked_example():
    """(counts, results): the twelve counts as typed, grade 1 first; the 25 results in the
    order they are computed, each (field, key, text) with the text's decimal point."""
    rows = _expect(read_table('worked_example.tsv'), 37, 3, 'worked_example.tsv')
    counts = [text for _, _, text in rows[:12]]
    results = [(int(field), key, text) for field, key, text in rows[12:]]
    return counts, results


def read_orders():
    """{field: [grades in the order its check reads them]} for the twelve count fields."""
    rows = _expect(read_table('read_orders.tsv'), 12, 13, 'read_orders.tsv')
    return {int(row[0]): [int(g) for g in row[1:]] for row in rows}


def step_buttons():
    """{grade: (its "+1" button, its "-1" button)}."""
    rows = _expect(read_table('step_buttons.tsv'), 12, 3, 'step_buttons.tsv')
    return {int(g): (int(plus), int(minus)) for g, plus, minus in rows}


def worked_example_clipboard():
    """(text, html): the bytes the report model puts on the clipboard for the worked example
    with the decimal point, as report/tests checks them against the model itself."""
    return ((FOLDER / 'worked_example_clipboard.txt').read_bytes(),
            (FOLDER / 'worked_example_clipboard.html').read_bytes())
