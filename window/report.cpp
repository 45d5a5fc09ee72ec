#include "report.h"

#include "output_file.h"
#include "window_version.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace balohraf {

namespace {

QString FromUtf16(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString CountCaption(int grade) {
    return FromUtf8(kGradeCountCaptions[grade - 1]);
}

constexpr GradeResult GradeShare(int grade) {
    return static_cast<GradeResult>(static_cast<int>(GradeResult::GradeShare1) + grade - 1);
}
constexpr GradeResult LevelCount(int level) {
    return static_cast<GradeResult>(static_cast<int>(GradeResult::LevelCountInitial) + level);
}
constexpr GradeResult LevelShare(int level) {
    return static_cast<GradeResult>(static_cast<int>(GradeResult::LevelShareInitial) + level);
}

} // namespace

GradeReport::GradeReport(const GradeCount& counts, NumberText numbers)
    : numbers_(numbers), counts_(counts), values_(ComputeAllGradeResults(counts)) {
    for (int grade = 1; grade <= 12; ++grade)
        countTexts_[grade - 1] = FromUtf16(numbers_.WriteGeneral(Count(grade)));
    for (std::size_t i = 0; i < kGradeResultCount; ++i)
        resultTexts_[i] = FromUtf16(numbers_.WriteFixed(values_[i]));
}

// --- The page ---------------------------------------------------------------------------

namespace {

// Page geometry in points.
constexpr qreal kLeft = 50, kRight = 50, kTop = 46, kBottom = 40;

const QColor kInk(0x1A, 0x1A, 0x1A);
const QColor kMuted(0x5F, 0x5F, 0x5F);
const QColor kRule(0x9A, 0x9A, 0x9A);
const QColor kGrid(0xDD, 0xDD, 0xDD);
const QColor kHeaderFill(0xEC, 0xEF, 0xF3);
const QColor kBarOutline(0x26, 0x26, 0x26);

const char* const kLevelNames[4] = {"Початковий", "Середній", "Достатній", "Високий"};
const char* const kLevelGrades[4] = {"1–3", "4–6", "7–9", "10–12"};

// Draws in points on a page mapped into the device. Shapes go through the painter's transform;
// text is laid out in device pixels with fonts sized for the device, so that glyphs are placed
// at the device's full resolution rather than at a scaled-up size of a few pixels.
class Page {
public:
    Page(QPainter& painter, const QTransform& toDevice)
        : painter_(painter), toDevice_(toDevice), scale_(toDevice.m11()),
          dpi_(painter.device()->logicalDpiY()) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }

