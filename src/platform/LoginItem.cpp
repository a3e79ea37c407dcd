/*
 * Writes, reads and removes a desktop entry that has the program started at login. entryFor
 * renders the entry text, quoting the program for its Exec key. setEnabled writes that text
 * atomically to AppPaths::autostartEntry(), creating the directory first, or deletes the file to
 * disable login start. isEnabled reads the same file back and counts it as enabled unless its
 * [Desktop Entry] group sets Hidden to true.
 */
#include "platform/LoginItem.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::LoginItem {

namespace {

// One argument of an Exec line: quoted, with the characters that stay special inside quotes escaped,
// and "%" doubled (it introduces field codes); then escaped once more as a value of the file.
QString execArgument(const QString &argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        // Worked example: a%b$c becomes "a%%b\$c" here, and the second pass doubles the backslash,
        // giving "a%%b\\$c".
        if (c == QLatin1Char('%')) quoted += c;
    }
    quoted += QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\')) value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) value += QStringLiteral("\\r");
        else value += c;
    }
    return value;
}

// What a login starts: the launcher beside the whole program, as every other launch goes through it.
QString launchedProgram() {
    const QString launcher = QCoreApplication::applicationDirPath() + QStringLiteral("/pelicarta");
    // Falls back to the running executable when no executable launcher sits in the application
    // directory.
    return QFileInfo(launcher).isExecutable() ? launcher : QCoreApplication::applicationFilePath();
}

} // namespace

QByteArray entryFor(const QString &program) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Pelicarta\n"
                                        "Exec=%1\n"
                                        "Icon=pelicarta\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(program));
    return text.toUtf8();
}

bool isEnabled() {
    QFile file(AppPaths::autostartEntry());
    if (!QFileInfo(file).isFile()) return false;
    if (!file.open(QIODevice::ReadOnly)) return true; // there, though we cannot read it
    bool inEntry = false;
    while (!file.atEnd()) {
        // The 64 KiB cap means an overlong line is read in pieces rather than whole.
        const QByteArray line = file.readLine(64 * 1024).trimmed();
        // A group header decides whether the following keys count; a Hidden key in any other group
        // is ignored. The check below only accepts the key Hidden itself, so a key such as HiddenX
        // is skipped.
        if (line.startsWith('[')) inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith("Hidden") && line.mid(6).trimmed().startsWith('='))
            return line.mid(line.indexOf('=') + 1).trimmed() != "true";
    }
    // A readable entry with no Hidden key counts as enabled.
    return true;
}

bool setEnabled(bool enabled, QString *error) {
    const QString path = AppPaths::autostartEntry();
    if (enabled) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            if (error) *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
            return false;
        }
        // The directory is created first because the atomic write needs it to exist.
        return writeFileAtomically(path, entryFor(launchedProgram()), error);
    }
    QFile file(path);
    // A dangling symlink reports that it does not exist, but it is still removed here.
    if (!file.exists() && !QFileInfo(path).isSymLink()) return true;
    if (file.remove()) return true;
    if (error) *error = file.errorString();
    return false;
}

} // namespace platform::LoginItem
