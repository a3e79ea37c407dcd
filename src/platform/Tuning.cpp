/*
 * Decides per measure whether a tuning step is on by reading PELICARTA_NO_TUNING at each call,
 * matching the measure's name against the variable's lowercased value.
 */
#include "platform/Tuning.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace platform::Tuning {

namespace {

const char *nameOf(Measure measure) {
    switch (measure) {
    case Measure::nice: return "nice";
    case Measure::arenas: return "arenas";
    case Measure::trim: return "trim";
    case Measure::pages: return "pages";
    case Measure::engine: return "engine";
    // Lowercase because enabled() lowercases the variable first, so "FirstPage" in the environment
    // still matches.
    case Measure::firstPage: return "firstpage";
    case Measure::historyAhead: return "history";
    }
    return "";
}

} // namespace

bool enabled(Measure measure) {
    const QByteArray off = qgetenv("PELICARTA_NO_TUNING").trimmed().toLower();
    if (off.isEmpty() || off == "0") return true;
    if (off == "1" || off == "all") return false;
    // Each comma-separated name is trimmed, so "nice, trim" turns off both nice and trim and
    // leaves every other measure on.
    for (const QByteArray &name : off.split(','))
        if (name.trimmed() == nameOf(measure)) return false;
    return true;
}

} // namespace platform::Tuning
