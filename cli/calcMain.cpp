// areolith-calc: Areolith's overlap engine and polygon file from the command line.
#include "calcModes.h"

#include <cstdio>

int main(int argc, char **argv)
{
    TCalcOptions options;
    std::string error;
    // A command line that cannot run gives the reason, the help hint and exit status 2.
    if (!parseOptions(argc, argv, options, error))
        return usageError(error);
    if (options.help || options.version) {
        std::fputs(options.help ? helpText() : "areolith-calc " AREOLITH_VERSION "\n", stdout);
        // Success only if stdout flushed without error, so a closed or full output gives 1.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOK : kExitFailed;
    }
    switch (options.mode) {
    case TMode::wkt: return runWkt(options);
    case TMode::render: return runRender(options);
    case TMode::write: return runWrite(options);
    // Files mode leaves the switch for the call below, so the function returns on every path.
    case TMode::files: break;
    }
    return runFiles(options);
}
