#pragma once

// The entry point of the print service module (tabulino-cups.so). The module holds
// everything that needs libcups, so the program loads libcups and its dozen
// dependencies only when the user first prints, not on every start.
//
// Both sides are built from this tree with the same compiler and Qt, so Qt types
// cross the boundary; exceptions do not: a failure comes back as its message.
// The module exports this one function and nothing else: its own copies of the
// functions of cupsservice.h stay inside it, never taking the place of the program's.

#include "printing/cupsservice.h"

#define TABULINO_CUPS_MODULE_ABI 4

extern "C" {

// True and *out filled, or false and *error set.
using TabulinoCupsDefaultDestinationFn
    = bool(const printing::SendControl *control, printing::Destination *out, QString *error);
// The job's id, or 0 and *error set.
using TabulinoCupsSubmitPdfFn = int(const QString *queue, const printing::DocumentWriter *write, const QString *title,
                                    const printing::SendControl *control, QString *error);

// What the module gives; `abi` comes first and is read before anything else, so a
// module of another version is told apart whatever follows it.
struct TabulinoCupsModule
{
    int abi;
    TabulinoCupsDefaultDestinationFn *defaultDestination;
    TabulinoCupsSubmitPdfFn *submitPdf;
};

#define TABULINO_CUPS_MODULE_ENTRY "tabulino_cups_module"
using TabulinoCupsModuleFn = const TabulinoCupsModule *();
}
