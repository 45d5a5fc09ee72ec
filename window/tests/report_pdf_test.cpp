// The report's PDF as poppler's tools read it: every number with its caption in its text,
// embedded fonts, one A4 page of vectors alone, and bars that stand as high as their shares
// in the rendered page; the printed page likewise.
#include "report_fixture.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace balohraf::testing {
namespace {

// A poppler tool by the path found when the build was configured; its standard output.
QString RunTool(const char* tool, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromUtf8(tool), arguments);
    const bool done = process.waitForFinished(60000);
    EXPECT_TRUE(done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << tool << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's text as it is laid out, each line split into its words.
std::vector<QStringList> TextLines(const QString& pdf) {
    const QString text = RunTool(BALOHRAF_PDFTOTEXT, {"-layout", "-enc", "UTF-8", pdf, "-"});
    std::vector<QStringList> lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
    return lines;
}

// Whether a line of the page begins with these words.
bool HasRow(const std::vector<QStringList>& lines, const QStringList& words) {
    return std::any_of(lines.begin(), lines.end(), [&](const QStringList& line) {
        return line.size() >= words.size() && line.mid(0, words.size()) == words;
    });
}

QStringList Words(const QString& text) {
    return text.split(' ', Qt::SkipEmptyParts);
}

using ReportPdfTest = ReportTest;

TEST_F(ReportPdfTest, ItsTextHoldsEveryNumberOfTheWorkedExampleWithItsCaption) {
    UseSeparator(U',');
    EnterCounts(ExampleCounts());
    Press(ReportCommand::SavePdf);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    const std::vector<QStringList> lines = TextLines(pdfPath);

    const auto text = [](std::string_view key) { return ExampleText(key, ","); };
    const auto level = [&](const char* grades, const char* which) {
        return QStringList{grades, text(std::string("level_count_") + which),
                           text(std::string("level_share_") + which)};
    };
    const struct {
        QString caption;
        QStringList numbers;
    } rows[] = {
        {"Бал", Words("1 2 3 4 5 6 7 8 9 10 11 12")},
        {"Кількість учнів", ExampleCounts()},
        {"Відсотки", ExampleFieldTexts(",").mid(0, 12)},
        {"Початковий", level("1–3", "initial")},
        {"Середній", level("4–6", "middle")},
        {"Достатній", level("7–9", "sufficient")},
        {"Високий", level("10–12", "high")},
        {"Писали роботу (учнів)", {text("pupil_total")}},
        {"Середній бал", {text("mean_grade")}},
        {"Коефіцієнт результативності", {text("result_coefficient")}},
        {"Коефіцієнт навченості", {text("learning_coefficient")}},
        {"Коефіцієнт якості", {text("quality_coefficient")}},
        // The heading's lines.
        {"Школа:", Words("Ліцей № 3")},
        {"Клас: 7-А", Words("Предмет: Математика")},
        {"Дата: 12.03.2026", Words("Учитель: О. П. Коваленко")},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(HasRow(lines, Words(row.caption) + row.numbers))
            << (row.caption + " " + row.numbers.join(' ')).toStdString();
    // The learning coefficient's weights with the same separator.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QStringList& line) {
        return line.join(' ').contains("(0,16·П + 0,36·С + 0,64·Д + 1·В) ÷ N");
    }));
}

// The lines of the page's text that hold any word.
QStringList TextOf(const QString& pdf) {
    QStringList lines;
    for (const QStringList& line : TextLines(pdf))
        if (!line.isEmpty()) lines << line.join(' ');
    return lines;
}

TEST_F(ReportPdfTest, ThePupilsInTheClassAddTheirOwnLineToTheHeadingAndNothingElse) {
    EnterCounts(Words("0 0 1 2 3 5 5 4 3 2 2 1")); // 28 pupils
    Press(ReportCommand::SavePdf);
    const QStringList without = TextOf(pdfPath);
    heading->pupilsInClass = "30";
    Press(ReportCommand::SavePdf);
    const QStringList with = TextOf(pdfPath);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    const QString line = "Писали роботу: 28 з 30 (93.30 %)";
    EXPECT_TRUE(with.contains(line)) << with.join('\n').toStdString();
    EXPECT_FALSE(without.join('\n').contains("Писали роботу:"));
    // Last in the heading, below its other lines, and the rest of the page as it was.
    const qsizetype at = with.indexOf(line);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(with[at - 1].startsWith("Дата: 12.03.2026")) << with[at - 1].toStdString();
    QStringList rest = with;
    rest.removeAt(at);
    EXPECT_EQ(rest, without);
}

TEST_F(ReportPdfTest, ItsFontsAreEmbedded) {
    EnterCounts(ExampleCounts());
    Press(ReportCommand::SavePdf);
    // name, type (one or two words), encoding, emb, sub, uni, object number, generation
    const QStringList lines = RunTool(BALOHRAF_PDFFONTS, {pdfPath}).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2) << "no fonts";
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = Words(line);
        ASSERT_GE(columns.size(), 8) << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 5], "yes") << line.toStdString();
        EXPECT_FALSE(line.contains("Type 3")) << line.toStdString(); // glyphs drawn as pictures
    }
}

