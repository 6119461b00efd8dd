#pragma once
// The process-wide global values. One Glo exists per process: main owns it and passes it on by
// reference. Paths are kept whole (never cut to a fixed size), so a long home directory still
// reaches the right files. The home and working directories are set once during start-up on the
// thread that runs the windows. The names of the record files are the store's (store/records.h).

#include <QString>

namespace shell {

struct Glo {
    // Full path of the directory the process was started in, without a trailing separator
    // except for the root. The record files, the chart template and the report picture live here.
    QString homeDir;  // GLO:HOMEDIR
    // Directory that receives the model's input files; ends with "/" after start-up.
    QString inputDir;  // GLO:INPUTDIR
    // Directory from which the model's results file is read; ends with "/" after start-up.
    QString outputDir;  // GLO:OUTPUTDIR
    // File name (no directory) of the model's results file.
    QString resultsFile = QStringLiteral("RepGeurBelast.dat");  // GLO:RESULTSFILE
};

}  // namespace shell
