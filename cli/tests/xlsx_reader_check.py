"""The workbook of balohraf-stats --batch --xlsx, read by openpyxl, a reader of its own.

    xlsx_reader_check.py BALOHRAF_STATS CLASSES_CSV

Runs the real program on the classes and checks the sheet: header texts, each cell's value
and number format against the CSV the program writes for the same classes, the error rows,
the total, the frozen header row, the autofilter and the column widths; then the failures of
the file itself.
"""

import csv
import io
import os
import re
import pathlib
import subprocess
import sys
import tempfile
import unittest

import openpyxl
from openpyxl.utils.escape import unescape as openpyxl_unescape

STATS = CLASSES = None

COUNT_CAPTIONS = [f"кількість учнів, бал {g}" for g in range(1, 13)]
RESULT_CAPTIONS = (
    [f"відсотки, бал {g}" for g in range(1, 13)]
    + [f"кількість, {level} рівень" for level in ("початковий", "середній", "достатній", "високий")]
    + ["писали роботу"]
    + [f"відсотки, {level} рівень" for level in ("початковий", "середній", "достатній", "високий")]
    + ["середній бал", "коефіцієнт результативності", "коефіцієнт навченості", "коефіцієнт якості"]
)
HEADER = ["клас"] + COUNT_CAPTIONS + RESULT_CAPTIONS + ["помилка"]
FIRST_RESULT = 1 + 12  # 0-based column of the first result
ERROR = len(HEADER) - 1


def run(args, env=None, input=b""):
    """The program in the C locale (or `env`'s), `input` on its standard input."""
    base = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    base["LC_ALL"] = "C"
    base.update(env or {})
    return subprocess.run([STATS, *args], capture_output=True, env=base, input=input)


def shown(value, number_format):
    """The digits a spreadsheet shows for a number cell in one of the formats used."""
    if number_format == "0.00":
        return f"{value:.2f}"
    mantissa, exponent = number_format.split("E-")
    decimals = len(mantissa) - 2 if "." in mantissa else 0
    digits, power = f"{value:.{decimals}E}".split("E")
    return f"{digits}E{'-' if power.startswith('-') else ''}{int(power.lstrip('+-')):02d}"


