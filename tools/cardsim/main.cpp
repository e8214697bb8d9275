// cardsim: a card reader of either family on a pseudo-terminal, for running the program
// without hardware.
//
//   cardsim [--family 1|2] [--link PATH] [--ini daru.ini] [--card NUMBER | --track TEXT] [--silent]
//
// It prints the terminal's device; point the program's port at it (POINTS_COM1=/dev/pts/N for
// SERIAL=COM1) or give --link a path to make a link to the device there. --card builds the
// track image of a card number from the [CARD] section of the settings file (as the program
// writes cards); --track presents a text as read. Commands on standard input, one per line:
//   swipe NUMBER | swipe TEXT   present a card (a text starting with ";" is taken as the track)
//   remove                      take the card away (reads and writes then wait for one)
//   fail                        the next swipe cannot be read or written
//   silent | answer             stop answering at all / answer again
//   show                        print the track on the card
//   quit
#include "cardsim.h"

#include "card/card_track.h"
#include "runtime/profile.h"

#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

QString ini_path = QStringLiteral("daru.ini");

QString image_of(const QString &number)
{
    const auto key = [](const char *k) {
        return rt::ProfileString(ini_path, QStringLiteral("CARD"), QString::fromLatin1(k), QString());
    };
    return track_image(key("SHOP_CODE"), key("BATCH_NO"), key("VAL_DATE"), number);
}

QString card_text(const QString &arg)
{
    return arg.startsWith(QLatin1Char(';')) ? arg : image_of(arg);
}

volatile std::sig_atomic_t interrupted = 0;

void usage()
{
    std::fprintf(stderr, "usage: cardsim [--family 1|2] [--link PATH] [--ini FILE] "
                         "[--card NUMBER | --track TEXT] [--silent]\n");
}

} // namespace

int main(int argc, char **argv)
{
    int family = 1;
    QString link, card, track;
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const auto next = [&]() -> QString {
            if (i + 1 >= argc) { usage(); std::exit(2); }
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (a == QLatin1String("--family")) family = next().toInt();
        else if (a == QLatin1String("--link")) link = next();
        else if (a == QLatin1String("--ini")) ini_path = next();
        else if (a == QLatin1String("--card")) card = next();
        else if (a == QLatin1String("--track")) track = next();
        else if (a == QLatin1String("--silent")) silent = true;
        else { usage(); return 2; }
    }
    if (family != 1 && family != 2) { usage(); return 2; }

    CardSim sim(family);
    sim.on_event = [](const QString &line) {
        std::cout << line.toStdString() << std::endl;
    };
    if (!card.isEmpty()) sim.present(image_of(card));
    if (!track.isEmpty()) sim.present(track);
    sim.set_silent(silent);
    if (!link.isEmpty()) {
        QFile::remove(link);
        if (!QFile::link(sim.device(), link)) {
            std::fprintf(stderr, "cardsim: cannot make the link %s\n", qPrintable(link));
            return 1;
        }
    }
    std::cout << "reader of family " << family << " on " << sim.device().toStdString()
              << (link.isEmpty() ? "" : " (link " + link.toStdString() + ")") << std::endl;
    sim.start();

    // Without SA_RESTART a signal also ends a read of the command input that is waiting, so
    // the simulator stops (and removes its link) even while its input stays open.
    struct sigaction stop = {};
    stop.sa_handler = [](int) { interrupted = 1; };
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    std::string input;
    bool input_open = true;
    while (!interrupted) {
        if (!input_open) { ::pause(); continue; }
        if (!std::getline(std::cin, input)) {
            input_open = interrupted;   // a read cut by a signal is no end of the input
            continue;
        }
        const QString line = QString::fromStdString(input).trimmed();
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("swipe") && !rest.isEmpty()) sim.present(card_text(rest));
        else if (word == QLatin1String("remove")) sim.remove_card();
        else if (word == QLatin1String("fail")) sim.fail_next_swipe();
        else if (word == QLatin1String("silent")) sim.set_silent(true);
        else if (word == QLatin1String("answer")) sim.set_silent(false);
        else if (word == QLatin1String("show"))
            std::cout << "card: " << sim.card().value_or(QStringLiteral("(none)")).toStdString() << std::endl;
        else if (word == QLatin1String("quit")) break;
        else if (!word.isEmpty()) std::cout << "commands: swipe NUMBER|TEXT, remove, fail, silent, answer, show, quit" << std::endl;
    }
    sim.stop();
    if (!link.isEmpty()) QFile::remove(link);
    return 0;
}