TEST_F(ReportPdfTest, ItIsOneA4PageOfVectorsAlone) {
    EnterCounts(ExampleCounts());
    Press(ReportCommand::SavePdf);
    const QString info = RunTool(BALOHRAF_PDFINFO, {pdfPath});
    EXPECT_TRUE(
        info.contains(QRegularExpression("^Pages:\\s+1$", QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_TRUE(info.contains(
        QRegularExpression("^Page size:.*\\(A4\\)$", QRegularExpression::MultilineOption)))
        << info.toStdString();
    // The header of the list alone: no picture on the page.
    const QStringList images =
        RunTool(BALOHRAF_PDFIMAGES, {"-list", pdfPath}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << images.join('\n').toStdString();
}

// The page as pixels, rendered without smoothing so that every filled area keeps its colour.
QImage Render(const QString& pdf, const QString& prefix) {
    RunTool(BALOHRAF_PDFTOPPM,
            {"-r", "100", "-aa", "no", "-aaVector", "no", "-png", "-singlefile", pdf, prefix});
    return QImage(prefix + ".png");
}

bool IsColour(QRgb pixel, QRgb colour) {
    return std::abs(qRed(pixel) - qRed(colour)) <= 2 &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= 2 &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= 2;
}

// An upright area of one colour: its columns, and the rows its tallest column spans.
struct Bar {
    int left, right, top, bottom;
    int height() const { return bottom - top + 1; }
    int centre() const { return (left + right) / 2; }
};

// The areas of a colour, left to right, each from the columns holding it side by side.
std::vector<Bar> Bars(const QImage& page, QRgb colour) {
    std::vector<Bar> bars;
    bool inBar = false;
    for (int x = 0; x < page.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y) {
            if (!IsColour(page.pixel(x, y), colour)) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        if (top < 0) {
            inBar = false;
            continue;
        }
        if (!inBar) bars.push_back({x, x, top, bottom});
        Bar& bar = bars.back();
        bar.right = x;
        if (bottom - top > bar.bottom - bar.top) {
            bar.top = top;
            bar.bottom = bottom;
        }
        inBar = true;
    }
    return bars;
}

// Bars that stand on one base line, each as high as its value against the largest.
void ExpectProportional(const std::vector<Bar>& bars, const std::vector<double>& values) {
    ASSERT_EQ(bars.size(), values.size());
    const double largest = *std::max_element(values.begin(), values.end());
    int tallest = 0;
    for (const Bar& bar : bars)
        tallest = std::max(tallest, bar.height());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bars[i].height(), tallest * values[i] / largest, 2.0);
        EXPECT_NEAR(bars[i].bottom, bars[0].bottom, 1);
        if (i > 0) {
            EXPECT_GT(bars[i].left, bars[i - 1].right);
        }
    }
}

TEST_F(ReportPdfTest, TheRenderedBarsStandAsHighAsTheirSharesInTheirColours) {
    // Every grade a different share, every level too; none zero, so that each bar shows.
    EnterCounts(Words("1 2 3 4 5 6 7 8 9 10 11 12"));
    Press(ReportCommand::SavePdf);
    const QImage page = Render(pdfPath, files.filePath("page"));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.width(), 827); // A4 at 100 pixels per inch

    std::vector<double> shares;
    for (int g = 1; g <= 12; ++g)
        shares.push_back(g / 78.0);
    ExpectProportional(Bars(page, kGradeBarColour), shares);

    // The level chart's bar is the tallest area of its colour; the table's swatch is small.
    std::vector<Bar> levelBars;
    for (const QRgb colour : kLevelColours) {
        const std::vector<Bar> areas = Bars(page, colour);
        ASSERT_FALSE(areas.empty());
        levelBars.push_back(
            *std::max_element(areas.begin(), areas.end(),
                              [](const Bar& a, const Bar& b) { return a.height() < b.height(); }));
    }
    ExpectProportional(levelBars, {6, 15, 24, 33});
    // The level chart stands below the grade chart.
    EXPECT_GT(levelBars[0].bottom, Bars(page, kGradeBarColour)[0].bottom);
}

TEST_F(ReportPdfTest, APrintedReportIsTheSamePage) {
    UseSeparator(U',');
    EnterCounts(ExampleCounts());
    Press(ReportCommand::Print);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    const QString info = RunTool(BALOHRAF_PDFINFO, {printPath});
    EXPECT_TRUE(
        info.contains(QRegularExpression("^Pages:\\s+1$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(info.contains(
        QRegularExpression("^Page size:.*\\(A4\\)$", QRegularExpression::MultilineOption)));
    const std::vector<QStringList> lines = TextLines(printPath);
    EXPECT_TRUE(HasRow(lines, Words("Середній бал") + QStringList{ExampleText("mean_grade", ",")}));
    EXPECT_TRUE(HasRow(lines, QStringList{"Високий", "10–12", ExampleText("level_count_high", ","),
                                          ExampleText("level_share_high", ",")}));
}

} // namespace
} // namespace balohraf::testing
