// Draws Tabulino's pictures and icons. The output is committed; run the "artwork"
// build target to regenerate it. The same inputs always give the same bytes.
#include "aboutpicture.h"
#include "drawings.h"
#include "icowriter.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

using namespace artwork;

namespace {

// Sizes of the PNG icons written under hicolor.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr char kIconName[] = "org.example.Tabulino.png";

// Encodes into memory, then writes through writeFileBytes so the file is replaced in one go; error
// must not be null here.
bool writePng(const QImage &image, const QString &path, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        *error = QStringLiteral("%1: %2").arg(path, writer.errorString());
        return false;
    }
    return writeFileBytes(bytes, path, error);
}

bool makeDir(const QString &path, QString *error)
{
    // mkpath also succeeds when the folder already exists.
    if (QDir().mkpath(path))
        return true;
    *error = QStringLiteral("%1: cannot create the folder").arg(path);
    return false;
}

// Stops at the first failure with error set; files already written stay in place.
bool generate(const QString &pictures, const QString &icons, const QString &screenshot, QString *error)
{
    if (!makeDir(pictures, error))
        return false;
    const QDir out(pictures);

    // 16 pixels at 8 bits, plus 32 pixels at both 4 bits plain and 8 bits rich.
    const QList<IconImage> programIcon = {
        {drawProgramIcon(16, true), 8, {}},
        {drawProgramIcon(32, false), 4, {}},
        {drawProgramIcon(32, true), 8, {}},
    };
    if (!writeIco(programIcon, out.filePath(QStringLiteral("tabulino.ico")), error))
        return false;

    const QImage logo = logoToIndexed(drawLogo());
    const double clear = transparentFraction(logo);
    // Guards the logo's drawing: if no font size had fit, every pixel would be transparent, giving
    // 100%, which is rejected.
    if (clear < 0.60 || clear > 0.72) {
        *error = QStringLiteral("logo: %1% of the pixels transparent, outside 60..72%").arg(clear * 100, 0, 'f', 1);
        return false;
    }
    if (!writeLogoGif(logo, out.filePath(QStringLiteral("logo.gif")), error))
        return false;

    // Hotspot (12, 1) is the fingertip, as drawings.h states.
    if (!writeCur({{drawHandPointer(), 4, QPoint(12, 1)}}, out.filePath(QStringLiteral("hand.cur")), error))
        return false;
    if (!writeIco({{drawPenHand(32), 4, {}}, {drawPenHand(16), 4, {}}}, out.filePath(QStringLiteral("penhand.ico")),
                  error))
        return false;

    QImage window;
    if (!window.load(screenshot)) {
        *error = QStringLiteral("%1: cannot read the screenshot").arg(screenshot);
        return false;
    }
    const QImage about = annotateAboutPicture(window);
    if (about.isNull()) {
        *error = QStringLiteral("about picture: the window picture must be 659 x 506 and the fonts readable");
        return false;
    }
    if (!writeBaselineJpeg(about, out.filePath(QStringLiteral("about.jpg")), error))
        return false;

    for (int size : kIconSizes) {
        // %2 occurs twice and both take size: 48 gives icons/hicolor/48x48/apps.
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(icons).arg(size);
        if (!makeDir(folder, error)
            || !writePng(drawProgramIcon(size, true), folder + u'/' + QLatin1String(kIconName), error))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any font loading or painting.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws Tabulino's pictures and desktop icons."));
    parser.addHelpOption();
    const QCommandLineOption picturesOption(QStringLiteral("pictures"),
                                            QStringLiteral("Folder for the icon, logo, pointers and about picture."),
                                            QStringLiteral("dir"));
    const QCommandLineOption iconsOption(QStringLiteral("icons"),
                                         QStringLiteral("Folder that receives hicolor/<size>/apps/*.png."),
                                         QStringLiteral("dir"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("659 x 506 picture of the main window for the about picture "
                       "(tools/artgen/main-window.png, made by tabulino-windowshot)."),
        QStringLiteral("png"));
    parser.addOptions({picturesOption, iconsOption, screenshotOption});
    // Handles --help and rejects unknown options, exiting on its own.
    parser.process(app);
    // Exit code 2 is for missing options, 1 for failed generation, and 0 for success.
    if (!parser.isSet(picturesOption) || !parser.isSet(iconsOption) || !parser.isSet(screenshotOption)) {
        std::fputs("tabulino-artgen: --pictures, --icons and --screenshot are required\n", stderr);
        return 2;
    }

    QString error;
    if (!generate(parser.value(picturesOption), parser.value(iconsOption), parser.value(screenshotOption), &error)) {
        std::fprintf(stderr, "tabulino-artgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
