#pragma once

#include "platform/Alert.h"

#include <QList>

namespace testsupport {

// The shared alert presenter while it lives: records every alert and answers each with `answer` (the
// index of the button pressed, or `pressReturn`: the alert's default button), so that no test waits on
// a dialog. Alerts told without waiting for an answer are kept apart, in `notices`, and those of them
// not withdrawn (nor replaced by one of the same topic) since in `onScreen`.
struct ScriptedAlerts : platform::AlertPresenter {
    static constexpr int pressReturn = -2;
    QList<platform::Alert> shown;
    QList<platform::Alert> notices;
    QList<platform::Alert> onScreen;
    int answer = 0;

    ScriptedAlerts() { setSharedForTesting(this); }
    ~ScriptedAlerts() override { setSharedForTesting(nullptr); }
    ScriptedAlerts(const ScriptedAlerts &) = delete;
    ScriptedAlerts &operator=(const ScriptedAlerts &) = delete;

    int run(const platform::Alert &alert) override {
        shown.append(alert);
        return answer == pressReturn ? alert.defaultButton : answer;
    }
    void tell(const platform::Alert &alert) override {
        notices.append(alert);
        if (!alert.topic.isEmpty()) withdraw(alert.topic);
        onScreen.append(alert);
    }
    void withdraw(const QString &topic) override {
        onScreen.removeIf([&](const platform::Alert &alert) { return alert.topic == topic; });
    }
};

} // namespace testsupport
