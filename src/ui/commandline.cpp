#include "ui/commandline.h"

#include "ui/identity.h"

#include "core/names.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <xcb/xcb.h>

#include <cstdio>

namespace commandline {

namespace {

// Qt's own options, taken by the application object later: accepted here so that
// they are not mistakes, and kept out of the help.
const char *const qtOptionsWithValue[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin",   "qwindowgeometry", "qwindowicon", "qwindowtitle",
       "style",    "stylesheet",         "display",       "geometry", "title",           "name",        "visual"};
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's words in the help ("Utilizzo:", "Opzioni:") come from its
// Italian translation, which needs an application object: made only for the help,
// and without a display.
class ItalianTexts
{
public:
    // Named as the user calls it, so the help says "tabulino [opzioni] [cartella]".
    ItalianTexts() : m_argv{m_name, nullptr}, m_app(m_argc, m_argv)
    {
        QCoreApplication::setApplicationName(QString::fromUtf8(identity::appName));
        QCoreApplication::setApplicationVersion(QString::fromUtf8(identity::version));
        if (m_translator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_translator);
    }

private:
    char m_name[9] = "tabulino";
    int m_argc = 1;
    char *m_argv[2];
    QCoreApplication m_app;
    QTranslator m_translator;
};

} // namespace

Request read(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(tk::nameToText(QByteArray(argv[i])));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Stampa elenchi di nomi di file, una cartella dopo l'altra."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra questo aiuto ed esce."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Mostra la versione del programma ed esce."));
    parser.addOption(help);
    parser.addOption(version);
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    QString display = qEnvironmentVariable("DISPLAY");
    for (const char *name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("valore"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("cartella"),
                                 QStringLiteral("La cartella da aprire all'avvio (di norma quella corrente)."),
                                 QStringLiteral("[cartella]"));

    Request request;
    const bool parsed = parser.parse(arguments);
    if (!parsed || parser.positionalArguments().size() > 1) {
        // Besides an unknown option the parser's mistakes are a value missing or one given
        // to a switch; Qt's Italian translation lacks those words, so all are said here.
        QString why = QStringLiteral("si può aprire una sola cartella.");
        if (!parsed && !parser.unknownOptionNames().isEmpty())
            why = QStringLiteral("opzione sconosciuta «%1».").arg(parser.unknownOptionNames().constFirst());
        else if (!parsed)
            why = QStringLiteral("valore mancante o non previsto per un'opzione.");
        print(stderr, QStringLiteral("tabulino: %1\nPer l'aiuto: tabulino --help\n").arg(why));
        request.exitStatus = 1;
        return request;
    }
    if (parser.isSet(help)) {
        const ItalianTexts texts;
        print(stdout, parser.helpText());
        request.exitStatus = 0;
        return request;
    }
    if (parser.isSet(version)) {
        print(
            stdout,
            QStringLiteral("%1 %2\n").arg(QString::fromUtf8(identity::appName), QString::fromUtf8(identity::version)));
        request.exitStatus = 0;
        return request;
    }
    if (parser.isSet(QStringLiteral("platform")))
        platform = parser.value(QStringLiteral("platform"));
    if (parser.isSet(QStringLiteral("display")))
        display = parser.value(QStringLiteral("display"));
    if (const auto problem = displayProblem(platform, display)) {
        print(stderr, *problem + QLatin1Char('\n'));
        request.exitStatus = 1;
        return request;
    }
    if (!parser.positionalArguments().isEmpty())
        request.folder = tk::textToName(parser.positionalArguments().constFirst());
    return request;
}

std::optional<QString> displayProblem(const QString &platform, const QString &display)
{
    // Only the X11 platform is tried here, the one the program runs on; any other
    // (offscreen, a list to try in turn, Wayland alone) is left to Qt.
    const QString plugin = platform.section(QLatin1Char(':'), 0, 0);
    if (!plugin.isEmpty() && plugin != QLatin1String("xcb"))
        return std::nullopt;
    if (plugin.isEmpty() && display.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    if (display.isEmpty())
        return QStringLiteral("tabulino: nessuno schermo disponibile (DISPLAY non è impostata): "
                              "la finestra non si può aprire.");
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("tabulino: lo schermo «%1» non risponde: la finestra non si può aprire.").arg(display);
    return std::nullopt;
}

} // namespace commandline
