/*
 * Turns a finished report and its heading into a painted page, a PDF file or clipboard data.
 * PaintReport first describes the content, then hands one Page object both to the layout, which
 * measures text with it, and to the drawing, so that what is measured is what is painted.
 * WriteReportPdf runs that painting into memory and only then opens the file. The clipboard path
 * shares the figures but none of the page.
 */
#include "report.h"

#include "output_file.h"
#include "qt_text.h"
#include "report_layout.h"
#include "report_table.h"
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
#include <stdexcept>
#include <string_view>

namespace balohraf {

namespace {

// Filled by position, so the order must follow the members of ReportHeadingLines: all six are
// strings, and two swapped lines would still compile.
ReportHeadingLines Lines(const ReportHeading& heading) {
    return {heading.school.toStdString(),  heading.group.toStdString(),
            heading.subject.toStdString(), heading.date.toStdString(),
            heading.teacher.toStdString(), heading.pupilsInClass.toStdString()};
}

} // namespace

QString GradeReport::CountText(int grade) const {
    return FromUtf8(figures_.CountText(grade));
}

QString GradeReport::Text(GradeResult result) const {
    return FromUtf8(figures_.Text(result));
}

// --- The page ---------------------------------------------------------------------------

namespace {

QColor Colour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

QRectF Rect(const PageBox& box) {
    return QRectF(box.x, box.y, box.width, box.height);
}

// Each chain ends in a default: what is neither Left nor Centre goes right, what is neither Top
// nor Centre goes to the bottom. The result is an int because QPainter::drawText takes its flags
// so.
int Alignment(HorizontalAlign horizontal, VerticalAlign vertical) {
    const Qt::Alignment across = horizontal == HorizontalAlign::Left     ? Qt::AlignLeft
                                 : horizontal == HorizontalAlign::Centre ? Qt::AlignHCenter
                                                                         : Qt::AlignRight;
    const Qt::Alignment down = vertical == VerticalAlign::Top      ? Qt::AlignTop
                               : vertical == VerticalAlign::Centre ? Qt::AlignVCenter
                                                                   : Qt::AlignBottom;
    return int(across | down);
}

// The model's page drawn in points on a page mapped into the device, and measured there.
// Shapes go through the painter's transform; text is laid out in device pixels with fonts
// sized for the device, so that glyphs are placed at the device's full resolution rather
// than at a scaled-up size of a few pixels.
class Page : public TextMeasure {
public:
    // The painter must already be active, since its device gives the dpi, and must outlive the
    // Page, which keeps a reference. One scale serves both directions, so the transform may shift
    // and scale evenly but not rotate or stretch.
    Page(QPainter& painter, const QTransform& toDevice)
        : painter_(painter), toDevice_(toDevice), scale_(toDevice.m11()),
          dpi_(painter.device()->logicalDpiY()) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }

    double Width(std::string_view text, const PageFont& font) const override {
        return TextWidth(Font(font), FromUtf8(text));
    }

    double WrappedHeight(std::string_view text, const PageFont& font,
                         const PageBox& box) const override {
        // The box is mapped to device pixels and wrapped with the flags the drawing uses, so lines
        // break here where they will break on the page. The height goes back to the layout in
        // points.
        const QRectF used =
            QFontMetricsF(Font(font), painter_.device())
                .boundingRect(toDevice_.mapRect(Rect(box)), kWrapped, FromUtf8(text));
        return used.height() / scale_;
    }

