// The print service as the program uses it: the functions of cupsservice.h, carried
// out by the module tabulino-cups.so, loaded on the first call.

#include "printing/cupsloader.h"
#include "printing/cupsmodule.h"

#include "core/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QLibrary>

#include <mutex>

namespace printing {

namespace {

using Module = TabulinoCupsModule;

QString &moduleDirOverride()
{
    static QString dir;
    return dir;
}

core::Error unavailable(const QString &why)
{
    return core::Error(QStringLiteral("Il servizio di stampa non è disponibile: %1.").arg(why));
}

// Loaded once and kept: unloading libcups would gain nothing.
const Module &module()
{
    // Prints run on threads of their own: the first two may come at once.
    static std::mutex loading;
    const std::lock_guard lock(loading);
    static const Module *loaded = nullptr;
    if (loaded)
        return *loaded;
    const QString path = cupsModulePath();
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint); // a module that lacks a symbol fails here
    if (!library.load())
        throw unavailable(library.errorString());
    auto *entry = reinterpret_cast<TabulinoCupsModuleFn *>(library.resolve(TABULINO_CUPS_MODULE_ENTRY));
    const Module *given = entry ? entry() : nullptr;
    if (!given || given->abi != TABULINO_CUPS_MODULE_ABI || !given->defaultDestination || !given->submitPdf) {
        library.unload();
        throw unavailable(QStringLiteral("il modulo %1 non è di questa versione del programma").arg(path));
    }
    loaded = given;
    return *loaded;
}

} // namespace

QString cupsModulePath()
{
    // Beside the program in a fixed place, never from the working folder or the
    // environment: what is loaded is what was installed with the program.
    QString dir = moduleDirOverride();
    if (dir.isEmpty())
        dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TABULINO_CUPS_MODULE_DIR));
    return QDir::cleanPath(QDir(dir).filePath(QStringLiteral("tabulino-cups.so")));
}

void setCupsModuleDir(const QString &absoluteDir)
{
    moduleDirOverride() = absoluteDir;
}

Destination defaultDestination(const SendControl &control)
{
    Destination out;
    QString error;
    if (!module().defaultDestination(&control, &out, &error))
        throw core::Error(error);
    return out;
}

int submitPdf(const QString &queue, const QByteArray &pdf, const QString &title, const SendControl &control)
{
    return submitPdf(queue, [&pdf](QIODevice &out) { out.write(pdf); }, title, control);
}

int submitPdf(const QString &queue, const DocumentWriter &write, const QString &title, const SendControl &control)
{
    QString error;
    const int job = module().submitPdf(&queue, &write, &title, &control, &error);
    if (job <= 0)
        throw core::Error(error);
    return job;
}

} // namespace printing
