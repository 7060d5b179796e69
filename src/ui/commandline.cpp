#include "ui/commandline.h"

#include "ui/identity.h"

#include "core/names.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace commandline {

namespace {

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

// The program's own options and argument.
struct Options
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra questo aiuto ed esce.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Mostra la versione del programma ed esce.")};
    Options()
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral("Stampa elenchi di nomi di file, una cartella dopo l'altra."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("cartella"),
                                     QStringLiteral("La cartella da aprire all'avvio (di norma quella corrente)."),
                                     QStringLiteral("[cartella]"));
    }
};

QStringList textsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(core::nameToText(QByteArray(argv[i])));
    return arguments;
}

// What Qt said while the application object was being made.
struct HeldBack
{
    QtMessageHandler previous = nullptr;
    QList<std::tuple<QtMsgType, QByteArray, QString>> messages; // type, category, text
    QString display; // the display Qt is asked to open
    bool unreachableDisplay = false;
};
HeldBack *heldBack = nullptr;

void holdBack(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    HeldBack &h = *heldBack;
    if (message.contains(QLatin1String("could not connect to display")))
        h.unreachableDisplay = true;
    if (type != QtFatalMsg) {
        h.messages.append({type, QByteArray(context.category ? context.category : "default"), message});
        return;
    }
    if (h.unreachableDisplay && h.display.isEmpty())
        print(stderr, QStringLiteral("tabulino: nessuno schermo disponibile (DISPLAY non è impostata): "
                                     "la finestra non si può aprire.\n"));
    else if (h.unreachableDisplay)
        print(stderr, QStringLiteral("tabulino: lo schermo «%1» non risponde: la finestra non si può aprire.\n")
                          .arg(h.display));
    else
        print(stderr, QStringLiteral("tabulino: la finestra non si può aprire (%1).\n").arg(message));
    std::_Exit(1);
}

} // namespace

std::optional<int> helpOrVersion(int argc, char **argv)
{
    Options options;
    // Qt's own options are not known here: they are simply not ours to judge yet.
    options.parser.parse(textsOf(argc, argv));
    if (options.parser.isSet(options.help)) {
        const ItalianTexts texts;
        print(stdout, options.parser.helpText());
        return 0;
    }
    if (options.parser.isSet(options.version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QString::fromUtf8(identity::appName),
                                                    QString::fromUtf8(identity::version)));
        return 0;
    }
    return std::nullopt;
}

DisplayFailureCaught::DisplayFailureCaught(int argc, char **argv)
{
    heldBack = new HeldBack;
    heldBack->display = qEnvironmentVariable("DISPLAY");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-display") == 0 || qstrcmp(argv[i], "--display") == 0)
            heldBack->display = QString::fromLocal8Bit(argv[i + 1]);
    heldBack->previous = qInstallMessageHandler(&holdBack);
}

DisplayFailureCaught::~DisplayFailureCaught()
{
    qInstallMessageHandler(heldBack->previous);
    for (const auto &[type, category, message] : std::as_const(heldBack->messages))
        qt_message_output(type, QMessageLogContext(nullptr, 0, nullptr, category.constData()), message);
    delete std::exchange(heldBack, nullptr);
}

std::optional<QByteArray> likelyFolder(int argc, char **argv)
{
    if (argc <= 1)
        return QByteArray();
    if (argc == 2 && argv[1][0] != '-' && argv[1][0] != 0)
        return QByteArray(argv[1]);
    return std::nullopt;
}

Request read(int argc, char **argv)
{
    Options options;
    Request request;
    // The parser sees each argument in the lossless text form of names, so the folder
    // it picks turns back into its bytes.
    const QStringList arguments = textsOf(argc, argv);
    const bool parsed = options.parser.parse(arguments);
    if (!parsed || options.parser.positionalArguments().size() > 1) {
        // Besides an unknown option the parser's mistakes are a value missing or one given
        // to a switch; Qt's Italian translation lacks those words, so all are said here.
        QString why = QStringLiteral("si può aprire una sola cartella.");
        if (!parsed && !options.parser.unknownOptionNames().isEmpty())
            why = QStringLiteral("opzione sconosciuta «%1».").arg(options.parser.unknownOptionNames().constFirst());
        else if (!parsed)
            why = QStringLiteral("valore mancante o non previsto per un'opzione.");
        print(stderr, QStringLiteral("tabulino: %1\nPer l'aiuto: tabulino --help\n").arg(why));
        request.exitStatus = 1;
        return request;
    }
    if (options.parser.positionalArguments().isEmpty())
        return request;
    const QString folder = options.parser.positionalArguments().constFirst();
    request.folder = core::textToName(folder);
    return request;
}

} // namespace commandline