class Workbook(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.dir = pathlib.Path(cls.scratch.name)
        cls.path = cls.dir / "classes.xlsx"
        cls.written = run(["--batch", "--total", "--decimal-separator=.", f"--xlsx={cls.path}",
                       CLASSES])
        cls.sheet = openpyxl.load_workbook(cls.path).active
        cls.rows = [list(row) for row in cls.sheet.iter_rows()]
        # The CSV of the same classes: the texts each number cell must show.
        text = run(["--batch", "--total", "--decimal-separator=.", CLASSES]).stdout
        cls.csv = list(csv.reader(io.StringIO(text.decode("utf-8", "replace")), delimiter=";"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_runs_like_the_csv_with_nothing_on_standard_output(self):
        self.assertEqual(self.written.returncode, 1, self.written.stderr)
        self.assertEqual(self.written.stdout, b"")
        self.assertEqual(self.written.stderr.decode().count("\nline "), 4, self.written.stderr)
        self.assertEqual(list(self.dir.iterdir()), [self.path])  # no temporary file is left

    def test_header_row_is_the_ukrainian_captions(self):
        self.assertEqual([cell.value for cell in self.rows[0]], HEADER)
        self.assertTrue(all(cell.font.b for cell in self.rows[0]))
        self.assertEqual(self.sheet.title, "Результати")

    def test_frozen_header_row_autofilter_and_widths_that_fit(self):
        self.assertEqual(self.sheet.freeze_panes, "A2")
        self.assertEqual(self.sheet.auto_filter.ref, f"A1:AM{len(self.csv)}")
        for index, caption in enumerate(HEADER):
            letter = openpyxl.utils.get_column_letter(index + 1)
            width = self.sheet.column_dimensions[letter].width
            longest = max(len(str(row[index].value or "")) for row in self.rows[1:])
            self.assertGreaterEqual(width, max(len(caption), longest), caption)
            self.assertLessEqual(width, 90, caption)

    def test_every_class_has_a_row_in_order_with_its_label_as_text(self):
        self.assertEqual(len(self.rows), len(self.csv))
        labels = [row[0].value for row in self.rows[1:]]
        self.assertEqual(labels, ["5-А", "5-Б", "=1+1", "рядок \"у лапках\";\nз переносом",
                                  "дробові", "велика школа", "тисяча", None, "погана\ufffd",
                                  "переповнення", "межа", "від'ємна", "клітинок замало",
                                  "усього"])
        formula = self.rows[3][0]
        self.assertEqual((formula.value, formula.data_type), ("=1+1", "s"))  # never a formula
        self.assertEqual(self.csv[3][0], "'=1+1")  # where the CSV needs its guard

    def test_results_are_the_numbers_the_texts_show_in_formats_that_show_them(self):
        checked = set()
        for row, texts in zip(self.rows[1:], self.csv[1:]):
            if texts[-1]:
                continue  # a bad class: its cells are checked below
            for cell, text in zip(row[FIRST_RESULT:ERROR], texts[1:26]):
                if text == "1.8E308":  # a number no double holds: the text alone, as in CSV
                    self.assertEqual((cell.value, cell.data_type), (text, "s"))
                    continue
                self.assertEqual(cell.data_type, "n", text)
                self.assertEqual(cell.value, float(text), text)
                self.assertEqual(shown(cell.value, cell.number_format), text)
                checked.add(cell.number_format)
        self.assertEqual(checked, {"0.00", "0E-00", "0.00E-00"})
        self.assertEqual(self.rows[1][FIRST_RESULT + 18].value, 33.3)  # shown "33.30"

    def test_counts_are_numbers_as_typed(self):
        with open(CLASSES, newline="", encoding="utf-8", errors="replace") as file:
            records = list(csv.reader(file, delimiter=";"))[1:]  # after the header
        for record, row in zip(records, self.rows[1:]):
            if row[ERROR].value is None:
                self.assertEqual([cell.value for cell in row[1:13]],
                                 [float(text) for text in record[1:]], record[0])
        fractions = self.rows[5]
        self.assertEqual([cell.value for cell in fractions[1:13]], [0.5, 1.5] + [0] * 10)
        self.assertTrue(all(cell.number_format == "General" for cell in fractions[1:13]))
        self.assertEqual(self.rows[1][6].value, 5)

    def test_a_bad_class_has_the_cells_it_reached_and_its_message(self):
        by_label = {row[0].value: row for row in self.rows[1:]}
        messages = {row[0]: row[-1] for row in self.csv[1:]}
        for label, counts, results in [
            ("5-Б", [0] * 12, []),
            ("погана\ufffd", [1], []),  # it stopped at the second count
            ("переповнення", [1e308, 1e308] + [0] * 10, [50, 50] + [0] * 10),
            ("від'ємна", [0] * 10 + [-1, 3], []),
            ("клітинок замало", [], []),
        ]:
            row = by_label[label]
            values = [cell.value for cell in row]
            self.assertEqual(values[1:13], counts + [None] * (12 - len(counts)), label)
            self.assertEqual(values[FIRST_RESULT:ERROR], results + [None] * (25 - len(results)),
                             label)
            self.assertTrue(values[ERROR].endswith("."), values[ERROR])
        self.assertEqual(by_label["переповнення"][ERROR].value, "Floating point overflow.")
        self.assertEqual(by_label["погана\ufffd"][ERROR].value,
                         "'x' is not a valid floating point value.")
        for row in self.rows[1:]:
            label = row[0].value
            if row[ERROR].value is None:
                self.assertEqual(row[ERROR - 1].data_type, "n", label)  # a good class
            else:
                csv_label = "погана\ufffd" if label and label.startswith("погана") else label
                self.assertIn(row[ERROR].value, messages.values(), csv_label)

    def test_total_is_the_sums_of_the_good_classes(self):
        good = [row for row in self.rows[1:-1] if row[ERROR].value is None]
        total = self.rows[-1]
        self.assertEqual(total[0].value, "усього")
        for grade in range(1, 13):
            self.assertEqual(total[grade].value, sum(row[grade].value for row in good), grade)
        self.assertEqual([c.value for c in total[FIRST_RESULT:ERROR]],
                         [float(t) if t != "1.8E308" else t for t in self.csv[-1][1:26]])

    def test_the_same_in_any_locale_and_with_either_separator(self):
        comma = self.dir / "comma.csv"
        text = pathlib.Path(CLASSES).read_bytes()
        comma.write_bytes(text.replace(b".5", b",5").replace(b"1.79", b"1,79"))
        wanted = [[cell.value for cell in row] for row in self.rows]
        runs = [(["--decimal-separator=,"], {})]
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
        ukrainian = "uk_ua.utf8" in locales.split()
        if ukrainian:
            runs.append(([], {"LC_ALL": "uk_UA.UTF-8"}))
        for options, env in runs:
            path = self.dir / "again.xlsx"
            result = run(["--batch", "--total", *options, f"--xlsx={path}", str(comma)], env)
            self.assertEqual(result.returncode, 1, result.stderr)
            again = openpyxl.load_workbook(path).active
            self.assertEqual([[cell.value for cell in row] for row in again.iter_rows()], wanted)
            path.unlink()
        comma.unlink()
        if not ukrainian:
            self.skipTest("uk_UA.UTF-8 is not installed: the run under its decimal comma is "
                          "left out")


# Texts a cell gives back exactly once its escapes _xHHHH_ are read as the format defines
# them and spreadsheets read them (openpyxl leaves that to its caller for inline strings).
LABELS = [
    "nul\0inside",  # the library takes a C string
    "\0",
    "_x005F_x0041_",  # an escape typed as text, or what looks like one
    "a_x263A_b",
    "_x00e9__x00E9_",  # hex digits in either case, one after the other
    "__x0041_",
    "_x0041\x01",  # the library's escape of a control character completes one
    "_x0041\0",
    "\x01x0041_",  # ... or comes before text like the rest of one: nothing to escape
    "a\x01b\x1f\r\n",  # the library's own escapes, not escaped again
    "_X0041_",  # no escapes: a capital X, a letter that is no hex digit, no end
    "_x004G_",
    "my_xmas_x0041",
    "a_x1_",  # fewer digits, as LibreOffice reads them too
    "a_x12_b",
    "_x1\x01",
    "a_x123_",
    "_x12345_",
]


class Journal(unittest.TestCase):
    """--grades: the journal beside the classes makes the sheet --batch makes of the counts its
    grades give, with the absent pupils in one more column at the end."""

    def test_the_sheet_is_the_batchs_with_the_absent_last(self):
        journal = pathlib.Path(CLASSES).parent / "journal.csv"
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "journal.xlsx"
            result = run(["--grades", "--total", "--decimal-separator=.", f"--xlsx={path}",
                          str(journal)])
            self.assertEqual(result.returncode, 1, result.stderr)
            rows = [[cell.value for cell in row]
                    for row in openpyxl.load_workbook(path).active.iter_rows()]
            counts = "0;0;1;2;3;5;6;4;3;3;2;1"
            batch_path = pathlib.Path(scratch) / "batch.xlsx"
            run(["--batch", "--decimal-separator=.", f"--xlsx={batch_path}"],
                input=f"5-А;{counts}\n5-Б;0;0;0;0;0;0;0;0;0;0;0;3\n".encode())
            batch = [[cell.value for cell in row]
                     for row in openpyxl.load_workbook(batch_path).active.iter_rows()]
        self.assertEqual(rows[0], HEADER + ["відсутні"])
        self.assertEqual([row[0] for row in rows[1:]],
                         ["5-А", "5-Б; профіль", "5-В", "6-А", "6-Б", "=SUM(A1)", "усього"])
        self.assertEqual([row[-1] for row in rows[1:]], [2, 2, None, 2, None, 0, 4])
        self.assertEqual(rows[1][1:-1], batch[1][1:])
        self.assertEqual(rows[2][1:-1], batch[2][1:])
        self.assertEqual([row[ERROR] is None for row in rows[1:]],
                         [True, True, False, False, False, True, True])
        self.assertEqual(rows[-1][FIRST_RESULT + 16], 36)  # the total's pupils who wrote


def lenient_unescape(text):
    """`text` as LibreOffice reads an escape: with one to four hex digits."""
    return re.sub(r"_x([0-9A-Fa-f]{1,4})_", lambda m: chr(int(m.group(1), 16)), text)


def unescape(text):
    """`text` as both readers give it back, or a mark where they differ."""
    strict, lenient = openpyxl_unescape(text), lenient_unescape(text)
    return strict if strict == lenient else f"{strict!r} or {lenient!r}"


def written(lines, *options):
    """The workbook of `lines`: the run's result and the values of the sheet's rows."""
    with tempfile.TemporaryDirectory() as scratch:
        path = pathlib.Path(scratch) / "texts.xlsx"
        result = run(["--batch", *options, f"--xlsx={path}"], input=lines.encode())
        rows = []
        if path.exists():
            rows = [[cell.value for cell in row]
                    for row in openpyxl.load_workbook(path).active.iter_rows()]
        return result, rows


class Texts(unittest.TestCase):
    def test_every_label_and_message_reads_back_as_written(self):
        lines = "".join(f'"{label}";0;0;1;2;3;5;6;4;3;3;2;1\n' for label in LABELS)
        bad = "bad;_x0041_\0;0;0;0;0;0;0;0;0;0;0;1\n"  # a message quoting a count
        result, rows = written(lines + bad)
        self.assertEqual(result.returncode, 1, result.stderr)
        reports = result.stderr.decode().splitlines()
        self.assertEqual([line.split(":")[0] for line in reports], [f"line {lines.count(chr(10)) + 1}"])
        self.assertEqual([unescape(row[0] or "") for row in rows[1:]], LABELS + ["bad"])
        # The CSV keeps every text as it is: the message the workbook must give back.
        csv_rows = run(["--batch"], input=bad.encode()).stdout.decode().splitlines()
        self.assertEqual(unescape(rows[-1][ERROR]), csv_rows[-1].split(";")[-1])

    def test_a_long_label_is_cut_and_one_xml_cannot_carry_is_replaced(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "texts.xlsx"
            long = "я" * 40_000
            lines = f"{long};0;0;0;0;0;0;0;0;0;0;0;1\nx\ufffey;0;0;0;0;0;0;0;0;0;0;0;1\n"
            result = run(["--batch", f"--xlsx={path}"], input=lines.encode())
            self.assertEqual(result.returncode, 0, result.stderr)
            labels = [row[0].value for row in openpyxl.load_workbook(path).active.iter_rows()]
            self.assertEqual(labels[1], "я" * 32_766 + "…")
            self.assertEqual(labels[2], "x\ufffdy")

    def test_a_label_is_cut_to_what_a_cell_holds_and_the_library_takes(self):
        for label in ["a" + "\U0001F600" * 20_000,  # never half a pair
                      "_x0041_" * 5_000,  # the escapes count for the library ...
                      "_x0041_" * 4_000,  # ... so a label a cell would hold may not fit
                      "\0" * 5_000 + "b" * 30_000]:
            result, rows = written(f'"{label}";0;0;0;0;0;0;0;0;0;0;0;1\n')
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertRegex(result.stderr.decode(), r"^line 1: The label .* cut .*\n$")
            cell = rows[1][0] or ""  # as written: openpyxl leaves the escapes
            shown = unescape(cell)
            self.assertEqual(shown[-1:], "…", label[:20])
            self.assertTrue(label.startswith(shown[:-1]), label[:20])
            units = len(shown.encode("utf-16-le")) // 2
            self.assertLessEqual(units, 32_767, label[:20])
            self.assertLessEqual(len(cell), 32_767, label[:20])
            # No shorter than it must be: one more character, or one escape, would not fit.
            self.assertGreater(max(units, len(cell)), 32_767 - 7, label[:20])

    def test_counts_read_back_exactly(self):
        # The library writes 16 significant digits: a count that needs 17 is a text cell
        # holding its shortest exact form instead of a number cell.
        for count, number in [("2.5", True), ("0.1", True), ("1e-300", True),
                              ("9007199254740993", True),  # read as 2**53
                              ("0.30000000000000004", False), ("123456789012345678", False),
                              ("1.7976931348623157e308", False)]:
            result, rows = written(f"c;{count};0;0;0;0;0;0;0;0;0;0;1\n")
            self.assertEqual(result.returncode, 0, result.stderr)
            cell = rows[1][1]
            self.assertEqual(float(cell), float(count), count)
            self.assertEqual(not isinstance(cell, str), number, count)
        # Its level count and pupils in all show 1.8E308, which no double holds.
        self.assertEqual([rows[1][FIRST_RESULT + r] for r in (12, 16)], ["1.8E308"] * 2)

    def test_an_empty_input_gives_the_header_row(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "empty.xlsx"
            result = run(["--batch", f"--xlsx={path}", os.devnull])
            self.assertEqual(result.returncode, 0, result.stderr)
            sheet = openpyxl.load_workbook(path).active
            self.assertEqual([[cell.value for cell in row] for row in sheet.iter_rows()],
                             [HEADER])
            self.assertEqual(sheet.auto_filter.ref, "A1:AM1")


class Failures(unittest.TestCase):
    def test_a_file_that_cannot_be_written_stops_the_run_before_reading(self):
        with tempfile.TemporaryDirectory() as scratch:
            for target, reason in [(f"{scratch}/missing/out.xlsx", "No such file or directory"),
                                   (scratch, "Is a directory")]:
                result = run(["--batch", f"--xlsx={target}", CLASSES])
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(),
                                 f"balohraf-stats: cannot write '{target}': {reason}\n")
            self.assertEqual(os.listdir(scratch), [])

    def test_a_failed_run_leaves_an_existing_file_as_it_was(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "kept.xlsx"
            path.write_bytes(b"the earlier results")
            result = run(["--batch", f"--xlsx={path}", scratch])  # a directory as input
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"cannot read", result.stderr)
            self.assertEqual(path.read_bytes(), b"the earlier results")
            self.assertEqual(os.listdir(scratch), ["kept.xlsx"])

    def test_a_new_file_gets_the_mode_of_the_umask(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = pathlib.Path(scratch) / "mode.xlsx"
            old = os.umask(0o027)
            try:
                result = run(["--batch", f"--xlsx={path}", os.devnull])
            finally:
                os.umask(old)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(path.stat().st_mode & 0o777, 0o640)


if __name__ == "__main__":
    STATS, CLASSES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
