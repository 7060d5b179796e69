// Renders the real main window in use (a folder open in the tree, its block in the
// print list, title, font and size set) to a 659 x 506 PNG: the picture under the
// about picture's marks. Run by hand, then `--target artwork`:
//   tabulino-windowshot tools/artgen/main-window.png
#include "ui/app.h"
#include "ui/mainwindow.h"
#include "windowparts.h"

#include "toolkit/controls.h"
#include "toolkit/folderviews.h"
#include "core/work.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The example folder's place shows in the picture (the tree and the print list name
// it), so it is fixed rather than a fresh temporary folder. /tmp is shared: the folder
// is used only if this user made it, never through a symbolic link, and it is removed
// however the program leaves.
class ExampleFolder
{
public:
    explicit ExampleFolder(const char *path) : m_path(path) { }
    ~ExampleFolder()
    {
        if (m_made)
            QDir(QFile::decodeName(m_path)).removeRecursively();
    }
    ExampleFolder(const ExampleFolder &) = delete;
    ExampleFolder &operator=(const ExampleFolder &) = delete;

    // Makes the folder afresh; false, with the reason on stderr, if the place is taken.
    bool make()
    {
        struct stat st;
        if (::lstat(m_path, &st) == 0) {
            // lstat does not follow a link, so a link is never taken for a folder.
            if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
                std::fprintf(stderr, "%s exists and is not a folder of this user; remove it first\n", m_path);
                return false;
            }
            // Left over from an interrupted run of this user.
            m_made = true;
            if (!QDir(QFile::decodeName(m_path)).removeRecursively()) {
                std::fprintf(stderr, "%s: cannot remove the previous example folder\n", m_path);
                return false;
            }
        } else if (errno != ENOENT) {
            std::fprintf(stderr, "%s: %s\n", m_path, std::strerror(errno));
            return false;
        }
        // mkdir fails on anything already there, a link included, so nobody can slip
        // one in between the check and here.
        if (::mkdir(m_path, 0700) != 0) {
            std::fprintf(stderr, "%s: %s\n", m_path, std::strerror(errno));
            return false;
        }
        m_made = true;
        return true;
    }

private:
    const char *m_path;
    bool m_made = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::configure(application);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    // A fixed example folder, so the picture names the same folders every time.
    constexpr char kRoot[] = "/tmp/utente";
    ExampleFolder folder(kRoot);
    if (!folder.make())
        return 1;
    const QString root = QString::fromLatin1(kRoot);
    const QString docs = root + QStringLiteral("/Documenti");
    for (const char *sub : {"Fatture", "Lettere", "Ricevute"}) {
        if (!QDir().mkpath(docs + QLatin1Char('/') + QLatin1String(sub))) {
            std::fprintf(stderr, "%s: cannot create the example folders\n", qPrintable(docs));
            return 1;
        }
    }
    for (const char *name : {"bilancio.ods", "elenco.txt", "lettera.odt", "preventivo.pdf", "promemoria.txt",
                             "ricevuta.pdf", "verbale.odt"}) {
        QFile f(docs + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
            return 1;
        }
    }
    if (::chdir(QFile::encodeName(root).constData()) != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(root), std::strerror(errno));
        return 1;
    }

    // Folders are read off the window's thread: each step waits for the reads before it,
    // as the buttons' handlers do.
    const auto settle = [] {
        while (!core::idle())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    MainWindow form(nullptr, QFile::encodeName(root));
    form.load();
    settle();
    parts(&form).folderTree->open(QFile::encodeName(docs));
    settle();
    emit parts(&form).selectFolderButton->activated();
    settle();
    emit parts(&form).appendButton->activated();
    settle();
    parts(&form).titleBox->setText(QStringLiteral("Documenti da archiviare"));
    parts(&form).fontBox->setCurrentIndex(2);
    parts(&form).fontSizeBox->setText(QStringLiteral("10"));
    form.show();
    parts(&form).folderTree->setFocus();
    QApplication::processEvents();

    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.size() != QSize(659, 506)) {
        std::fprintf(stderr, "could not render the window (%dx%d)\n", shot.width(), shot.height());
        return 1;
    }
    if (!shot.save(output)) {
        std::fprintf(stderr, "%s: cannot write the picture\n", qPrintable(output));
        return 1;
    }
    return 0;
}
