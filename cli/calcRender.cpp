// The plot of a polygon file's workspace, drawn by the window's own plot code
// without a screen: PNG from the plot bitmap, SVG through the same drawing
// steps on a vector painter.
#include "calcModes.h"

#include "fileAccess.h"
#include "paramUnit.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <span>
#include <stdexcept>

namespace {

// The workspace as the window's Load leaves it.
void loadWorkspace(const TSaveRecord &record)
{
    polyA = record.polyA;
    polyB = record.polyB;
    RightTop = record.RightTop;
    LeftBottom = record.LeftBottom;
    scale = scaleOfIndex(record.scaleIndex);
    AshapeOK = loadedShapeOK(polyA);
    BshapeOK = loadedShapeOK(polyB);
}

QByteArray plotPng()
{
    createBitmaps();
    redrawPlot();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!plotBitmap.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode the PNG image");
    return bytes;
}

QByteArray plotSvg(const std::string &source)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(kPlotWidth, kPlotHeight));
    svg.setViewBox(QRect(0, 0, kPlotWidth, kPlotHeight));
    // One pixel of the plot is one CSS pixel (96 per inch) in a document.
    svg.setResolution(96);
    svg.setTitle("Areolith plot");
    svg.setDescription(QString("The plot of %1").arg(QString::fromLocal8Bit(source.c_str())));
    QPainter painter;
    if (!painter.begin(&svg))
        throw std::runtime_error("cannot start the SVG image");
    setupPlotPainter(painter);
    paintPlot(painter);
    painter.end();
    return bytes;
}

} // namespace

int runRender(const TCalcOptions &options)
{
    const std::string &source = options.files.front();
    TSaveRecord record;
    std::string reason;
    if (!readPolygonFile(source, record, reason)) {
        complain(source + ": cannot read file: " + reason);
        return kExitFailed;
    }
    loadWorkspace(record);

    // The plot needs fonts, and so a GUI platform; the offscreen one needs no
    // screen. Qt reads only the program's name here, never its options.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (such as a missing runtime folder when run as root) are
    // not this program's messages; its failures are reported below.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            complain(message.toStdString());
    });
    int qtArgc = 1;
    char name[] = "areolith-calc";
    char *qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    try {
        const QByteArray image = options.renderSvg ? plotSvg(source) : plotPng();
        fileio::replaceFile(options.renderOut,
                            std::span(reinterpret_cast<const std::uint8_t *>(image.constData()), image.size()));
    } catch (const std::exception &e) {
        complain("cannot write " + options.renderOut + ": " + e.what());
        return kExitFailed;
    }
    return kExitOK;
}
