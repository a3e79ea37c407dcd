#pragma once

#include "platform/SharedService.h"

#include <QString>
#include <QStringList>

namespace platform {

// An alert: a message, a longer explanation and buttons.
struct Alert {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    // The button Return presses: the first unless told otherwise. A confirmation that deletes what
    // cannot be brought back names its "Cancelar", so that a stray Return never deletes.
    int defaultButton = 0;
    // What an alert told in passing is about (empty: nothing to take back). Another alert told with the
    // same topic takes the place of the one on screen, and `withdraw` takes it away.
    QString topic = {};
};

// Shows alerts; tests substitute their own so that nothing ever waits on a dialog.
class AlertPresenter : public SharedService<AlertPresenter> {
public:
    virtual ~AlertPresenter() = default;
    // Brings the application forward, shows the alert and waits for a choice: the index of the
    // chosen button, or -1 when it was dismissed without one.
    virtual int run(const Alert &alert) = 0;
    // Shows the alert and returns at once: it stays on screen, above the other windows but without
    // taking the focus, until its button is pressed, and holds up neither the application nor a capture.
    // For what the user should know but need not answer while working (a recording goes on meanwhile).
    // A substitute that only records alerts may leave it to `run`.
    virtual void tell(const Alert &alert) { run(alert); }
    // Takes the alert told with `topic` off the screen, if it is still there: what it told is over (a
    // folder that refused files takes them again), and it would say what is no longer so.
    virtual void withdraw(const QString &topic) { (void)topic; }
};
template <>
AlertPresenter &SharedService<AlertPresenter>::real();

} // namespace platform
