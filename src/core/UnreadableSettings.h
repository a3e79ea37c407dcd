#pragma once

#include <QObject>
#include <QStringList>

namespace platform {
class UserDefaults;
}

// The keys of the settings table whose stored values cannot be read: a value the key's codec does not
// read ("abc" or an integer 1e30 for a count), or one out of the range the key allows (a negative keep
// limit). Each reads as its default, and its stored value is set aside: left in the file as it is
// (the file is written around it), never written over until that setting is changed.
//
// Found when made, at start, and whenever the file is edited while the program runs: each key is
// logged once, naming it, and announced (`keysChanged`) for src/app to tell the user; it leaves the
// list once its stored value reads again or is gone (the user changed that setting). Main thread.
class UnreadableSettings : public QObject {
    Q_OBJECT
public:
    // Over the standard user defaults; made at start, before anything shows or reads a setting.
    static UnreadableSettings &shared();

    explicit UnreadableSettings(platform::UserDefaults &defaults, QObject *parent = nullptr);

    // The keys set aside now, in the table's order.
    const QStringList &keys() const { return m_keys; }

signals:
    void keysChanged();

private:
    // Looks at the stored values again, every key's or only that of `only`; returns whether the list
    // changed.
    bool check(const QString &only = QString());

    platform::UserDefaults &m_defaults;
    QStringList m_keys;
};