    QFont Font(qreal points, QFont::Weight weight = QFont::Normal) const {
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
        font.setPointSizeF(points * scale_ * 72.0 / dpi_);
        font.setWeight(weight);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

    qreal TextWidth(const QFont& font, const QString& text) const {
        return QFontMetricsF(font, painter_.device()).horizontalAdvance(text) / scale_;
    }

    // Text in a box, shrunk until it fits the box's width when it is wider: a number keeps
    // every digit.
    void Text(const QRectF& box, int flags, const QString& text, QFont font,
              const QColor& colour = kInk) {
        const qreal width = TextWidth(font, text);
        if (width > box.width() && width > 0)
            font.setPointSizeF(font.pointSizeF() * box.width() / width);
        Draw(box, flags, text, font, colour);
    }

    // Words in a box, cut short with an ellipsis when they are wider.
    void ElidedText(const QRectF& box, int flags, const QString& text, const QFont& font,
                    const QColor& colour = kInk) {
        const QString shown = QFontMetricsF(font, painter_.device())
                                  .elidedText(text, Qt::ElideRight, box.width() * scale_);
        Draw(box, flags, shown, font, colour);
    }

    // Text wrapped at the box's width from its top; returns the height it takes.
    qreal Paragraph(const QRectF& box, const QString& text, const QFont& font,
                    const QColor& colour = kInk) {
        painter_.setTransform(QTransform());
        painter_.setFont(font);
        painter_.setPen(colour);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        QRectF used;
        painter_.drawText(toDevice_.mapRect(box), flags, text, &used);
        return used.height() / scale_;
    }

    void Rect(const QRectF& box, const QColor& fill, const QColor& outline = Qt::transparent,
              qreal outlineWidth = 0.5) {
        painter_.setTransform(toDevice_);
        painter_.setBrush(fill);
        painter_.setPen(outline.alpha() ? QPen(outline, outlineWidth) : QPen(Qt::NoPen));
        painter_.drawRect(box);
    }

    void Line(QPointF from, QPointF to, const QColor& colour, qreal width = 0.5) {
        painter_.setTransform(toDevice_);
        painter_.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(from, to);
    }

private:
    void Draw(const QRectF& box, int flags, const QString& text, const QFont& font,
              const QColor& colour) {
        painter_.setTransform(QTransform());
        painter_.setFont(font);
        painter_.setPen(colour);
        painter_.drawText(toDevice_.mapRect(box), flags | Qt::TextSingleLine, text);
    }

    QPainter& painter_;
    QTransform toDevice_;
    qreal scale_; // device pixels per point
    qreal dpi_;
};

// A step for the axis of a share chart, and the axis's top: a round number of per cent at or
// above the largest share, with at most six steps.
std::pair<qreal, qreal> ShareAxis(qreal largest) {
    for (const qreal step : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0}) {
        const qreal top = std::max(1.0, std::ceil(largest / step - 1e-9)) * step;
        if (top / step <= 6) return {step, top};
    }
    return {25.0, std::max(100.0, std::ceil(largest / 25.0) * 25.0)};
}

class ReportPainter {
public:
    ReportPainter(Page& page, const GradeReport& report, const ReportHeading& heading)
        : page_(page), report_(report), heading_(heading),
          width_(ReportPageRect().width() - kLeft - kRight) {}

    void Paint() {
        qreal y = kTop;
        y = Heading(y);
        y = Section(y, QStringLiteral("Розподіл оцінок"));
        y = GradeTable(y);
        y = GradeChart(y + 12);
        y = Section(y + 16, QStringLiteral("Рівні навчальних досягнень"));
        y = Levels(y);
        y = Section(y + 16, QStringLiteral("Підсумкові показники"));
        y = Summary(y);
        Footer(y + 30);
    }

private:
    QString Text(GradeResult result) const { return report_.Text(result); }
    QString Number(double value) const { return FromUtf16(report_.Numbers().WriteGeneral(value)); }

    qreal Heading(qreal y) {
        page_.Text({kLeft, y, width_, 22}, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Аналіз результатів контрольної роботи"),
                   page_.Font(16, QFont::Bold));
        y += 28;
        const struct {
            const char* label;
            const QString& value;
        } lines[] = {
            {"Школа", heading_.school},    {"Клас", heading_.group},
            {"Предмет", heading_.subject}, {"Дата", heading_.date},
            {"Учитель", heading_.teacher},
        };
        const QFont label = page_.Font(9.5, QFont::DemiBold);
        const QFont value = page_.Font(9.5);
        // The school on a line of its own, the others two to a line.
        int column = 0;
        for (const auto& line : lines) {
            if (line.value.trimmed().isEmpty()) continue;
            const bool whole = line.label == lines[0].label;
            if (whole || column == 2) {
                if (column) y += 15;
                column = 0;
            }
            const qreal columnWidth = whole ? width_ : width_ / 2;
            const qreal x = kLeft + column * width_ / 2;
            const QString caption = QString::fromUtf8(line.label) + QStringLiteral(":");
            const qreal captionWidth = page_.TextWidth(label, caption) + 4;
            page_.Text({x, y, captionWidth, 14}, Qt::AlignLeft | Qt::AlignVCenter, caption, label,
                       kMuted);
            page_.ElidedText({x + captionWidth, y, columnWidth - captionWidth - 8, 14},
                             Qt::AlignLeft | Qt::AlignVCenter, line.value.simplified(), value);
            column = whole ? 2 : column + 1;
        }
        if (column) y += 15;
        y += 4;
        page_.Line({kLeft, y}, {kLeft + width_, y}, kInk, 1.0);
        return y + 12;
    }

