// The tables that the tests of every part share with each other, with the page's tests and with
// the scripts: the worked example, the checks' read orders and the step buttons. Each is kept
// once, in a tab-separated file beside this header (test_tables.py reads the same files), so
// no two tests can expect different things of the same behaviour. Standard C++ only: the core's
// tests, the Qt window's and the cross builds' all read them.
#pragma once

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef BALOHRAF_TEST_TABLES
#error "BALOHRAF_TEST_TABLES names the folder of the shared tables: link balohraf::test_tables"
#endif

namespace balohraf::test_tables {

using Row = std::vector<std::string>;

// The rows of the table `name` in the shared folder: each line split at its tabs, comments
// (lines from "#") and blank lines left out. A table that cannot be read throws, naming it, so
// a test that needs it fails rather than checking less.
inline std::vector<Row> ReadTable(std::string_view name) {
    const std::string path = std::string(BALOHRAF_TEST_TABLES) + "/" + std::string(name);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the test table " + path);
    std::vector<Row> rows;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        Row row;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            row.push_back(line.substr(start, tab - start));
        row.push_back(line.substr(start));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The whole of the shared file `name`, byte for byte (the expected outputs beside the tables).
inline std::string ReadFile(std::string_view name) {
    const std::string path = std::string(BALOHRAF_TEST_TABLES) + "/" + std::string(name);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the test file " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A cell as a number, read the same under every locale.
template <class Number> Number ReadCell(const std::string& cell) {
    Number value{};
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (error != std::errc() || end != cell.data() + cell.size())
        throw std::runtime_error("not a number in a test table: '" + cell + "'");
    return value;
}

// The rows of a table that is `count` rows of `cells` cells each.
inline std::vector<Row> ReadTable(std::string_view name, std::size_t count, std::size_t cells) {
    std::vector<Row> rows = ReadTable(name);
    bool fits = rows.size() == count;
    for (const Row& row : rows)
        fits = fits && row.size() == cells;
    if (!fits)
        throw std::runtime_error("the test table " + std::string(name) + " is not " +
                                 std::to_string(count) + " rows of " + std::to_string(cells) +
                                 " cells");
    return rows;
}

// The twelve rows of a table by count field, each led by its field's number, Edit1 first.
inline std::vector<Row> CountFieldRows(std::string_view name, std::size_t cells) {
    std::vector<Row> rows = ReadTable(name, 12, cells);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (ReadCell<int>(rows[i][0]) != int(i) + 1)
            throw std::runtime_error(std::string(name) + " is not in field order");
    return rows;
}

inline std::string WithSeparator(std::string text, std::string_view separator) {
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

// One of the worked example's fields: its number n (Edit<n>), its key and its text as written
// with a decimal point.
struct ExampleField {
    int field;
    std::string key;
    std::string text;
};

// The worked example (worked_example.tsv): a class of 30 pupils and its 25 results.
struct WorkedExample {
    std::array<std::string, 12> countTexts; // as typed, grade 1 first
    std::array<double, 12> counts;
    std::vector<ExampleField> results; // the 25, in the order they are computed

    // The results' texts in the order computed, with the decimal point as separator.
    std::vector<std::string> Texts(std::string_view separator = ".") const {
        std::vector<std::string> texts;
        for (const ExampleField& r : results)
            texts.push_back(WithSeparator(r.text, separator));
        return texts;
    }
    // The results' texts in field order, Edit13 ... Edit37.
    std::vector<std::string> FieldTexts(std::string_view separator = ".") const {
        std::vector<std::string> texts(results.size());
        for (const ExampleField& r : results)
            texts.at(std::size_t(r.field) - 13) = WithSeparator(r.text, separator);
        return texts;
    }
    // The text of the result with this key.
    std::string Text(std::string_view key, std::string_view separator = ".") const {
        for (const ExampleField& r : results)
            if (r.key == key) return WithSeparator(r.text, separator);
        throw std::runtime_error("the worked example has no result " + std::string(key));
    }
};

inline const WorkedExample& Example() {
    static const WorkedExample example = [] {
        const std::vector<Row> rows = ReadTable("worked_example.tsv", 37, 3);
        WorkedExample e;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int field = ReadCell<int>(rows[i][0]);
            if (i < 12) {
                // Whole counts: from_chars of a double is not in every standard library here.
                e.countTexts[i] = rows[i][2];
                e.counts[i] = ReadCell<int>(rows[i][2]);
            } else {
                e.results.push_back({field, rows[i][1], rows[i][2]});
            }
        }
        return e;
    }();
    return example;
}

// The order in which the check of count field n reads the twelve counts (read_orders.tsv):
// ReadOrders()[n - 1], grades.
using ReadOrder = std::array<int, 12>;
inline const std::array<ReadOrder, 12>& ReadOrders() {
    static const std::array<ReadOrder, 12> orders = [] {
        const std::vector<Row> rows = CountFieldRows("read_orders.tsv", 13);
        std::array<ReadOrder, 12> o{};
        for (std::size_t i = 0; i < 12; ++i)
            for (std::size_t j = 0; j < 12; ++j)
                o[i][j] = ReadCell<int>(rows[i][j + 1]);
        return o;
    }();
    return orders;
}

// The buttons that add 1 to count field n and take 1 from it (step_buttons.tsv):
// StepButtonMap()[n - 1].
struct StepPair {
    int grade, plus, minus;
};
inline const std::array<StepPair, 12>& StepButtonMap() {
    static const std::array<StepPair, 12> map = [] {
        const std::vector<Row> rows = CountFieldRows("step_buttons.tsv", 3);
        std::array<StepPair, 12> m{};
        for (std::size_t i = 0; i < 12; ++i)
            m[i] = {int(i) + 1, ReadCell<int>(rows[i][1]), ReadCell<int>(rows[i][2])};
        return m;
    }();
    return map;
}

} // namespace balohraf::test_tables