    void Draw(const std::vector<PageItem>& items) {
        // Drawn in the order of the list, so a later item covers an earlier one: a background has
        // to come before its text.
        for (const PageItem& item : items) {
            if (const auto* text = std::get_if<PageText>(&item))
                Draw(*text);
            else if (const auto* rect = std::get_if<PageRect>(&item))
                Draw(*rect);
            else
                Draw(std::get<PageLine>(item));
        }
    }

private:
    static constexpr int kWrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    QFont Font(const PageFont& face) const {
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
        // Qt turns a point size into pixels by dpi / 72, so the size is chosen to come out at
        // points * scale_ pixels. With 16 pixels per point at 1200 dpi, a 10-point face needs 160
        // pixels: 10 * 16 * 72 / 1200 = 9.6 is set, and 9.6 * 1200 / 72 is 160 again.
        font.setPointSizeF(face.points * scale_ * 72.0 / dpi_);
        font.setWeight(face.weight == FontWeight::Bold       ? QFont::Bold
                       : face.weight == FontWeight::DemiBold ? QFont::DemiBold
                                                             : QFont::Normal);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

    // The metrics answer in device pixels; the division brings the width back to the points that
    // boxes are given in.
    qreal TextWidth(const QFont& font, const QString& text) const {
        return QFontMetricsF(font, painter_.device()).horizontalAdvance(text) / scale_;
    }

    void Draw(const PageText& item) {
        const QRectF box = Rect(item.box);
        const QString text = FromUtf8(item.text);
        QFont font = Font(item.font);
        const int flags = Alignment(item.horizontal, item.vertical);
        switch (item.fit) {
        case TextFit::Shrink: {
            const qreal width = TextWidth(font, text);
            // Width and box are both in points, so their ratio applies straight to the font: text
            // 120 wide in a box of 90 goes from size 12 to 9. Text that fits keeps its size, and a
            // zero width never reaches the division.
            if (width > box.width() && width > 0)
                font.setPointSizeF(font.pointSizeF() * box.width() / width);
            return DrawLine(box, flags, text, font, Colour(item.colour));
        }
        case TextFit::Elide:
            // Here the limit is multiplied by scale_, because elidedText compares it with widths
            // in device pixels.
            return DrawLine(box, flags,
                            QFontMetricsF(font, painter_.device())
                                .elidedText(text, Qt::ElideRight, box.width() * scale_),
                            font, Colour(item.colour));
        case TextFit::Wrap:
            // The box is mapped by hand and the font is already sized for the device, so a
            // transform left by a shape would scale the text twice. Wrapped text starts at the top
            // left whatever alignment the item carries.
            painter_.setTransform(QTransform());
            painter_.setFont(font);
            painter_.setPen(Colour(item.colour));
            painter_.drawText(toDevice_.mapRect(box), kWrapped, text);
            return;
        }
    }

    void Draw(const PageRect& item) {
        // Set for each shape, since drawing text resets the transform. The outline's width is
        // therefore in points too.
        painter_.setTransform(toDevice_);
        painter_.setBrush(Colour(item.fill));
        // Without an outline the pen is switched off explicitly; otherwise the pen of the item
        // before would draw a border.
        painter_.setPen(item.outline ? QPen(Colour(*item.outline), item.outlineWidth)
                                     : QPen(Qt::NoPen));
        painter_.drawRect(Rect(item.box));
    }

    void Draw(const PageLine& item) {
        painter_.setTransform(toDevice_);
        // A flat cap ends the line exactly at its points, where Qt's default square cap would add
        // half the width at each end.
        painter_.setPen(QPen(Colour(item.colour), item.width, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2));
    }

    void DrawLine(const QRectF& box, int flags, const QString& text, const QFont& font,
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

} // namespace

void PaintReport(QPainter& painter, const QRectF& target, const GradeReport& report,
                 const ReportHeading& heading) {
    const QSizeF page(kReportPageWidth, kReportPageHeight);
    // The smaller ratio lets the whole page fit, and the offset centres it. A page of 600 by 800
    // in a target of 1300 by 1600 gets scale 2, not 2.17, and starts at 650 - 600 = 50 from the
    // left.
    const qreal scale = std::min(target.width() / page.width(), target.height() / page.height());
    const QPointF offset = target.center() - QPointF(page.width(), page.height()) * scale / 2;
    // Before the painter is touched: a heading the report cannot say throws here.
    const ReportContent content = DescribeReport(report.Figures(), Lines(heading), kProgramVersion);
    painter.save();
    // Points are scaled first and then shifted, so the offset stays in device pixels.
    Page canvas(painter, QTransform::fromTranslate(offset.x(), offset.y()).scale(scale, scale));
    canvas.Draw(LayOutReport(content, canvas));
    painter.restore();
}

namespace {

QString SaveFailure(const QString& path, const QString& reason) {
    // Both values go in with one arg call, so a "%2" inside the file's name is not taken for the
    // place of the reason.
    return QStringLiteral("Не вдалося зберегти звіт у файл «%1»: %2").arg(path, reason);
}

// The reason as the teacher reads it: the system's text for an errno, as Qt words it
// elsewhere in the program, and plain Ukrainian for a name that is not a file at all.
QString SaveFailureReason(const OutputFileError& failure) {
    // A refusal by kind is answered first; the errno is consulted only when there was none.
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
        // The page setup comes before the painter begins. With no margins the writer's width and
        // height are those of the whole sheet, which PaintReport then fills.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        writer.setTitle(FromUtf8(kReportTitle));
        writer.setCreator(QStringLiteral("Балограф %1").arg(QLatin1String(kProgramVersion)));
        QPainter painter;
        // An empty array stands for failure; WriteReportPdf turns it into an exception.
        if (!painter.begin(&writer)) return {};
        PaintReport(painter, QRectF(0, 0, writer.width(), writer.height()), report, heading);
        // Ending the painter completes the document in the buffer; bytes taken earlier would be an
        // unfinished PDF.
        painter.end();
    }
    return buffer.data();
}

} // namespace

void WriteReportPdf(const QString& path, const GradeReport& report, const ReportHeading& heading) {
    // Composed before the file is opened, so a heading that throws or a painter that does not
    // start leaves the path untouched.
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

std::unique_ptr<QMimeData> ReportMimeData(const GradeReport& report) {
    auto data = std::make_unique<QMimeData>();
    // Both formats hold the same figures, and the program pasted into picks the one it can use.
    data->setHtml(FromUtf8(ReportHtml(report.Figures())));
    data->setText(FromUtf8(ReportPlainText(report.Figures())));
    return data;
}

} // namespace balohraf
