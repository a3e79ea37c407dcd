#include "platform/ShownPath.h"

#include <QDir>

namespace platform {

QString shownPath(const QString &path) {
    if (path.isEmpty()) return path;
    const QString clean = QDir::cleanPath(path);
    const QString home = QDir::cleanPath(QDir::homePath());
    // A home at the root would turn every path into one of "~".
    if (home.isEmpty() || home == QStringLiteral("/")) return clean;
    if (clean == home) return QStringLiteral("~");
    // "/home/ana2" is not inside "/home/ana".
    if (clean.startsWith(home) && clean.at(home.size()) == QLatin1Char('/'))
        return QLatin1Char('~') + clean.mid(home.size());
    return clean;
}

} // namespace platform
