// What the modes share: messages, reading a polygon file, the end of a run.
#include "calcModes.h"

#include "fileAccess.h"
#include "output.h"

#include <cstdio>
#include <cstring>

// The prefix, text and newline are built into one string and handed to stderr in a single fwrite.
void complain(std::string_view text)
{
    std::string line = "areolith-calc: ";
    line.append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Returns kExitUsage so a caller can write return usageError(...).
int usageError(std::string_view text)
{
    complain(text);
    complain("try 'areolith-calc --help' for more information");
    return kExitUsage;
}

bool readPolygonFile(const std::string &path, TSaveRecord &record, std::string &reason)
{
    std::vector<std::uint8_t> bytes;
    // A read failure arrives as TRunError; its text becomes the reason.
    try {
        bytes = fileio::readFileStart(path, kSaveRecordSize);
    } catch (const TRunError &e) {
        reason = e.what();
        return false;
    }
    // A record readSaveRecord does not accept is refused with the text of its check.
    const TRecordCheck check = readSaveRecord(bytes, record);
    if (check != rcAccepted) {
        reason = recordCheckText(check);
        return false;
    }
    return true;
}

int finishResults(TOutput &out, bool allComputed)
{
    // A failed flush overrides allComputed: kExitFailed with the system's text for out.error().
    if (!out.flush()) {
        complain(std::string("cannot write the results: ") + std::strerror(out.error()));
        return kExitFailed;
    }
    return allComputed ? kExitOK : kExitFailed;
}