    qreal Section(qreal y, const QString& title) {
        page_.Text({kLeft, y, width_, 16}, Qt::AlignLeft | Qt::AlignVCenter, title,
                   page_.Font(11.5, QFont::Bold));
        return y + 20;
    }

    // Grade table and chart share one grid: a caption column, then one column per grade.
    static constexpr qreal kCaptionColumn = 104;
    qreal GradeColumn() const { return (width_ - kCaptionColumn) / 12; }
    qreal GradeX(int grade) const { return kLeft + kCaptionColumn + GradeColumn() * (grade - 1); }

    qreal GradeTable(qreal y) {
        constexpr qreal row = 17;
        const QFont caption = page_.Font(8.5, QFont::DemiBold);
        const QFont number = page_.Font(8.5);
        page_.Rect({kLeft, y, width_, row}, kHeaderFill);
        const struct {
            QString caption;
            std::function<QString(int)> cell;
        } rows[] = {
            {QStringLiteral("Бал"), [](int g) { return QString::number(g); }},
            {QStringLiteral("Кількість учнів"), [&](int g) { return report_.CountText(g); }},
            {QStringLiteral("Відсотки"), [&](int g) { return Text(GradeShare(g)); }},
        };
        for (int r = 0; r < 3; ++r) {
            const qreal top = y + r * row;
            page_.Text({kLeft + 4, top, kCaptionColumn - 8, row}, Qt::AlignLeft | Qt::AlignVCenter,
                       rows[r].caption, caption);
            for (int g = 1; g <= 12; ++g)
                page_.Text({GradeX(g) + 2, top, GradeColumn() - 4, row}, Qt::AlignCenter,
                           rows[r].cell(g), r == 0 ? caption : number);
        }
        for (int r = 0; r <= 3; ++r)
            page_.Line({kLeft, y + r * row}, {kLeft + width_, y + r * row},
                       r == 0 || r == 3 ? kRule : kGrid);
        for (int g = 1; g <= 12; ++g)
            page_.Line({GradeX(g), y}, {GradeX(g), y + 3 * row}, kGrid);
        return y + 3 * row;
    }

    // Bars from a base line up to value / top of the height, with the axis's steps as grid
    // lines and labels left of `axisRight`.
    void Axis(qreal axisRight, qreal left, qreal right, qreal base, qreal height, qreal step,
              qreal top) {
        const QFont tick = page_.Font(7);
        for (qreal value = 0; value <= top + 1e-9; value += step) {
            const qreal y = base - height * value / top;
            page_.Line({left, y}, {right, y}, value == 0 ? kRule : kGrid, value == 0 ? 0.8 : 0.5);
            page_.Text({axisRight - 40, y - 6, 36, 12}, Qt::AlignRight | Qt::AlignVCenter,
                       Number(value) + QStringLiteral(" %"), tick, kMuted);
        }
    }

    void Bar(qreal centre, qreal barWidth, qreal base, qreal height, qreal fraction,
             const QColor& colour, const QString& label) {
        const qreal h = height * fraction;
        if (h > 0)
            page_.Rect({centre - barWidth / 2, base - h, barWidth, h}, colour, kBarOutline, 0.4);
        page_.Text({centre - 30, base - h - 11, 60, 10}, Qt::AlignHCenter | Qt::AlignBottom, label,
                   page_.Font(7), kInk);
    }

