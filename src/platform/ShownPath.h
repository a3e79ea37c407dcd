#pragma once

#include <QString>

namespace platform {

// A path as the interface shows it to the person: cleaned, and with the home folder written "~"
// ("~/Imagens/Pelicarta"), so that a notice names the place by its part the person knows rather than
// by the folder every path of theirs starts with. A path outside the home folder is shown whole.
QString shownPath(const QString &path);

} // namespace platform
