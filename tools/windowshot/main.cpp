// Renders the real main window in use (a folder open in the tree, its block in the
// print list, title, font and size set) to a 659 x 506 PNG: the picture under the
// about picture's marks. Run by hand, then `--target artwork`:
//   tabulino-windowshot tools/artgen/main-window.png
#include <app.h>
#include <form1.h>

#include <controls.h>
#include <folderviews.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <unistd.h>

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
    const QString root = QStringLiteral("/tmp/utente");
    QDir(root).removeRecursively();
    const QString docs = root + QStringLiteral("/Documenti");
    for (const char *sub : {"Fatture", "Lettere", "Ricevute"})
        QDir().mkpath(docs + QLatin1Char('/') + QLatin1String(sub));
    for (const char *name : {"bilancio.ods", "elenco.txt", "lettera.odt", "preventivo.pdf", "promemoria.txt",
                             "ricevuta.pdf", "verbale.odt"}) {
        QFile f(docs + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
    }
    if (::chdir(QFile::encodeName(root).constData()) != 0)
        return 1;

    Form1 form;
    form.Form_Load();
    form.Dir1->open(QFile::encodeName(docs));
    form.Command1_Click();
    form.Command4_Click();
    form.Text2->Text(QStringLiteral("Documenti da archiviare"));
    form.Combo1->setCurrentIndex(2);
    form.Text1->Text(QStringLiteral("10"));
    form.show();
    form.Dir1->setFocus();
    QApplication::processEvents();

    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir(root).removeRecursively();
    if (shot.size() != QSize(659, 506) || !shot.save(output)) {
        std::fprintf(stderr, "could not render the window (%dx%d)\n", shot.width(), shot.height());
        return 1;
    }
    return 0;
}