    qreal GradeChart(qreal y) {
        page_.Text({kLeft, y, width_, 12}, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Частка учнів з кожним балом"), page_.Font(8.5, QFont::DemiBold),
                   kMuted);
        constexpr qreal height = 130;
        const qreal base = y + 26 + height;
        qreal largest = 0;
        for (int g = 1; g <= 12; ++g)
            largest = std::max(largest, report_.Value(GradeShare(g)));
        const auto [step, top] = ShareAxis(largest);
        Axis(kLeft + kCaptionColumn, kLeft + kCaptionColumn, kLeft + width_, base, height, step,
             top);
        const QFont label = page_.Font(8);
        for (int g = 1; g <= 12; ++g) {
            const qreal centre = GradeX(g) + GradeColumn() / 2;
            Bar(centre, GradeColumn() * 0.62, base, height, report_.Value(GradeShare(g)) / top,
                QColor(kGradeBarColour), Text(GradeShare(g)));
            page_.Text({GradeX(g), base + 2, GradeColumn(), 11}, Qt::AlignCenter,
                       QString::number(g), label, kMuted);
        }
        page_.Text({kLeft, base + 2, kCaptionColumn - 4, 11}, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("бал"), label, kMuted);
        return base + 14;
    }

    qreal Levels(qreal y) {
        // The table on the left, the chart on the right.
        constexpr qreal row = 17;
        const qreal columns[] = {112, 44, 62, 62}; // level, grades, count, share
        const qreal tableWidth = columns[0] + columns[1] + columns[2] + columns[3];
        const QFont caption = page_.Font(8.5, QFont::DemiBold);
        const QFont number = page_.Font(8.5);
        const QString header[] = {QStringLiteral("Рівень"), QStringLiteral("Бали"),
                                  QStringLiteral("Кількість"), QStringLiteral("Відсотки")};
        page_.Rect({kLeft, y, tableWidth, row}, kHeaderFill);
        qreal x = kLeft;
        for (int c = 0; c < 4; ++c) {
            page_.Text({x + 4, y, columns[c] - 8, row},
                       (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, header[c],
                       caption);
            x += columns[c];
        }
        for (int level = 0; level < 4; ++level) {
            const qreal top = y + (level + 1) * row;
            page_.Rect({kLeft + 4, top + 4.5, 8, 8}, QColor(kLevelColours[level]), kBarOutline,
                       0.4);
            const QString cells[] = {QString::fromUtf8(kLevelNames[level]),
                                     QString::fromUtf8(kLevelGrades[level]),
                                     Text(LevelCount(level)), Text(LevelShare(level))};
            x = kLeft;
            for (int c = 0; c < 4; ++c) {
                const qreal indent = c == 0 ? 16 : 4;
                page_.Text({x + indent, top, columns[c] - indent - 4, row},
                           (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, cells[c],
                           c == 0 ? caption : number);
                x += columns[c];
            }
        }
        for (int r = 0; r <= 5; ++r)
            page_.Line({kLeft, y + r * row}, {kLeft + tableWidth, y + r * row},
                       r == 0 || r == 5 ? kRule : kGrid);
        const qreal tableBottom = y + 5 * row;

        const qreal chartLeft = kLeft + tableWidth + 52;
        const qreal chartRight = kLeft + width_;
        constexpr qreal height = 92;
        const qreal base = y + 14 + height;
        qreal largest = 0;
        for (int level = 0; level < 4; ++level)
            largest = std::max(largest, report_.Value(LevelShare(level)));
        const auto [step, top] = ShareAxis(largest);
        Axis(chartLeft - 4, chartLeft, chartRight, base, height, step, top);
        const qreal slot = (chartRight - chartLeft) / 4;
        const QFont label = page_.Font(8);
        for (int level = 0; level < 4; ++level) {
            const qreal centre = chartLeft + slot * (level + 0.5);
            Bar(centre, slot * 0.55, base, height, report_.Value(LevelShare(level)) / top,
                QColor(kLevelColours[level]), Text(LevelShare(level)));
            page_.Text({centre - slot / 2, base + 2, slot, 11}, Qt::AlignCenter,
                       QString::fromUtf8(kLevelGrades[level]), label, kMuted);
        }
        return std::max(tableBottom, base + 14);
    }

    // Each measure with its value and how it is computed.
    qreal Summary(qreal y) {
        constexpr qreal row = 17;
        constexpr qreal captionWidth = 178, valueWidth = 56;
        const qreal formulaWidth = width_ - captionWidth - valueWidth;
        const QFont caption = page_.Font(9, QFont::DemiBold);
        const QFont number = page_.Font(9);
        const QFont formula = page_.Font(8.5);
        page_.Rect({kLeft, y, width_, row}, kHeaderFill);
        page_.Text({kLeft + 4, y, captionWidth - 8, row}, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Показник"), caption);
        page_.Text({kLeft + captionWidth, y, valueWidth - 4, row},
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Значення"), caption);
        page_.Text({kLeft + captionWidth + valueWidth + 16, y, formulaWidth - 20, row},
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Як обчислено"), caption);
        const struct {
            const char* caption;
            GradeResult result;
            QString formula;
        } rows[] = {
            {"Писали роботу (учнів)", GradeResult::PupilTotal,
             QStringLiteral("N = c₁ + c₂ + … + c₁₂")},
            {"Середній бал", GradeResult::MeanGrade,
             QStringLiteral("(1·c₁ + 2·c₂ + … + 12·c₁₂) ÷ N")},
            {"Коефіцієнт результативності", GradeResult::ResultCoefficient,
             QStringLiteral("середній бал ÷ 12")},
            {"Коефіцієнт навченості", GradeResult::LearningCoefficient,
             QStringLiteral("(%1·П + %2·С + %3·Д + 1·В) ÷ N")
                 .arg(Number(0.16), Number(0.36), Number(0.64))},
            {"Коефіцієнт якості", GradeResult::QualityCoefficient,
             QStringLiteral("(7·c₇ + 8·c₈ + … + 12·c₁₂) ÷ (12·N)")},
        };
        for (int r = 0; r < 5; ++r) {
            const qreal top = y + (r + 1) * row;
            page_.Text({kLeft + 4, top, captionWidth - 8, row}, Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(rows[r].caption), caption);
            page_.Text({kLeft + captionWidth, top, valueWidth - 4, row},
                       Qt::AlignRight | Qt::AlignVCenter, Text(rows[r].result), number);
            page_.Text({kLeft + captionWidth + valueWidth + 16, top, formulaWidth - 20, row},
                       Qt::AlignLeft | Qt::AlignVCenter, rows[r].formula, formula, kMuted);
        }
        for (int r = 0; r <= 6; ++r)
            page_.Line({kLeft, y + r * row}, {kLeft + width_, y + r * row},
                       r == 0 || r == 6 ? kRule : kGrid);
        y += 6 * row + 6;
        return y + page_.Paragraph(
                       {kLeft, y, width_, 60},
                       QStringLiteral(
                           "c₁ … c₁₂ — кількість учнів з балом 1 … 12; П, С, Д, В — кількість "
                           "учнів на початковому, середньому, достатньому і високому рівні. "
                           "Відсоток рівня — сума відсотків трьох його балів. Кожне число "
                           "показано з трьома значущими цифрами і двома знаками після коми."),
                       page_.Font(8), kMuted);
    }

    // The teacher's signature below the last table, the program's line at the page's foot.
    void Footer(qreal y) {
        const qreal bottom = ReportPageRect().height() - kBottom;
        const QFont normal = page_.Font(9);
        const qreal label = page_.TextWidth(normal, QStringLiteral("Підпис учителя:")) + 6;
        page_.Text({kLeft, y, label, 14}, Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Підпис учителя:"), normal, kMuted);
        page_.Line({kLeft + label, y + 12}, {kLeft + label + 170, y + 12}, kInk, 0.6);
        page_.Line({kLeft, bottom - 12}, {kLeft + width_, bottom - 12}, kRule);
        page_.Text(
            {kLeft, bottom - 10, width_, 10}, Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Складено програмою «Балограф» %1").arg(QLatin1String(kProgramVersion)),
            page_.Font(7), kMuted);
    }

    Page& page_;
    const GradeReport& report_;
    const ReportHeading& heading_;
    qreal width_;
};

QString SaveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Не вдалося зберегти звіт у файл «%1»: %2").arg(path, reason);
}

// The reason as the teacher reads it: the system's text for an errno, as Qt words it
// elsewhere in the program, and plain Ukrainian for a name that is not a file at all.
QString SaveFailureReason(const OutputFileError& failure) {
    switch (failure.Refused()) {
    case NotAFile::CharacterDevice:
    case NotAFile::BlockDevice:
        return QStringLiteral("це не файл, а пристрій");
    case NotAFile::Fifo:
        return QStringLiteral("це не файл, а іменований канал");
    case NotAFile::Socket:
        return QStringLiteral("це не файл, а сокет");
    case NotAFile::Other:
        return QStringLiteral("це не звичайний файл");
    case NotAFile::No:
        break;
    }
    if (failure.Error() == EISDIR) return QStringLiteral("це не файл, а тека");
    return qt_error_string(failure.Error());
}

// The whole PDF, in memory: a page is some tens of kilobytes, and a buffer cannot fail
// halfway as a file can, so the file sees one write whose every failure is checked.
QByteArray ReportPdf(const GradeReport& report, const ReportHeading& heading) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        writer.setTitle(QStringLiteral("Аналіз результатів контрольної роботи"));
        writer.setCreator(QStringLiteral("Балограф %1").arg(QLatin1String(kProgramVersion)));
        QPainter painter;
        if (!painter.begin(&writer)) return {};
        PaintReport(painter, QRectF(0, 0, writer.width(), writer.height()), report, heading);
        painter.end();
    }
    return buffer.data();
}

} // namespace

QRectF ReportPageRect() {
    return QPageSize(QPageSize::A4).rectPoints();
}

void PaintReport(QPainter& painter, const QRectF& target, const GradeReport& report,
                 const ReportHeading& heading) {
    const QRectF page = ReportPageRect();
    const qreal scale = std::min(target.width() / page.width(), target.height() / page.height());
    const QPointF offset = target.center() - QPointF(page.width(), page.height()) * scale / 2;
    painter.save();
    Page canvas(painter, QTransform::fromTranslate(offset.x(), offset.y()).scale(scale, scale));
    ReportPainter(canvas, report, heading).Paint();
    painter.restore();
}

void WriteReportPdf(const QString& path, const GradeReport& report, const ReportHeading& heading) {
    const QByteArray pdf = ReportPdf(report, heading);
    if (pdf.isEmpty())
        throw std::runtime_error(
            SaveFailure(path, QStringLiteral("не вдалося скласти PDF")).toStdString());
    try {
        OutputFile file(QFile::encodeName(path).toStdString());
        file.Write(std::string_view(pdf.constData(), std::size_t(pdf.size())));
        file.Commit();
    } catch (const OutputFileError& failure) {
        throw std::runtime_error(SaveFailure(path, SaveFailureReason(failure)).toStdString());
    }
}

// --- The clipboard ----------------------------------------------------------------------

namespace {

struct TableRow {
    QString caption, value;
};

std::vector<TableRow> TableRows(const GradeReport& report) {
    std::vector<TableRow> rows;
    for (int grade = 1; grade <= 12; ++grade)
        rows.push_back({CountCaption(grade), report.CountText(grade)});
    for (const GradeResultInfo& info : kGradeResults)
        rows.push_back({FromUtf8(info.caption), report.Text(info.result)});
    return rows;
}

const QString kCaptionHeader = QStringLiteral("показник");
const QString kValueHeader = QStringLiteral("значення");

} // namespace

QString ReportPlainText(const GradeReport& report) {
    QString text = kCaptionHeader + u'\t' + kValueHeader + u'\n';
    for (const TableRow& row : TableRows(report))
        text += row.caption + u'\t' + row.value + u'\n';
    return text;
}

QString ReportHtml(const GradeReport& report) {
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    html += QStringLiteral("<tr><th>%1</th><th>%2</th></tr>\n").arg(kCaptionHeader, kValueHeader);
    for (const TableRow& row : TableRows(report))
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>\n")
                    .arg(row.caption.toHtmlEscaped(), row.value.toHtmlEscaped());
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

std::unique_ptr<QMimeData> ReportMimeData(const GradeReport& report) {
    auto data = std::make_unique<QMimeData>();
    data->setHtml(ReportHtml(report));
    data->setText(ReportPlainText(report));
    return data;
}

} // namespace balohraf
