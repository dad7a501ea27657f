// The four things areolith-calc does, each returning the exit status.
#pragma once

#include "calcOptions.h"
#include "polyRecord.h"

#include <string>
#include <string_view>

int runFiles(const TCalcOptions &options);
int runWkt(const TCalcOptions &options);
int runRender(const TCalcOptions &options);
int runWrite(const TCalcOptions &options);

// A message on standard error: "areolith-calc: " and the text.
void complain(std::string_view text);
// A command line that cannot be run: the reason and where to find help;
// returns kExitUsage.
int usageError(std::string_view text);

// Reads a polygon file as the window's Load reads it: false, with the reason
// (the runtime's text of a read error, or what is wrong with the record),
// for a file that the window refuses with "cannot read file".
bool readPolygonFile(const std::string &path, TSaveRecord &record, std::string &reason);

// The end of a run that wrote results to `out`: the exit status for
// `allComputed`, or kExitFailed when the results could not be written.
class TOutput;
int finishResults(TOutput &out, bool allComputed);
