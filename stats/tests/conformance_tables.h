// The conformance tables in stats/tests/data: tab-separated, a header row of column names,
// then one row per case; every table has the columns id and category.
#pragma once

#include "utf.h"

#include <gtest/gtest.h>

#include "bit_cast.h"
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace balohraf::conformance {

using Row = std::vector<std::string>;

// Cells are escaped: \\ \t \n \r and \xHH; everything else is UTF-8 as it stands.
inline std::string Unescape(const std::string& cell) {
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        // A backslash that ends the cell has nothing after it to escape, so it is kept.
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            out += cell[i];
            continue;
        }
        const char c = cell[++i];
        switch (c) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x':
            // The escape stands for one byte, not one character: \xC3\xA9 gives the two bytes of é
            // in UTF-8. i is on the x here, so adding 2 leaves it on the last digit.
            out += static_cast<char>(std::stoi(cell.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default:
            out += c;
        }
    }
    return out;
}

struct Table {
    std::vector<std::string> columns;
    std::vector<Row> rows;
    std::size_t Column(const std::string& name) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == name) return i;
        // Fails the test without stopping it; the caller goes on with index 0.
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

inline Table Load(const std::string& name) {
    Table table;
    std::ifstream in(std::string(BALOHRAF_TEST_DATA) + "/" + name);
    // ASSERT_TRUE needs a void function, so a file that does not open gives an empty table, which
    // the callers must check for.
    EXPECT_TRUE(in) << name;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        Row row;
        // The line is split before its cells are unescaped, so an escaped \t stays inside its
        // cell.
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            row.push_back(Unescape(cell));
        // getline gives no empty cell after a final tab: "a\tb\t" yields only a and b, and the
        // third is added here.
        if (line.ends_with('\t')) row.emplace_back();
        if (header) {
            table.columns = row;
            header = false;
        } else {
            table.rows.push_back(row);
        }
    }
    return table;
}

inline double FromBits(const std::string& hex) {
    return BitCast<double>(std::stoull(hex, nullptr, 16));
}

inline std::string Bits(double value) {
    // Sixteen hex digits and the terminating null. Leading zeros are kept, so equal strings mean
    // equal bits: 1.0 is 3ff0000000000000, and 0.0 differs from -0.0.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx",
                  static_cast<unsigned long long>(BitCast<std::uint64_t>(value)));
    return buffer;
}

inline char32_t Separator(const std::string& cell) {
    // Takes one UTF-16 unit, so the cell must begin with a character no higher than U+FFFF.
    return Utf8ToUtf16(cell)[0];
}

} // namespace balohraf::conformance
