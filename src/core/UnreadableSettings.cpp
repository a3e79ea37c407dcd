#include "core/UnreadableSettings.h"

#include "core/Log.h"
#include "core/Settings.h"
#include "platform/UserDefaults.h"

UnreadableSettings &UnreadableSettings::shared() {
    // Never destroyed: it outlives every view that shows what it found.
    static UnreadableSettings *instance = new UnreadableSettings(platform::UserDefaults::standard());
    return *instance;
}

UnreadableSettings::UnreadableSettings(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults) {
    check();
    // A change may make a key's value readable (the user chose one) or unreadable (the file edited by
    // hand); one made on another thread comes here queued.
    connect(&m_defaults, &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (check(key)) emit keysChanged();
    });
}

bool UnreadableSettings::check(const QString &only) {
    QStringList keys;
    for (const Settings::AnyKey &key : Settings::all) {
        const QString name = QString::fromLatin1(key.name);
        const bool looked = only.isEmpty() || name == only;
        if (looked ? !key.isUnreadable(m_defaults) : !m_keys.contains(name)) continue;
        keys.append(name);
        if (!m_keys.contains(name))
            qCWarning(lcCore,
                      "the setting %s in %s cannot be read or is out of its range; its default applies, and the "
                      "stored value is kept until the setting is changed",
                      key.name, qPrintable(m_defaults.filePath()));
    }
    if (keys == m_keys) return false;
    m_keys = keys;
    return true;
}
