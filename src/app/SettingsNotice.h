#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class UnreadableSettings;

namespace platform {
class UserDefaults;
}

// The strip at the top of the main window that tells, once, of settings that could not be read: the
// whole file at start (kept aside under the name it gives: the defaults apply, the onboarding and every
// preference start over), or single values (UnreadableSettings: each key named, its default in use,
// its stored value left in the file). Hidden when everything was read; the user closes it, and it comes
// back only for a key it has not told of yet. Once nothing it tells of is so any more, it goes.
class SettingsNotice : public QWidget {
    Q_OBJECT
public:
    SettingsNotice(const platform::UserDefaults &defaults, const UnreadableSettings &unreadable,
                   QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    const UnreadableSettings &m_unreadable;
    QString m_file;
    QString m_keptAside;
    QLabel *m_text = nullptr;
    bool m_fileTold = false;
    QStringList m_told; // the keys told of so far
};
