// The icon must draw fully with Qt's own SVG renderer, which the window uses for its icon.
// That renderer silently skips what it does not support (filters, masks, CSS, most of full
// SVG), so the icon would come out incomplete with nothing else noticing.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

QStringList g_warnings;

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_warnings << message;
}

QImage Render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Fraction of pixels that are at least half opaque.
double Coverage(const QImage& image) {
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128) ++opaque;
    return double(opaque) / (image.width() * image.height());
}

TEST(Icon, LoadsAndRendersWithoutRendererWarnings) {
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
    QSvgRenderer renderer(QString::fromUtf8(BALOHRAF_ICON));
    const bool valid = renderer.isValid();
    QImage images[3];
    const int sizes[3] = {16, 32, 48};
    if (valid)
        for (int i = 0; i < 3; ++i)
            images[i] = Render(renderer, sizes[i]);
    qInstallMessageHandler(previous);

    ASSERT_TRUE(valid) << "Qt cannot read " << BALOHRAF_ICON;
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
    // A themed icon is square; anything else is stretched or letterboxed by the desktop.
    EXPECT_EQ(renderer.viewBoxF().width(), renderer.viewBoxF().height());
    for (int i = 0; i < 3; ++i) {
        // The sheet fills a good part of the square at every size the desktop uses, and
        // leaves a transparent margin rather than a filled background.
        const double coverage = Coverage(images[i]);
        EXPECT_GT(coverage, 0.4) << sizes[i] << " px";
        EXPECT_LT(coverage, 0.9) << sizes[i] << " px";
        EXPECT_EQ(qAlpha(images[i].pixel(0, 0)), 0) << sizes[i] << " px";
    }
}

// Elements and presentation attributes of the static SVG Tiny subset that Qt draws fully.
TEST(Icon, UsesOnlyWhatQtDraws) {
    const std::set<std::string> elements = {
        "svg",  "title",      "desc",           "metadata",      "g",    "defs",     "use",
        "path", "rect",       "circle",         "ellipse",       "line", "polyline", "polygon",
        "stop", "solidColor", "linearGradient", "radialGradient"};
    const std::set<std::string> refused_attributes = {"style", "class",     "filter",
                                                      "mask",  "clip-path", "opacity-mask"};
    QFile file(QString::fromUtf8(BALOHRAF_ICON));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    bool root_seen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const std::string name = xml.name().toString().toStdString();
        if (!root_seen) {
            root_seen = true;
            EXPECT_EQ(name, "svg");
            EXPECT_EQ(xml.namespaceUri().toString(), "http://www.w3.org/2000/svg");
        }
        EXPECT_TRUE(elements.count(name)) << "<" << name << "> on line " << xml.lineNumber();
        for (const auto& attribute : xml.attributes()) {
            const std::string attribute_name = attribute.name().toString().toStdString();
            EXPECT_FALSE(refused_attributes.count(attribute_name))
                << attribute_name << " on line " << xml.lineNumber();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(root_seen);
}

} // namespace
